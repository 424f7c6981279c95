/*
 * Writes a node's location as a path of steps from the document down, such as /root/item[2]/@id,
 * for messages about nodes that cannot be submitted.
 */
#include "engine/model/MDGNodePath.h"

#include <vector>

#include "engine/model/MDGNodeTree.h"

namespace mdg {

std::string MDGNodePath::NameTestOf(IXMLDOMNode* node)
{
    switch (MDGNodeTree::TypeOf(node)) {
        case NODE_TEXT:
        case NODE_CDATA_SECTION:
            // CDATA sections share the text() test with text nodes.
            return "text()";
        case NODE_COMMENT:
            return "comment()";
        case NODE_PROCESSING_INSTRUCTION:
            return "processing-instruction()";
        default: {
            BStr name;
            node->get_nodeName(&name);
            return name.str();
        }
    }
}

int MDGNodePath::CountSiblingsNamed(IXMLDOMNode* node, const std::string& test, bool following)
{
    int count = 0;
    ComPtr<IXMLDOMNode> sibling(node);
    while (sibling) {
        ComPtr<IXMLDOMNode> next;
        if (following)
            sibling->get_nextSibling(next.put());
        else
            sibling->get_previousSibling(next.put());
        sibling = next;
        // The node itself is never counted, because the loop moves before it counts.
        if (sibling && NameTestOf(sibling.get()) == test) ++count;
    }
    return count;
}

std::string MDGNodePath::StepOf(IXMLDOMNode* node)
{
    std::string test = NameTestOf(node);
    // Attributes get no position, as names are unique within an element.
    if (MDGNodeTree::TypeOf(node) == NODE_ATTRIBUTE) return "@" + test;
    int before = CountSiblingsNamed(node, test, false);
    // A position is written only when another sibling has the same test. A single <a> gives a, and
    // the second of three <item> siblings gives item[2].
    if (before == 0 && CountSiblingsNamed(node, test, true) == 0) return test;
    return test + "[" + std::to_string(before + 1) + "]";
}

std::string MDGNodePath::Of(IXMLDOMNode* node)
{
    std::vector<std::string> steps;
    ComPtr<IXMLDOMNode> current(node);
    while (current && MDGNodeTree::TypeOf(current.get()) != NODE_DOCUMENT) {
        steps.push_back(StepOf(current.get()));
        current = MDGNodeTree::ParentOf(current.get());
    }
    // The document node, or a null node, gives "/".
    if (steps.empty()) return "/";
    std::string path;
    for (auto step = steps.rbegin(); step != steps.rend(); ++step) path += "/" + *step;
    return path;
}

}  // namespace mdg
