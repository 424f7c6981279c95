#pragma once
#include <vector>

#include "platform/xml/dom/IXMLDOMNode.h"

namespace mdg {

// Navigation of instance trees as the graph sees them: an attribute's parent
// is its owner element, so states inherited along the ancestors reach
// attributes too.
class MDGNodeTree {
public:
    static DOMNodeType TypeOf(IXMLDOMNode* node);
    // The parent, or the owner element of an attribute; null at the top.
    static ComPtr<IXMLDOMNode> ParentOf(IXMLDOMNode* node);
    // Child nodes in document order (attributes are not children).
    static std::vector<ComPtr<IXMLDOMNode>> ChildrenOf(IXMLDOMNode* node);
    // An element's attributes in document order; none for other nodes.
    static std::vector<ComPtr<IXMLDOMNode>> AttributesOf(IXMLDOMNode* node);
    // Children, then attributes: every node whose state it passes on.
    static std::vector<ComPtr<IXMLDOMNode>> InheritorsOf(IXMLDOMNode* node);
    // Whether the node still hangs in a document.
    static bool IsInDocument(IXMLDOMNode* node);
    // The node as a DOM node, or null when it is not one.
    static ComPtr<IXMLDOMNode> AsNode(IUnknown* object);
};

}  // namespace mdg
