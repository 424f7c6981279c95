/*
 * Helpers over XML DOM results. NodesOf turns a variant holding a node list into identity pointers
 * of its nodes. HasChildElement scans an element's direct children for an element with a given
 * local name and namespace URI.
 */
#include "engine/framework/NodeListValues.h"

#include "platform/xml/dom/IXMLDOMElement.h"
#include "platform/xml/dom/IXMLDOMNodeList.h"

namespace node_list_values {

std::vector<ComPtr<IUnknown>> NodesOf(const Variant& value)
{
    std::vector<ComPtr<IUnknown>> nodes;
    // Any variant that is not a non-null object gives an empty vector.
    if (value.type() != VT_DISPATCH || !value.asDispatch()) return nodes;
    ComPtr<IXMLDOMNodeList> list = ComPtr<IDispatch>(value.asDispatch()).query<IXMLDOMNodeList>();
    long length = 0;
    if (!list || FAILED(list->get_length(&length))) return nodes;
    for (long index = 0; index < length; ++index) {
        ComPtr<IXMLDOMNode> node;
        // Identity pointers let nodes be compared by pointer. Items that fail or come back null
        // are dropped, so the result can be shorter than length.
        if (SUCCEEDED(list->get_item(index, node.put())) && node) nodes.push_back(IdentityOf(node.get()));
    }
    return nodes;
}

bool HasChildElement(IXMLDOMElement* parent, const std::string& localName, const std::string& namespaceURI)
{
    ComPtr<IXMLDOMNode> child;
    parent->get_firstChild(child.put());
    // Only direct children are examined, not deeper descendants.
    while (child) {
        DOMNodeType type = NODE_INVALID;
        child->get_nodeType(&type);
        BStr name;
        BStr uri;
        child->get_baseName(&name);
        child->get_namespaceURI(&uri);
        // baseName has no prefix, so "xf:bind" matches localName "bind" when its URI matches. Text
        // and other non-element nodes fail the type test.
        if (type == NODE_ELEMENT && name.str() == localName && uri.str() == namespaceURI) return true;
        ComPtr<IXMLDOMNode> next;
        child->get_nextSibling(next.put());
        child = next;
    }
    return false;
}

}  // namespace node_list_values
