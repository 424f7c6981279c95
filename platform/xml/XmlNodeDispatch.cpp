/*
 * Maps late-bound calls on DOM nodes onto the node interfaces through one static table that pairs
 * each member id and name with a handler. Each handler unpacks the Arguments, calls the interface
 * and packs the answer into a Variant. IdOfName resolves a name through that table and Invoke runs
 * the handler for an id. Small factories build handlers for groups of members that share an
 * argument and result shape. On narrows the node to a more specific interface first, so
 * element-only and document-only members fail with member-not-found on other nodes.
 */
#include "platform/xml/XmlNodeDispatch.h"

#include "platform/com/DispatchArguments.h"
#include "platform/com/DispatchTable.h"
#include "platform/xml/IXMLDOMDocument.h"
#include "platform/xml/IXMLDOMNamedNodeMap.h"
#include "platform/xml/XmlVariants.h"

namespace xml_node_dispatch {

namespace {

using Table = DispatchTable<IXMLDOMNode>;
using Arguments = DispatchArguments;

// Converts argument `index` to a node. A missing argument is a parameter-count error; any other
// failure, such as a type mismatch, comes from xml_variant::ToNode.
HRESULT NodeArgument(const Arguments& arguments, std::size_t index, ComPtr<IXMLDOMNode>& node)
{
    // With an empty argument list and index 0, the test 0 <= 0 holds, so the handler stops before
    // touching arguments[0].
    if (arguments.size() <= index) return DISP_E_BADPARAMCOUNT;
    return xml_variant::ToNode(arguments[index], node);
}

// Wraps a string getter as a handler. The result is written only when the getter succeeds, so a
// failing getter leaves the caller's Variant as it was. The handler ignores the call flags.
template <class Getter>
Table::Handler TextProperty(Getter get)
{
    return [get](IXMLDOMNode& node, std::uint16_t, const Arguments&, Variant* result) {
        BStr text;
        HRESULT hr = (node.*get)(&text);
        if (SUCCEEDED(hr)) *result = Variant(std::move(text));
        return hr;
    };
}

// Wraps a node getter the same way. A success that yields no node, such as S_FALSE for a missing
// sibling, still goes through FromNode with a null pointer.
template <class Getter>
Table::Handler NodeProperty(Getter get)
{
    return [get](IXMLDOMNode& node, std::uint16_t, const Arguments&, Variant* result) {
        ComPtr<IXMLDOMNode> related;
        HRESULT hr = (node.*get)(related.put());
        if (SUCCEEDED(hr)) *result = xml_variant::FromNode(related);
        return hr;
    };
}

// A member of a more specific interface; not found on other nodes.
template <class Interface, class Call>
Table::Handler On(Call call)
{
    // The node is queried for Interface on every call; nothing about the query result is cached
    // between calls.
    return [call](IXMLDOMNode& node, std::uint16_t flags, const Arguments& arguments, Variant* result) {
        ComPtr<Interface> specific = ComPtr<IXMLDOMNode>(&node).query<Interface>();
        // A script calling an element member on a text node gets the same error as for a name that
        // does not exist.
        if (!specific) return DISP_E_MEMBERNOTFOUND;
        return call(*specific, flags, arguments, result);
    };
}

// A put stores the first argument as the new value. Otherwise get_nodeValue writes straight into
// `result`, with no conversion step here.
HRESULT NodeValue(IXMLDOMNode& node, std::uint16_t flags, const Arguments& arguments, Variant* result)
{
    if (flags & DISPATCH_PROPERTYPUT) {
        if (arguments.empty()) return DISP_E_BADPARAMCOUNT;
        return node.put_nodeValue(arguments[0]);
    }
    return node.get_nodeValue(result);
}

// A put first converts argument 0 to text. A conversion failure is returned without calling
// put_text.
HRESULT Text(IXMLDOMNode& node, std::uint16_t flags, const Arguments& arguments, Variant* result)
{
    if (flags & DISPATCH_PROPERTYPUT) {
        BStr text;
        HRESULT hr = dispatch_arguments::Text(arguments, 0, text);
        return FAILED(hr) ? hr : node.put_text(text);
    }
    // The read path builds a TextProperty handler and calls it at once, so get and put share one
    // member id.
    return TextProperty(&IXMLDOMNode::get_text)(node, flags, arguments, result);
}

// The XPath expression is argument 0 converted to text. `select` runs only if that conversion
// succeeds.
template <class Select>
Table::Handler Selection(Select select)
{
    return [select](IXMLDOMNode& node, std::uint16_t, const Arguments& arguments, Variant* result) {
        BStr expression;
        HRESULT hr = dispatch_arguments::Text(arguments, 0, expression);
        if (FAILED(hr)) return hr;
        return select(node, expression, result);
    };
}

// The reference node is optional. When only the new child is given, an empty Variant is passed as
// the reference.
HRESULT InsertBefore(IXMLDOMNode& node, std::uint16_t, const Arguments& arguments, Variant* result)
{
    ComPtr<IXMLDOMNode> child, added;
    HRESULT hr = NodeArgument(arguments, 0, child);
    if (FAILED(hr)) return hr;
    hr = node.insertBefore(child.get(), arguments.size() > 1 ? arguments[1] : Variant(), added.put());
    if (SUCCEEDED(hr)) *result = xml_variant::FromNode(added);
    return hr;
}

// Shared shape of appendChild and removeChild: one node argument in, and the affected node handed
// back as the result.
template <class Edit>
Table::Handler ChildEdit(Edit edit)
{
    return [edit](IXMLDOMNode& node, std::uint16_t, const Arguments& arguments, Variant* result) {
        ComPtr<IXMLDOMNode> child, changed;
        HRESULT hr = NodeArgument(arguments, 0, child);
        if (FAILED(hr)) return hr;
        hr = (node.*edit)(child.get(), changed.put());
        if (SUCCEEDED(hr)) *result = xml_variant::FromNode(changed);
        return hr;
    };
}

// Built once on first use as a function-local static. Ids 1 to 28 are the DISPIDs scripts see.
// Entries marked DispatchMemberKind::Method are methods; the rest use the table's default kind.
const Table& Members()
{
    static const Table table{
        {1, "nodeName", TextProperty(&IXMLDOMNode::get_nodeName)},
        {2, "nodeValue", NodeValue},
        {3, "nodeType",
         [](IXMLDOMNode& node, std::uint16_t, const Arguments&, Variant* result) {
             // Starts as NODE_INVALID because the result is written even when get_nodeType fails.
             DOMNodeType type = NODE_INVALID;
             HRESULT hr = node.get_nodeType(&type);
             *result = Variant(static_cast<std::int32_t>(type));
             return hr;
         }},
        {4, "text", Text},
        {5, "xml", TextProperty(&IXMLDOMNode::get_xml)},
        {6, "baseName", TextProperty(&IXMLDOMNode::get_baseName)},
        {7, "namespaceURI", TextProperty(&IXMLDOMNode::get_namespaceURI)},
        {8, "parentNode", NodeProperty(&IXMLDOMNode::get_parentNode)},
        {9, "firstChild", NodeProperty(&IXMLDOMNode::get_firstChild)},
        {10, "lastChild", NodeProperty(&IXMLDOMNode::get_lastChild)},
        {11, "nextSibling", NodeProperty(&IXMLDOMNode::get_nextSibling)},
        {12, "previousSibling", NodeProperty(&IXMLDOMNode::get_previousSibling)},
        {13, "childNodes",
         [](IXMLDOMNode& node, std::uint16_t, const Arguments&, Variant* result) {
             ComPtr<IXMLDOMNodeList> children;
             HRESULT hr = node.get_childNodes(children.put());
             // The list goes out as IDispatch so a script can make further late-bound calls on it.
             // The same holds for attributes and selectNodes.
             if (SUCCEEDED(hr)) *result = Variant(ComPtr<IDispatch>(children.get()));
             return hr;
         }},
        {14, "attributes",
         [](IXMLDOMNode& node, std::uint16_t, const Arguments&, Variant* result) {
             ComPtr<IXMLDOMNamedNodeMap> attributes;
             HRESULT hr = node.get_attributes(attributes.put());
             if (SUCCEEDED(hr)) *result = Variant(ComPtr<IDispatch>(attributes.get()));
             return hr;
         }},
        {15, "hasChildNodes",
         [](IXMLDOMNode& node, std::uint16_t, const Arguments&, Variant* result) {
             VARIANT_BOOL has = VARIANT_FALSE;
             // The result is written whatever hr is; it stays false if the call fails.
             HRESULT hr = node.hasChildNodes(&has);
             *result = Variant(has == VARIANT_TRUE);
             return hr;
         }, DispatchMemberKind::Method},
        {16, "selectNodes", Selection([](IXMLDOMNode& node, const BStr& expression, Variant* result) {
             ComPtr<IXMLDOMNodeList> nodes;
             HRESULT hr = node.selectNodes(expression, nodes.put());
             if (SUCCEEDED(hr)) *result = Variant(ComPtr<IDispatch>(nodes.get()));
             return hr;
         }), DispatchMemberKind::Method},
        {17, "selectSingleNode", Selection([](IXMLDOMNode& node, const BStr& expression, Variant* result) {
             ComPtr<IXMLDOMNode> found;
             HRESULT hr = node.selectSingleNode(expression, found.put());
             if (SUCCEEDED(hr)) *result = xml_variant::FromNode(found);
             return hr;
         }), DispatchMemberKind::Method},
        {18, "appendChild", ChildEdit(&IXMLDOMNode::appendChild), DispatchMemberKind::Method},
        {19, "removeChild", ChildEdit(&IXMLDOMNode::removeChild), DispatchMemberKind::Method},
        {20, "insertBefore", InsertBefore, DispatchMemberKind::Method},
        {21, "cloneNode",
         [](IXMLDOMNode& node, std::uint16_t, const Arguments& arguments, Variant* result) {
             Variant deep;
             // A missing argument and an argument that does not convert to VT_BOOL are both
             // reported as a type mismatch, not as a count error.
             if (arguments.empty() || FAILED(arguments[0].changeType(VT_BOOL, deep))) return DISP_E_TYPEMISMATCH;
             ComPtr<IXMLDOMNode> clone;
             HRESULT hr = node.cloneNode(deep.asVariantBool(), clone.put());
             if (SUCCEEDED(hr)) *result = xml_variant::FromNode(clone);
             return hr;
         }, DispatchMemberKind::Method},
        {22, "getAttribute", On<IXMLDOMElement>([](IXMLDOMElement& element, std::uint16_t,
                                                    const Arguments& arguments, Variant* result) {
             BStr name;
             HRESULT hr = dispatch_arguments::Text(arguments, 0, name);
             return FAILED(hr) ? hr : element.getAttribute(name, result);
         }), DispatchMemberKind::Method},
        {23, "setAttribute", On<IXMLDOMElement>([](IXMLDOMElement& element, std::uint16_t,
                                                    const Arguments& arguments, Variant*) {
             BStr name;
             HRESULT hr = dispatch_arguments::Text(arguments, 0, name);
             if (FAILED(hr)) return hr;
             // The name is checked first. With no arguments at all, the error from converting
             // argument 0 wins; a name without a value gives DISP_E_BADPARAMCOUNT.
             if (arguments.size() < 2) return DISP_E_BADPARAMCOUNT;
             return element.setAttribute(name, arguments[1]);
         }), DispatchMemberKind::Method},
        {24, "removeAttribute", On<IXMLDOMElement>([](IXMLDOMElement& element, std::uint16_t,
                                                       const Arguments& arguments, Variant*) {
             BStr name;
             HRESULT hr = dispatch_arguments::Text(arguments, 0, name);
             return FAILED(hr) ? hr : element.removeAttribute(name);
         }), DispatchMemberKind::Method},
        {25, "documentElement", On<IXMLDOMDocument>([](IXMLDOMDocument& document, std::uint16_t,
                                                        const Arguments&, Variant* result) {
             ComPtr<IXMLDOMElement> element;
             HRESULT hr = document.get_documentElement(element.put());
             // The element is passed to FromNode as a node. S_FALSE for a document without a root
             // passes through, and Invoke turns it into S_OK.
             if (SUCCEEDED(hr)) *result = xml_variant::FromNode(ComPtr<IXMLDOMNode>(element.get()));
             return hr;
         })},
        {26, "loadXML", On<IXMLDOMDocument>([](IXMLDOMDocument& document, std::uint16_t,
                                                const Arguments& arguments, Variant* result) {
             BStr text;
             HRESULT hr = dispatch_arguments::Text(arguments, 0, text);
             if (FAILED(hr)) return hr;
             VARIANT_BOOL loaded = VARIANT_FALSE;
             // `loaded` is written to the result even when loadXML returns a failure, so the
             // script still receives false.
             hr = document.loadXML(text, &loaded);
             *result = Variant(loaded == VARIANT_TRUE);
             return hr;
         }), DispatchMemberKind::Method},
        {27, "createElement", On<IXMLDOMDocument>([](IXMLDOMDocument& document, std::uint16_t,
                                                      const Arguments& arguments, Variant* result) {
             BStr name;
             HRESULT hr = dispatch_arguments::Text(arguments, 0, name);
             if (FAILED(hr)) return hr;
             ComPtr<IXMLDOMElement> element;
             hr = document.createElement(name, element.put());
             if (SUCCEEDED(hr)) *result = xml_variant::FromNode(ComPtr<IXMLDOMNode>(element.get()));
             return hr;
         }), DispatchMemberKind::Method},
        {28, "createTextNode", On<IXMLDOMDocument>([](IXMLDOMDocument& document, std::uint16_t,
                                                       const Arguments& arguments, Variant* result) {
             BStr data;
             HRESULT hr = dispatch_arguments::Text(arguments, 0, data);
             if (FAILED(hr)) return hr;
             ComPtr<IXMLDOMText> text;
             hr = document.createTextNode(data, text.put());
             if (SUCCEEDED(hr)) *result = xml_variant::FromNode(ComPtr<IXMLDOMNode>(text.get()));
             return hr;
         }), DispatchMemberKind::Method},
    };
    return table;
}

}  // namespace

HRESULT IdOfName(const std::string& name, DISPID* id) { return Members().idOfName(name, id); }

HRESULT Invoke(IXMLDOMNode& node, DISPID id, std::uint16_t flags, const DispatchArguments& arguments,
               Variant* result)
{
    // Lets every handler assign *result unconditionally when the caller wants no result.
    Variant ignored;
    HRESULT hr = Members().invoke(node, id, flags, arguments, result ? result : &ignored);
    // "Nothing there" (S_FALSE) is an ordinary null result to a script.
    return SUCCEEDED(hr) ? S_OK : hr;
}

}  // namespace xml_node_dispatch
