#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/dom/DomNode.h"

struct DomAttribute {
    std::string name;  // as written, e.g. "ID", "ev:event", "xmlns:xforms"
    std::string value;
};

// An element of the page. HTML elements have no prefix and a lower-case local
// name; a prefixed custom element ("xforms:input") keeps its prefix and local
// name as written and carries the namespace URI its prefix was declared with.
// Attributes keep their order; names are looked up ignoring case on HTML
// elements and exactly on prefixed ones.
class DomElement : public DomNode {
public:
    DomElement(DomDocument& ownerDocument, std::string prefix, std::string localName,
               std::string namespaceURI, std::vector<DomAttribute> attributes = {});
    ~DomElement() override;

    const std::string& prefix() const { return prefix_; }
    const std::string& localName() const { return localName_; }
    const std::string& namespaceURI() const { return namespaceURI_; }
    bool isPrefixed() const { return !prefix_.empty(); }
    // "xforms:input", or the local name of an HTML element.
    std::string qualifiedName() const;
    // The local name as written for a prefixed element ("input" for
    // xforms:input); the upper-case name for an HTML element ("DIV").
    std::string tagName() const;
    bool matchesTagName(std::string_view name) const;

    const std::vector<DomAttribute>& attributes() const { return attributes_; }
    const std::string* findAttribute(std::string_view name) const;
    bool hasAttribute(std::string_view name) const { return findAttribute(name) != nullptr; }
    // The value, or "" when the attribute is absent.
    std::string getAttribute(std::string_view name) const;
    // False, and nothing changed, when the document's text would pass its limit.
    bool setAttribute(std::string_view name, std::string value);
    bool removeAttribute(std::string_view name);

    std::string id() const { return getAttribute("id"); }
    void setId(std::string id) { setAttribute("id", std::move(id)); }
    std::string className() const { return getAttribute("class"); }
    void setClassName(std::string className) { setAttribute("class", std::move(className)); }
    // "ms__id<n>", given on first read and kept for the element's life.
    const std::string& uniqueID();

    // Whether the document has room for this much more text: markup or text
    // to be put in the tree. Markup holds no more text than its own length.
    // The edits below change nothing when it has not; ask first to tell the
    // page why.
    bool hasRoomFor(std::string_view text) const;

    std::string innerHTML() const;
    // Replaces the content with the fragment parsed in the context of this
    // element (prefixes resolve through its ancestors). Returns the former
    // content, now out of the tree.
    std::vector<std::unique_ptr<DomNode>> setInnerHTML(std::string_view html);
    // Starts with "<?xml:namespace prefix = P ns = "URI" />" for a prefixed element.
    std::string outerHTML() const;
    // Replaces this element with the parsed fragment; "" removes it. Returns
    // the element, now out of the tree (null when it had no parent or the
    // document no room for html).
    std::unique_ptr<DomNode> setOuterHTML(std::string_view html);
    // The text of all descendant text nodes in document order.
    std::string innerText() const;
    // Replaces the content with one text node (none for ""); returns the
    // former content.
    std::vector<std::unique_ptr<DomNode>> setInnerText(std::string_view text);
    // where is "beforeBegin", "afterBegin", "beforeEnd" or "afterEnd" (any
    // case). False when where is unknown, or outside an element without parent,
    // or when the document has no room for html.
    bool insertAdjacentHTML(std::string_view where, std::string_view html);

    // True when name names this element's attribute named indexedName ("id",
    // "name"): ignoring case on an HTML element, exactly on a prefixed one.
    bool isAttributeName(std::string_view name, std::string_view indexedName) const
    {
        return attributeNameMatches(name, indexedName);
    }

private:
    static std::size_t bytesOf(const std::vector<DomAttribute>& attributes);
    std::vector<DomAttribute>::iterator attributeNamed(std::string_view name);
    bool attributeNameMatches(std::string_view written, std::string_view wanted) const;
    void insertFragment(DomNode& parent, DomNode* reference, std::string_view html,
                        const DomElement* context);

    std::string prefix_;
    std::string localName_;
    std::string namespaceURI_;
    std::vector<DomAttribute> attributes_;
    std::string uniqueID_;
};
