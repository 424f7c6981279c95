/*
 * Copies the page, passing each style block through the CSS rewriter and the text between blocks
 * as it was.
 */
#include "pagefilter/css/StyleElements.h"

#include "pagefilter/css/CssRewriter.h"

namespace style_elements {

std::string Rewrite(std::string_view page)
{
    constexpr std::string_view kStart = "<style ";
    constexpr std::string_view kEnd = "</style>";
    std::string out;
    std::size_t copied = 0;
    for (std::size_t start = page.find(kStart); start != std::string_view::npos;
         start = page.find(kStart, copied)) {
        std::size_t end = page.find(kEnd, start + kStart.size());
        end = end == std::string_view::npos ? page.size() : end + kEnd.size();
        out.append(page, copied, start - copied);
        // The block includes the opening tag and "</style>", so text inside the tag is rewritten
        // too.
        out += css_rewriter::RewriteCSSText(page.substr(start, end - start));
        copied = end;
    }
    out.append(page, copied, std::string_view::npos);
    return out;
}

}  // namespace style_elements
