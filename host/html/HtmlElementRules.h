#pragma once
#include <string_view>

// What the parser and serialiser know about HTML elements, by lower-case
// local name: which have no content, which hold text to their end tag, and
// which start tags imply end tags of open elements.
class HtmlElementRules {
public:
    // area, br, img, input, meta, … : never have content or an end tag.
    static bool isVoid(std::string_view name);
    // script, style: content is text up to the end tag, with no entities.
    static bool isRawText(std::string_view name);
    // textarea, title: content is text up to the end tag, with entities.
    static bool isEscapableRawText(std::string_view name);
    // Block starts that close an open p.
    static bool closesParagraph(std::string_view name);
    static bool isHeading(std::string_view name);
    // Elements that stop the search for an element to close implicitly.
    static bool isScopeBoundary(std::string_view name);
};
