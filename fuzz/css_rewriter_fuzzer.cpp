// Feeds arbitrary bytes to the style sheet rewriting as both filters use it:
// the whole text as a sheet, and the text as a page whose style elements are
// rewritten, first as single-byte text, then as the UTF-16 form a page may
// take. Checks what must hold whatever the input: text without any of the
// characters a rewrite starts from passes unchanged, and a page's text form
// survives the way back to bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "pagefilter/css/CssRewriter.h"
#include "pagefilter/css/StyleElements.h"
#include "pagefilter/filters/PageDetection.h"
#include "pagefilter/filters/PageText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string sheet = css_rewriter::RewriteCSSText(bytes);
    if (bytes.find_first_of("@:|") == std::string_view::npos && sheet != bytes) std::abort();

    PageText page = PageText::Decode(bytes);
    if (!page.isUtf16() && page.encode() != bytes) std::abort();
    const std::string encoded = page.encode();
    if (page.isUtf16() && PageText::Decode(encoded).encode() != encoded) std::abort();

    page_detection::UsesXFormsNamespace(page.text(), page.isUtf16());
    page_detection::ReferencesProcessor(page.text());
    page_detection::CarriesEngineObject(page.text());
    page.text() = style_elements::Rewrite(page.text());
    page.encode();
    return 0;
}
