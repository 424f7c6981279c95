/*
 * Loads the configuration stylesheet from the engine module's own resources and runs it over
 * configuration documents, so that a configuration reader fills a rendering registry. The
 * registry's script libraries and style sheets are then brought into the page. CompileStylesheet
 * comes before Apply, and Apply before RunScriptLibraries and AddStylesheets, since the last two
 * only read what the registry gathered. Script bytes go through DecodeScriptText, whose helpers
 * write each code point as UTF-8. Failures are written to debug output, and none is returned as an
 * error result.
 */
#include "engine/model/CustomControlConfiguration.h"

#include "engine/expr/EngineNamespaces.h"
#include "engine/framework/ElementLookup.h"
#include "engine/model/CConfigurationReader.h"
#include "engine/model/RenderingRegistry.h"
#include "platform/browser/IHTMLDocument2.h"
#include "platform/browser/IHTMLElement.h"
#include "platform/browser/IHTMLWindow2.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ErrorInfo.h"
#include "platform/net/Url.h"
#include "platform/net/UrlAccessPolicy.h"
#include "platform/os/DebugOutput.h"
#include "platform/os/ModuleResources.h"
#include "platform/xml/dom/IXMLDOMDocument.h"
#include "platform/xml/dom/UrlFetcher.h"
#include "platform/xml/xslt/IXSLProcessor.h"
#include "platform/xml/xslt/IXSLTemplate.h"

namespace custom_control_configuration {

namespace {

constexpr int kStylesheetResourceId = 209;

// Writes one code point as one to four bytes, chosen by range; for example U+00E9 is below 0x800,
// so it becomes 0xC0|(0xE9>>6) = 0xC3 and 0x80|(0xE9&0x3F) = 0xA9.
void AppendUtf8(std::string& text, char32_t code)
{
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (code >> 18));
        text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// UTF-16 code units as UTF-8; a lone surrogate becomes U+FFFD and an odd
// last byte is dropped.
std::string FromUtf16(std::string_view bytes, bool bigEndian)
{
    std::string text;
    // Builds one 16-bit unit from the byte pair at `at`; for bytes FF 00, little-endian gives
    // 0x00FF and big-endian gives 0xFF00.
    auto unitAt = [&](std::size_t at) {
        const auto first = static_cast<unsigned char>(bytes[at]);
        const auto second = static_cast<unsigned char>(bytes[at + 1]);
        return static_cast<char32_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
    };
    // Stepping by two while at + 1 is in range reads only whole pairs, which is how an odd last
    // byte is dropped.
    for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) {
        char32_t unit = unitAt(at);
        // A high surrogate joins the next unit only when two more bytes follow and that unit is a
        // low surrogate; for example D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (unit >= 0xD800 && unit < 0xDC00 && at + 3 < bytes.size()) {
            const char32_t low = unitAt(at + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                AppendUtf8(text, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                // Skips the low surrogate; the loop's own step skips the high one.
                at += 2;
                continue;
            }
        }
        // Any surrogate still unpaired here, high or low, becomes U+FFFD.
        AppendUtf8(text, unit >= 0xD800 && unit < 0xE000 ? 0xFFFD : unit);
    }
    return text;
}

// The lead byte gives the sequence length and its first bits, each continuation byte must be
// 10xxxxxx and adds six bits, and the decoded value must fit that length.
bool IsValidUtf8(std::string_view bytes)
{
    std::size_t at = 0;
    while (at < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[at]);
        std::size_t length = 0;
        char32_t code = 0;
        if (lead < 0x80) {
            ++at;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            code = lead & 0x07;
        } else {
            // Bytes 0x80 to 0xBF cannot start a sequence, and 0xF8 to 0xFF start none, so both
            // fail.
            return false;
        }
        // A sequence cut short by the end of the input fails.
        if (at + length > bytes.size()) return false;
        for (std::size_t next = 1; next < length; ++next) {
            const auto continuation = static_cast<unsigned char>(bytes[at + next]);
            if ((continuation & 0xC0) != 0x80) return false;
            code = (code << 6) | (continuation & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        // For example C0 AF decodes to 0x2F, which is below kSmallest[2] = 0x80, so it is rejected
        // as overlong.
        if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)) return false;
        at += length;
    }
    return true;
}

std::string FromLatin1(std::string_view bytes)
{
    std::string text;
    // Each byte is its own code point, so 0xE9 becomes C3 A9 and ASCII passes through unchanged.
    for (char byte : bytes) AppendUtf8(text, static_cast<unsigned char>(byte));
    return text;
}

}  // namespace

// The module is found from the address of this function, so the URL names the file that this code
// runs from.
std::string StylesheetUrl()
{
    return module_resources::ResourceUrl(
        module_resources::ModulePathOf(reinterpret_cast<const void*>(&StylesheetUrl)), "XML",
        kStylesheetResourceId);
}

