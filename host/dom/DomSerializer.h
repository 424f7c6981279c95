#pragma once
#include <string>
#include <string_view>

class DomDocument;
class DomElement;
class DomNode;

// Writes a subtree back as HTML, without recursion. Text is escaped (& < >
// and no-break space as &nbsp;) except inside script, style and literal
// prefixed elements, whose content is written as it is. Void HTML elements
// get no end tag; every other element does, prefixed ones included.
// The serialisation of a prefixed element itself (its outerHTML) starts with
// the declaration of its prefix:
//   <?xml:namespace prefix = xforms ns = "http://www.w3.org/2002/xforms" />
// or, for a prefix declared nowhere, <?xml:namespace prefix = xforms />.
class DomSerializer {
public:
    explicit DomSerializer(const DomDocument& document) : document_(document) {}

    std::string serializeNode(const DomNode& node);
    std::string serializeChildren(const DomNode& node);

private:
    void writeSubtree(const DomNode& root);
    void writeStart(const DomNode& node);
    void writeEnd(const DomNode& node);
    void writeStartTag(const DomElement& element);
    void writeText(const DomNode& text);
    void writeNamespaceDeclaration(const DomElement& element);
    void appendEscaped(std::string_view text, bool inAttribute);
    bool hasLiteralContent(const DomNode* parent) const;

    const DomDocument& document_;
    std::string out_;
};
