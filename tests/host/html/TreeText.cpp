#include "TreeText.h"

#include "dom/DomComment.h"
#include "dom/DomElement.h"
#include "dom/DomProcessingInstruction.h"
#include "dom/DomText.h"

namespace {

void writeStart(std::string& out, const DomNode& node)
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

void writeEnd(std::string& out, const DomNode& node)
{
    if (node.isElement() && node.firstChild()) out += "]";
}

}  // namespace

std::string treeText(const DomNode& root)
{
    std::string out;
    const DomNode* node = root.firstChild();
    while (node) {
        writeStart(out, *node);
        if (node->firstChild()) {
            node = node->firstChild();
            continue;
        }
        writeEnd(out, *node);
        while (node->parentNode() != &root && !node->nextSibling()) {
            node = node->parentNode();
            writeEnd(out, *node);
        }
        node = node->nextSibling();
    }
    return out;
}