ComPtr<IXSLTemplate> CompileStylesheet()
{
    ComPtr<IXMLDOMDocument> loaded;
    ComPtr<IXMLDOMDocument> freeThreaded;
    ComPtr<IXSLTemplate> stylesheet;
    VARIANT_BOOL done = VARIANT_FALSE;
    // If any of the three MSXML 4.0 objects cannot be made, nothing is compiled.
    if (FAILED(CreateInstance("Msxml2.DOMDocument.4.0", loaded)) ||
        FAILED(CreateInstance("Msxml2.FreeThreadedDOMDocument.4.0", freeThreaded)) ||
        FAILED(CreateInstance("Msxml2.XSLTemplate.4.0", stylesheet))) {
        debug_output::Write("Configuration stylesheet: " + error_info::Take() + "\n");
        return {};
    }
    // A synchronous load, so `done` reports the outcome as soon as load returns.
    loaded->put_async(VARIANT_FALSE);
    // The loaded document is saved into the free-threaded one, because an XSL template takes its
    // stylesheet as a free-threaded document. Any step that fails, or a load that reports false,
    // gives an empty result.
    if (FAILED(loaded->load(Variant(StylesheetUrl()), &done)) || !IsTrue(done) ||
        FAILED(loaded->save(Variant(ComPtr<IDispatch>(freeThreaded)))) ||
        FAILED(stylesheet->putref_stylesheet(freeThreaded.get()))) {
        debug_output::Write("Configuration stylesheet: " + error_info::Take() + "\n");
        return {};
    }
    return stylesheet;
}

void Apply(IXSLTemplate* stylesheet, IXMLDOMDocument* configuration, RenderingRegistry& registry)
{
    // A null stylesheet (one CompileStylesheet could not make) or a null document does nothing.
    if (!stylesheet || !configuration) return;
    ComPtr<IXSLProcessor> processor;
    VARIANT_BOOL done = VARIANT_FALSE;
    // The reader writes into `registry` and is added under the custom-control namespace, so the
    // stylesheet reaches it through extension calls in that namespace.
    ComPtr<IDispatch> reader(MakeObject<CConfigurationReader>(registry));
    // The chain stops at the first failing step; a transform that reports false counts as a
    // failure too.
    if (FAILED(stylesheet->createProcessor(processor.put())) || !processor ||
        FAILED(processor->addObject(reader.get(), BStr(engine_namespaces::kCustomControlNamespace))) ||
        FAILED(processor->put_input(Variant(ComPtr<IDispatch>(configuration)))) ||
        FAILED(processor->transform(&done)) || !IsTrue(done))
        debug_output::Write("Custom control configuration: " + error_info::Take() + "\n");
}

void RunScriptLibraries(IHTMLElement* element, const RenderingRegistry& registry)
{
    // Each library URI is resolved against the page URL; when it cannot be resolved, it is used as
    // written.
    const std::string page = element_lookup::PageUrlOf(element);
    std::string joined;
    for (const std::string& uri : registry.scriptLibraries()) {
        const std::string resolved = Url::Resolve(page, uri).value_or(uri);
        std::string bytes;
        // A library that the access policy refuses for this page, or whose fetch fails, is
        // reported and skipped; the others still run.
        if (!url_access_policy::MayRead(page, resolved) || FAILED(UrlFetcher::Fetch(resolved, bytes))) {
            debug_output::Write("Script library " + resolved + " cannot be read; it is skipped. " +
                                error_info::Take() + "\n");
            continue;
        }
        const std::string text = DecodeScriptText(bytes);
        // Empty text adds nothing, not even a separating line break.
        if (text.empty()) continue;
        // A line break between libraries keeps the last line of one from
        // running into the first line of the next.
        if (!joined.empty()) joined += '\n';
        joined += text;
    }
    ComPtr<IHTMLWindow2> window = element_lookup::WindowOf(element);
    // All libraries run in one execScript call, so nothing runs when none could be read or the
    // element has no window.
    if (joined.empty() || !window) return;
    Variant result;
    if (FAILED(window->execScript(BStr(joined), BStr("JavaScript"), &result)))
        debug_output::Write("Script libraries: " + error_info::Take() + "\n");
}

void AddStylesheets(IHTMLElement* element, const RenderingRegistry& registry)
{
    ComPtr<IHTMLWindow2> window = element_lookup::WindowOf(element);
    ComPtr<IHTMLDocument2> document;
    // Nothing is done when the registry names no style sheets or the page's document cannot be
    // reached.
    if (registry.stylesheets().empty() || !window || FAILED(window->get_document(document.put())) ||
        !document)
        return;
    for (const std::string& uri : registry.stylesheets()) {
        ComPtr<IDispatch> sheet;
        // A sheet that cannot be created is reported, and the remaining ones are still added.
        if (FAILED(document->createStyleSheet(BStr(uri), 0, sheet.put())))
            debug_output::Write("Style sheet " + uri + ": " + error_info::Take() + "\n");
    }
}

std::string DecodeScriptText(std::string_view bytes)
{
    // Byte order marks are tested before validity, so the bytes after a UTF-8 mark are returned
    // unchecked; FF FE picks little-endian and FE FF big-endian.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return std::string(bytes.substr(3));
    if (bytes.substr(0, 2) == "\xFF\xFE") return FromUtf16(bytes.substr(2), false);
    if (bytes.substr(0, 2) == "\xFE\xFF") return FromUtf16(bytes.substr(2), true);
    if (IsValidUtf8(bytes)) return std::string(bytes);
    // Latin-1 comes last because any byte string decodes this way.
    return FromLatin1(bytes);
}

}  // namespace custom_control_configuration
