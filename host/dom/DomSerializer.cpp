/*
 * Turns a node, or a node's children, into markup by an iterative walk that appends to one output
 * buffer, which each public call hands back by moving it out. The walk calls writeStart as it
 * enters each node and writeEnd as it leaves it; starts depend on the node type, while only
 * elements have ends. Whether text is escaped depends on its parent, checked against the HTML
 * raw-text rules or, for prefixed elements, the document's literal tags.
 */
#include "host/dom/DomSerializer.h"

#include "host/dom/DomComment.h"
#include "host/dom/DomDocument.h"
#include "host/dom/DomElement.h"
#include "host/dom/DomProcessingInstruction.h"
#include "host/dom/DomText.h"
#include "host/html/HtmlElementRules.h"

std::string DomSerializer::serializeNode(const DomNode& node)
{
    // Only a node serialised as a whole gets the prefix declaration; serializeChildren writes
    // none.
    if (const DomElement* element = node.asElement(); element && element->isPrefixed())
        writeNamespaceDeclaration(*element);
    writeSubtree(node);
    return std::move(out_);
}

std::string DomSerializer::serializeChildren(const DomNode& node)
{
    for (const auto& child : node.childNodes()) writeSubtree(*child);
    return std::move(out_);
}

// Walks the subtree in document order, writing each node's start on the way
// down and its end on the way up.
void DomSerializer::writeSubtree(const DomNode& root)
{
    const DomNode* node = &root;
    while (true) {
        writeStart(*node);
        if (node->firstChild()) {
            node = node->firstChild();
            continue;
        }
        writeEnd(*node);
        // Climbs while the node is the last of its siblings, closing each parent on the way; e.g.
        // for <p>a<b></b></p> the walk writes <p>, a, <b>, then closes b, climbs to p, closes it
        // and stops there.
        while (node != &root && !node->nextSibling()) {
            node = node->parentNode();
            writeEnd(*node);
        }
        // Stopping at root before taking its next sibling keeps the root's own siblings out of the
        // output.
        if (node == &root) return;
        node = node->nextSibling();
    }
}

void DomSerializer::writeStart(const DomNode& node)
{
    switch (node.nodeType()) {
        case DomNodeType::Element:
            writeStartTag(*node.asElement());
            return;
        case DomNodeType::Text:
            writeText(node);
            return;
        case DomNodeType::Comment:
            out_ += "<!--" + static_cast<const DomComment&>(node).data() + "-->";
            return;
        case DomNodeType::ProcessingInstruction: {
            const auto& instruction = static_cast<const DomProcessingInstruction&>(node);
            out_ += "<?" + instruction.target();
            if (!instruction.data().empty()) out_ += " " + instruction.data();
            out_ += "?>";
            return;
        }
        case DomNodeType::Document:
            return;
    }
}

void DomSerializer::writeEnd(const DomNode& node)
{
    const DomElement* element = node.asElement();
    if (!element) return;
    // Prefixed elements always get an end tag, even one whose local name is a void HTML name.
    if (!element->isPrefixed() && HtmlElementRules::isVoid(element->localName())) return;
    out_ += "</" + element->qualifiedName() + ">";
}

void DomSerializer::writeStartTag(const DomElement& element)
{
    out_ += "<" + element.qualifiedName();
    for (const DomAttribute& attribute : element.attributes()) {
        // Attribute names go out as they are; values are quoted and escape & and the double quote
        // but leave < and >.
        out_ += " " + attribute.name + "=\"";
        appendEscaped(attribute.value, true);
        out_ += "\"";
    }
    out_ += ">";
}

void DomSerializer::writeText(const DomNode& text)
{
    const std::string& data = static_cast<const DomText&>(text).data();
    // A text node with no parent, or whose parent is not an element, is escaped.
    if (hasLiteralContent(text.parentNode()))
        out_ += data;
    else
        appendEscaped(data, false);
}

void DomSerializer::writeNamespaceDeclaration(const DomElement& element)
{
    out_ += "<?xml:namespace prefix = " + element.prefix();
    if (!element.namespaceURI().empty()) out_ += " ns = \"" + element.namespaceURI() + "\"";
    out_ += " />";
}

void DomSerializer::appendEscaped(std::string_view text, bool inAttribute)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '&')
            out_ += "&amp;";
        else if (c == '"' && inAttribute)
            out_ += "&quot;";
        else if ((c == '<' || c == '>') && !inAttribute)
            out_ += c == '<' ? "&lt;" : "&gt;";
        else if (c == '\xC2' && i + 1 < text.size() && text[i + 1] == '\xA0') {
            // The two-byte UTF-8 no-break space becomes &nbsp; in text and attribute values alike,
            // and its second byte is skipped.
            out_ += "&nbsp;";
            ++i;
        } else if (text.substr(i, 3) == "\xEF\xBB\xBF") {
            // U+FEFF as a character: written literally at the start of a page
            // it would read back as a byte order mark and be lost.
            out_ += "&#xFEFF;";
            i += 2;
        } else
            out_ += c;
    }
}

bool DomSerializer::hasLiteralContent(const DomNode* parent) const
{
    const DomElement* element = parent ? parent->asElement() : nullptr;
    if (!element) return false;
    if (element->isPrefixed()) return document_.isLiteralTag(element->localName());
    return HtmlElementRules::isRawText(element->localName());
}
