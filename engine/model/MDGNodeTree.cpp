/*
 * Wraps DOM navigation in null-tolerant helpers with ComPtr results: a null node, a failed call or
 * an item not returned with S_OK gives nothing rather than an error. ParentOf treats an
 * attribute's owner element as its parent, so IsInDocument and any walk up from an attribute
 * continue through that element.
 */
#include "engine/model/MDGNodeTree.h"

#include "platform/xml/dom/IXMLDOMNamedNodeMap.h"
#include "platform/xml/dom/IXMLDOMNodeList.h"

namespace mdg {

namespace {

std::vector<ComPtr<IXMLDOMNode>> ItemsOf(IXMLDOMNodeList* list)
{
    std::vector<ComPtr<IXMLDOMNode>> items;
    long length = 0;
    // A failed length gives an empty list. Items whose fetch does not return exactly S_OK are
    // skipped, so indexes in the result may differ from the list's.
    if (!list || FAILED(list->get_length(&length))) return items;
    items.reserve(length);
    for (long index = 0; index < length; ++index) {
        ComPtr<IXMLDOMNode> item;
        if (list->get_item(index, item.put()) == S_OK) items.push_back(item);
    }
    return items;
}

}  // namespace

DOMNodeType MDGNodeTree::TypeOf(IXMLDOMNode* node)
{
    // Stays NODE_INVALID for a null node.
    DOMNodeType type = NODE_INVALID;
    if (node) node->get_nodeType(&type);
    return type;
}

ComPtr<IXMLDOMNode> MDGNodeTree::ParentOf(IXMLDOMNode* node)
{
    ComPtr<IXMLDOMNode> parent;
    if (!node) return parent;
    // The DOM gives attributes no parent; the XPath parent axis gives their
    // owner element.
    if (TypeOf(node) == NODE_ATTRIBUTE) {
        node->selectSingleNode(BStr(".."), parent.put());
    } else {
        node->get_parentNode(parent.put());
    }
    return parent;
}

std::vector<ComPtr<IXMLDOMNode>> MDGNodeTree::ChildrenOf(IXMLDOMNode* node)
{
    ComPtr<IXMLDOMNodeList> children;
    if (node) node->get_childNodes(children.put());
    return ItemsOf(children.get());
}

std::vector<ComPtr<IXMLDOMNode>> MDGNodeTree::AttributesOf(IXMLDOMNode* node)
{
    std::vector<ComPtr<IXMLDOMNode>> attributes;
    ComPtr<IXMLDOMNamedNodeMap> map;
    // Non-elements, and elements whose attribute map cannot be had, give an empty list.
    if (TypeOf(node) != NODE_ELEMENT || node->get_attributes(map.put()) != S_OK || !map) return attributes;
    long length = 0;
    map->get_length(&length);
    for (long index = 0; index < length; ++index) {
        ComPtr<IXMLDOMNode> attribute;
        if (map->get_item(index, attribute.put()) == S_OK) attributes.push_back(attribute);
    }
    return attributes;
}

std::vector<ComPtr<IXMLDOMNode>> MDGNodeTree::InheritorsOf(IXMLDOMNode* node)
{
    std::vector<ComPtr<IXMLDOMNode>> inheritors = ChildrenOf(node);
    for (auto& attribute : AttributesOf(node)) inheritors.push_back(std::move(attribute));
    return inheritors;
}

bool MDGNodeTree::IsInDocument(IXMLDOMNode* node)
{
    ComPtr<IXMLDOMNode> current(node);
    while (current) {
        // A detached subtree climbs to a null parent and gives false.
        if (TypeOf(current.get()) == NODE_DOCUMENT) return true;
        current = ParentOf(current.get());
    }
    return false;
}

ComPtr<IXMLDOMNode> MDGNodeTree::AsNode(IUnknown* object)
{
    // Null in gives null out; otherwise the interface query decides.
    return object ? ComPtr<IUnknown>(object).query<IXMLDOMNode>() : ComPtr<IXMLDOMNode>();
}

}  // namespace mdg
