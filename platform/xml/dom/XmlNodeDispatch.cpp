/*
 * Resolves script member names to fixed ids and invokes the matching COM member on a node, using
 * one table that is built on first use. Entries bind getters, getter/setter pairs and methods of
 * the node, element and document interfaces; matching flags and arguments is left to the table.
 * Invoke always hands the table somewhere to put a result and reports every success code as S_OK.
 */
#include "platform/xml/dom/XmlNodeDispatch.h"

#include "platform/com/DispatchTable.h"
#include "platform/xml/dom/IXMLDOMDocument.h"
#include "platform/xml/dom/IXMLDOMNamedNodeMap.h"

namespace xml_node_dispatch {

namespace {

using Table = DispatchTable<IXMLDOMNode>;
using dispatch::Getter;
using dispatch::Method;
using dispatch::Property;

// Members of the element and document interfaces are not found on other nodes.
const Table& Members()
{
    // The numbers are the ids IdOfName gives out and Invoke takes back, so each must be distinct
    // within the table. The `{Variant()}` on insertBefore supplies an empty reference when a
    // script omits it, which makes the call an append.
    static const Table table{
        {1, "nodeName", Getter(&IXMLDOMNode::get_nodeName)},
        {2, "nodeValue", Property(&IXMLDOMNode::get_nodeValue, &IXMLDOMNode::put_nodeValue)},
        {3, "nodeType", Getter(&IXMLDOMNode::get_nodeType)},
        {4, "text", Property(&IXMLDOMNode::get_text, &IXMLDOMNode::put_text)},
        {5, "xml", Getter(&IXMLDOMNode::get_xml)},
        {6, "baseName", Getter(&IXMLDOMNode::get_baseName)},
        {7, "namespaceURI", Getter(&IXMLDOMNode::get_namespaceURI)},
        {8, "parentNode", Getter(&IXMLDOMNode::get_parentNode)},
        {9, "firstChild", Getter(&IXMLDOMNode::get_firstChild)},
        {10, "lastChild", Getter(&IXMLDOMNode::get_lastChild)},
        {11, "nextSibling", Getter(&IXMLDOMNode::get_nextSibling)},
        {12, "previousSibling", Getter(&IXMLDOMNode::get_previousSibling)},
        {13, "childNodes", Getter(&IXMLDOMNode::get_childNodes)},
        {14, "attributes", Getter(&IXMLDOMNode::get_attributes)},
        {15, "hasChildNodes", Method(&IXMLDOMNode::hasChildNodes)},
        {16, "selectNodes", Method(&IXMLDOMNode::selectNodes)},
        {17, "selectSingleNode", Method(&IXMLDOMNode::selectSingleNode)},
        {18, "appendChild", Method(&IXMLDOMNode::appendChild)},
        {19, "removeChild", Method(&IXMLDOMNode::removeChild)},
        {20, "insertBefore", Method(&IXMLDOMNode::insertBefore, {Variant()})},
        {21, "cloneNode", Method(&IXMLDOMNode::cloneNode)},
        {22, "getAttribute", Method(&IXMLDOMElement::getAttribute)},
        {23, "setAttribute", Method(&IXMLDOMElement::setAttribute)},
        {24, "removeAttribute", Method(&IXMLDOMElement::removeAttribute)},
        {25, "documentElement", Getter(&IXMLDOMDocument::get_documentElement)},
        {26, "loadXML", Method(&IXMLDOMDocument::loadXML)},
        {27, "createElement", Method(&IXMLDOMDocument::createElement)},
        {28, "createTextNode", Method(&IXMLDOMDocument::createTextNode)},
    };
    return table;
}

}  // namespace

HRESULT IdOfName(const std::string& name, DISPID* id)
{
    return Members().idOfName(name, id);
}

HRESULT Invoke(IXMLDOMNode& node, DISPID id, std::uint16_t flags, const DispatchArguments& arguments,
               Variant* result)
{
    // A caller that wants no result still has the call made; the value lands in `ignored` and is
    // dropped.
    Variant ignored;
    HRESULT hr = Members().invoke(node, id, flags, arguments, result ? result : &ignored);
    // "Nothing there" (S_FALSE) is an ordinary null result to a script.
    return SUCCEEDED(hr) ? S_OK : hr;
}

}  // namespace xml_node_dispatch
