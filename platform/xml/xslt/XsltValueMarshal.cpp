/*
 * Converts values between XPath objects and variants in both directions. ToVariant turns numbers,
 * booleans and strings into the matching variant, node sets into a list of wrapped nodes, and any
 * other type into its string value. FromVariant maps empty and null to the empty string, and
 * numeric and boolean types to XPath numbers and booleans. An object that is a bridged node or
 * node list becomes a node set. Anything else becomes a string when the variant converts to one;
 * otherwise a problem is reported and null returned.
 */
#include "platform/xml/xslt/XsltValueMarshal.h"

#include <libxml/xpathInternals.h>
#include <libxslt/xsltInternals.h>

#include <unordered_set>
#include <vector>

#include "platform/xml/dom/XmlNodeBridge.h"

namespace {

bool HasNodeObject(xmlNodePtr node)
{
    // Namespace nodes are left for ObjectOf to judge; other nodes inside result tree fragments
    // have no object and are dropped.
    return node->type == XML_NAMESPACE_DECL || !XSLT_IS_RES_TREE_FRAG(node->doc);
}

ComPtr<IXMLDOMNode> ObjectOf(xmlNodePtr node)
{
    if (node->type == XML_NAMESPACE_DECL) {
        auto* copy = reinterpret_cast<xmlNsPtr>(node);
        // In an XPath namespace copy, next holds the element it belongs to; only a copy whose
        // element lies outside a result tree fragment is wrapped.
        auto* element = reinterpret_cast<xmlNodePtr>(copy->next);
        if (!element || element->type != XML_ELEMENT_NODE || XSLT_IS_RES_TREE_FRAG(element->doc)) return {};
        return xml_bridge::WrapXPathNamespaceNode(copy, true);
    }
    return xml_bridge::WrapNode(node);
}

Variant NodeListOf(xmlNodeSetPtr nodes)
{
    std::vector<ComPtr<IXMLDOMNode>> objects;
    // A null node set gives an empty list.
    int count = nodes ? nodes->nodeNr : 0;
    objects.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        xmlNodePtr node = nodes->nodeTab[i];
        if (!HasNodeObject(node)) continue;
        if (ComPtr<IXMLDOMNode> object = ObjectOf(node)) objects.push_back(std::move(object));
    }
    return Variant(ComPtr<IDispatch>(xml_bridge::MakeNodeList(std::move(objects))));
}

Variant StringValueOf(xmlXPathObjectPtr value)
{
    xmlChar* text = xmlXPathCastToString(value);
    Variant result(text ? reinterpret_cast<const char*>(text) : "");
    xmlFree(text);
    return result;
}

// The libxml2 nodes behind a node list, in list order; nodes that are not
// ours (namespace declarations) are left out.
std::vector<xmlNodePtr> NodesOfList(IXMLDOMNodeList* list)
{
    std::vector<xmlNodePtr> nodes;
    long length = 0;
    // A list whose length cannot be read counts as empty, and items that fail to load are skipped.
    if (FAILED(list->get_length(&length))) return nodes;
    for (long i = 0; i < length; ++i) {
        ComPtr<IXMLDOMNode> item;
        if (list->get_item(i, item.put()) != S_OK) continue;
        if (xmlNodePtr node = xml_bridge::NodeOf(item.get())) nodes.push_back(node);
    }
    return nodes;
}

// A node set in document order without duplicates.
xmlXPathObjectPtr NodeSetOf(const std::vector<xmlNodePtr>& nodes)
{
    xmlNodeSetPtr set = xmlXPathNodeSetCreate(nullptr);
    std::unordered_set<xmlNodePtr> seen;
    for (xmlNodePtr node : nodes) {
        // Duplicates are filtered here because xmlXPathNodeSetAddUnique does not check for them;
        // sorting then restores document order, so nodes {b, a, b} become {a, b}.
        if (seen.insert(node).second) xmlXPathNodeSetAddUnique(set, node);
    }
    xmlXPathNodeSetSort(set);
    return xmlXPathWrapNodeSet(set);
}

xmlXPathObjectPtr FromObject(IUnknown* object, const Variant& value, std::string* problem)
{
    // A null object becomes the empty string, as VT_EMPTY and VT_NULL do.
    if (!object) return xmlXPathNewCString("");
    if (xmlNodePtr node = xml_bridge::NodeOf(object)) return NodeSetOf({node});
    ComPtr<IXMLDOMNodeList> list;
    if (SUCCEEDED(object->QueryInterface(IXMLDOMNodeList::iid, list.putVoid())) && list)
        return NodeSetOf(NodesOfList(list.get()));
    Variant text;
    // Falls back to the object's string conversion before reporting a problem.
    if (SUCCEEDED(value.changeType(VT_BSTR, text)))
        return xmlXPathNewString(BAD_CAST text.asString().c_str());
    *problem = "an object that is neither a node, a node list nor convertible to a string";
    return nullptr;
}

}  // namespace

Variant XsltValueMarshal::ToVariant(xmlXPathObjectPtr value)
{
    switch (value->type) {
        case XPATH_NUMBER:
            return Variant(value->floatval);
        case XPATH_BOOLEAN:
            return Variant(value->boolval != 0);
        case XPATH_STRING:
            return Variant(value->stringval ? reinterpret_cast<const char*>(value->stringval) : "");
        case XPATH_NODESET:
            return NodeListOf(value->nodesetval);
        default:
            return StringValueOf(value);
    }
}

xmlXPathObjectPtr XsltValueMarshal::FromVariant(const Variant& value, std::string* problem)
{
    switch (value.type()) {
        case VT_EMPTY:
        case VT_NULL:
            return xmlXPathNewCString("");
        case VT_BSTR:
            return xmlXPathNewString(BAD_CAST value.asString().c_str());
        case VT_R8:
        case VT_R4:
            return xmlXPathNewFloat(value.asDouble());
        case VT_I2:
        case VT_I4:
        case VT_UI1:
            // Integer types become XPath numbers, so a VT_I4 of 3 becomes 3.0.
            return xmlXPathNewFloat(value.asInt());
        case VT_BOOL:
            return xmlXPathNewBoolean(value.asBool());
        case VT_DISPATCH:
            return FromObject(value.asDispatch(), value, problem);
        case VT_UNKNOWN:
            return FromObject(value.asUnknown(), value, problem);
        default: {
            Variant text;
            if (SUCCEEDED(value.changeType(VT_BSTR, text)))
                return xmlXPathNewString(BAD_CAST text.asString().c_str());
            *problem = "a value of variant type " + std::to_string(value.type()) + " that has no XPath form";
            return nullptr;
        }
    }
}
