/*
 * Writes a tree in the compact test notation with a depth-first walk that uses no recursion.
 * WriteStart writes each node as it is entered, and WriteEnd closes an element's bracket once its
 * subtree is done.
 */
#include "tests/host/html/TreeText.h"

#include "host/dom/DomComment.h"
#include "host/dom/DomElement.h"
#include "host/dom/DomProcessingInstruction.h"
#include "host/dom/DomText.h"

namespace {

// A blank goes before any node that has a previous sibling, so a first child follows its parent's
// "[" directly. Attributes are written in stored order with commas between them. The "[" opens
// only when the element has children, which matches the test in WriteEnd.
void WriteStart(std::string& out, const DomNode& node)
{
    if (node.previousSibling()) out += " ";
    switch (node.nodeType()) {
        case DomNodeType::Element: {
            const DomElement& element = *node.asElement();
            out += element.qualifiedName();
            if (!element.namespaceURI().empty()) out += "{" + element.namespaceURI() + "}";
            if (!element.attributes().empty()) {
                out += "(";
                for (const DomAttribute& attribute : element.attributes()) {
                    if (&attribute != &element.attributes().front()) out += ",";
                    out += attribute.name + "=" + attribute.value;
                }
                out += ")";
            }
            if (node.firstChild()) out += "[";
            return;
        }
        case DomNodeType::Text:
            out += "\"" + static_cast<const DomText&>(node).data() + "\"";
            return;
        case DomNodeType::Comment:
            out += "<!--" + static_cast<const DomComment&>(node).data() + "-->";
            return;
        case DomNodeType::ProcessingInstruction: {
            const auto& instruction = static_cast<const DomProcessingInstruction&>(node);
            out += "<?" + instruction.target() + " " + instruction.data() + "?>";
            return;
        }
        case DomNodeType::Document:
            return;
    }
}

void WriteEnd(std::string& out, const DomNode& node)
{
    if (node.isElement() && node.firstChild()) out += "]";
}

}  // namespace

// Only root's descendants are written, never root itself, and a childless root gives an empty
// string. After a leaf, the walk climbs and closes each parent until it reaches a node with a next
// sibling or a child of root.
std::string treeText(const DomNode& root)
{
    std::string out;
    const DomNode* node = root.firstChild();
    while (node) {
        WriteStart(out, *node);
        if (node->firstChild()) {
            node = node->firstChild();
            continue;
        }
        WriteEnd(out, *node);
        while (node->parentNode() != &root && !node->nextSibling()) {
            node = node->parentNode();
            WriteEnd(out, *node);
        }
        node = node->nextSibling();
    }
    return out;
}
