#pragma once
#include <memory>
#include <string_view>
#include <vector>

class DomDocument;
class DomElement;
class DomNode;

// The page parser: bytes of a page in, the document's tree out; fragments
// for innerHTML, outerHTML and insertAdjacentHTML go through the same rules.
// No input is fatal: the parser never recurses, and runs in linear time.
class HtmlParser {
public:
    // Appends the page's tree to document. The bytes are UTF-8, with or
    // without a byte order mark, or UTF-16 (either order) with one. Nothing
    // is recorded in the change log while the page is built.
    static void parseDocument(DomDocument& document, std::string_view bytes);
    // Parses UTF-8 markup as the content of context (null: at the top of the
    // document). Within script, style, textarea, title and literal prefixed
    // elements the markup is one text node.
    static std::vector<std::unique_ptr<DomNode>> parseFragment(DomDocument& document, std::string_view html,
                                                               const DomElement* context);

private:
    static bool hasTextContent(const DomDocument& document, const DomElement* context);
};
