/*
 * Loads message texts from an XML resource for each language into a map from message number to
 * text. Each map is built the first time its language is asked for and is kept for the life of the
 * process. Format looks up the number and fills the inserts; FormatHtml escapes the inserts and
 * then goes through Format.
 */
#include "engine/errors/MessageTable.h"

#include <mutex>

#include "platform/com/ClassTable.h"
#include "platform/text/HtmlText.h"
#include "platform/text/NumberText.h"
#include "platform/xml/dom/IXMLDOMDocument.h"

namespace {

constexpr const char* kMessageResourceType = "MESSAGES";

std::string MessageResourceUrl(int language)
{
    return "res://formcore.dll/" + std::string(kMessageResourceType) + "/%23" + std::to_string(language);
}

std::string AttributeText(IXMLDOMElement* element, const char* name)
{
    Variant value;
    element->getAttribute(BStr(name), &value);
    return value.type() == VT_BSTR ? value.asString().str() : "";
}

}  // namespace

std::string MessageTable::Format(int number, const std::vector<std::string>& inserts, int language)
{
    const Texts& texts = TextsOf(language);
    auto found = texts.find(number);
    if (found == texts.end()) return {};
    return FillInserts(found->second, inserts);
}

std::string MessageTable::FormatHtml(int number, const std::vector<std::string>& inserts, int language)
{
    std::vector<std::string> escaped;
    escaped.reserve(inserts.size());
    for (const std::string& insert : inserts) escaped.push_back(html_text::Escape(insert));
    return Format(number, escaped, language);
}

std::string MessageTable::FillInserts(std::string_view text, const std::vector<std::string>& inserts)
{
    std::string filled;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char next = i + 1 < text.size() ? text[i + 1] : '\0';
        // A percent sign that is not followed by another percent or by a digit 1 to 9 is copied as
        // it is, including one at the end of the text.
        if (text[i] != '%' || !(next == '%' || (next >= '1' && next <= '9'))) {
            filled += text[i];
            continue;
        }
        // Skips the character after the percent as well. Example: "%2 of %1" with inserts
        // {"a","b"} gives "b of a"; "%5" with two inserts writes nothing; "%%1" gives "%1".
        ++i;
        if (next == '%') {
            filled += '%';
        } else if (std::size_t index = next - '1'; index < inserts.size()) {
            filled += inserts[index];
        }
    }
    return filled;
}

// Each language's table is read once, on first use.
const MessageTable::Texts& MessageTable::TextsOf(int language)
{
    static std::mutex lock;
    static std::map<int, Texts> tables;
    // The lock also covers the load, so one language is loaded only once. The returned reference
    // stays valid, because map nodes do not move when other languages are added.
    std::lock_guard guard(lock);
    auto found = tables.find(language);
    if (found == tables.end()) found = tables.emplace(language, Load(language)).first;
    return found->second;
}

MessageTable::Texts MessageTable::Load(int language)
{
    Texts texts;
    ComPtr<IXMLDOMDocument> document;
    if (FAILED(CreateInstance("Msxml2.FreeThreadedDOMDocument.4.0", document))) return texts;
    document->put_async(VARIANT_FALSE);
    VARIANT_BOOL loaded = VARIANT_FALSE;
    document->load(Variant(MessageResourceUrl(language)), &loaded);
    // A failed create, load or parse caches an empty table, so every message of that language
    // formats as "" from then on.
    if (!loaded) return texts;
    ComPtr<IXMLDOMNodeList> messages;
    document->getElementsByTagName(BStr("message"), messages.put());
    long length = 0;
    if (messages) messages->get_length(&length);
    for (long index = 0; index < length; ++index) {
        ComPtr<IXMLDOMNode> node;
        messages->get_item(index, node.put());
        auto element = node.query<IXMLDOMElement>();
        auto number = number_text::ParseDecimal(AttributeText(element.get(), "number"));
        BStr text;
        node->get_text(&text);
        // A later message with the same number replaces the earlier one.
        if (number) texts[static_cast<int>(*number)] = text.str();
    }
    return texts;
}
