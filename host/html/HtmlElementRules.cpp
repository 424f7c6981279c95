/*
 * Answers element-category questions for the HTML parser and serialiser by exact membership in
 * fixed lists of lower-case local names. Names are compared with case, so callers must lower-case
 * them first.
 */
#include "host/html/HtmlElementRules.h"

#include <algorithm>
#include <array>

namespace {

// A linear search, which is enough for lists of this size.
template <std::size_t N>
bool Contains(const std::array<std::string_view, N>& names, std::string_view name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// "hr" is both void and a paragraph closer, so its start tag closes an open p and never opens
// content.
constexpr std::array<std::string_view, 19> kVoidElements = {
    "area",  "base",   "basefont", "bgsound", "br",    "col",    "embed", "frame", "hr",     "img",
    "input", "keygen", "link",     "meta",    "param", "source", "track", "wbr",   "isindex"};

constexpr std::array<std::string_view, 32> kParagraphClosers = {
    "address", "article", "aside",    "blockquote", "center", "details", "dialog", "dir",
    "div",     "dl",      "fieldset", "figcaption", "figure", "footer",  "form",   "h1",
    "h2",      "h3",      "h4",       "h5",         "h6",     "header",  "hr",     "main",
    "menu",    "nav",     "ol",       "p",          "pre",    "section", "table",  "ul"};

constexpr std::array<std::string_view, 6> kHeadings = {"h1", "h2", "h3", "h4", "h5", "h6"};

// Cells, captions and tables are listed, so an implied close does not reach past a table boundary
// into outer markup.
constexpr std::array<std::string_view, 10> kScopeBoundaries = {
    "applet", "caption", "html", "table", "td", "th", "marquee", "object", "template", "button"};

}  // namespace

bool HtmlElementRules::isVoid(std::string_view name)
{
    return Contains(kVoidElements, name);
}

bool HtmlElementRules::isRawText(std::string_view name)
{
    return name == "script" || name == "style";
}

bool HtmlElementRules::isEscapableRawText(std::string_view name)
{
    return name == "textarea" || name == "title";
}

bool HtmlElementRules::closesParagraph(std::string_view name)
{
    return Contains(kParagraphClosers, name);
}

bool HtmlElementRules::isHeading(std::string_view name)
{
    return Contains(kHeadings, name);
}

bool HtmlElementRules::isScopeBoundary(std::string_view name)
{
    return Contains(kScopeBoundaries, name);
}
