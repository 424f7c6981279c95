/*
 * Holds a style attribute as an ordered list of name/value pairs. parse splits text into
 * declarations and feeds each to set. get and set both pass names through cssName first, and
 * cssText joins the list back with "; " and no trailing semicolon.
 */
#include "host/css/StyleDeclarations.h"

#include <algorithm>

#include "platform/text/AsciiCase.h"
#include "platform/text/CharacterClasses.h"

StyleDeclarations StyleDeclarations::parse(std::string_view cssText)
{
    using namespace character_class;
    StyleDeclarations style;
    while (!cssText.empty()) {
        // Without a further semicolon the last declaration runs to the end of the text.
        const std::size_t end = std::min(cssText.find(';'), cssText.size());
        const std::string_view declaration = cssText.substr(0, end);
        cssText.remove_prefix(std::min(end + 1, cssText.size()));
        // Splitting at the first colon keeps later colons in the value, as in "content: 'a:b'". A
        // piece without any colon is skipped.
        const std::size_t colon = declaration.find(':');
        if (colon == std::string_view::npos) continue;
        // Through set, an empty value is dropped, and a repeated name keeps its first place with
        // the later value: "color: red; color: blue" gives color: blue.
        style.set(Trim(declaration.substr(0, colon), IsCssWhitespace),
                  std::string(Trim(declaration.substr(colon + 1), IsCssWhitespace)));
    }
    return style;
}

std::string StyleDeclarations::cssName(std::string_view name)
{
    std::string css;
    for (char c : name) {
        // Each upper-case ASCII letter becomes a hyphen and its lower case: "borderTopWidth"
        // becomes "border-top-width".
        if (c >= 'A' && c <= 'Z') {
            css += '-';
            css += AsciiCase::toLower(c);
        } else {
            css += c;
        }
    }
    return css;
}

std::string StyleDeclarations::get(std::string_view name) const
{
    const std::string css = cssName(name);
    for (const auto& [property, value] : declarations_)
        if (property == css) return value;
    return {};
}

bool StyleDeclarations::set(std::string_view name, std::string value)
{
    const std::string css = cssName(name);
    // A name that converts to nothing is refused, so no declaration ever has an empty property.
    if (css.empty()) return false;
    auto found = std::find_if(declarations_.begin(), declarations_.end(),
                              [&](const auto& declaration) { return declaration.first == css; });
    if (value.empty()) {
        if (found == declarations_.end()) return false;
        declarations_.erase(found);
        return true;
    }
    if (found == declarations_.end()) {
        declarations_.emplace_back(css, std::move(value));
        return true;
    }
    if (found->second == value) return false;
    found->second = std::move(value);
    return true;
}

std::string StyleDeclarations::cssText() const
{
    std::string text;
    for (const auto& [property, value] : declarations_) {
        if (!text.empty()) text += "; ";
        text += property + ": " + value;
    }
    return text;
}
