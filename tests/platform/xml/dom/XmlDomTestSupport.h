/*
 * Helpers shared by the DOM tests. Each one wraps a COM call in a gtest expectation and turns BStr
 * results into std::string. A failing call is reported where it happens, while the test still gets
 * a value back, possibly null. Parse builds on NewDocument. The selection helpers SelectOne and
 * Count add the expression and the pending error information to their failure messages.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "platform/com/ClassTable.h"
#include "platform/com/ErrorInfo.h"
#include "platform/xml/dom/IXMLDOMDocument.h"
#include "platform/xml/dom/IXMLDOMNamedNodeMap.h"

// Small readers that keep the DOM tests about behaviour rather than plumbing.
namespace dom_test {

inline ComPtr<IXMLDOMDocument> NewDocument()
{
    ComPtr<IXMLDOMDocument> document;
    EXPECT_EQ(CreateInstance("Msxml2.DOMDocument.4.0", document), S_OK);
    return document;
}

inline ComPtr<IXMLDOMDocument> Parse(const std::string& xml)
{
    ComPtr<IXMLDOMDocument> document = NewDocument();
    VARIANT_BOOL loaded = VARIANT_FALSE;
    EXPECT_EQ(document->loadXML(BStr(xml), &loaded), S_OK) << error_info::Peek();
    EXPECT_EQ(loaded, VARIANT_TRUE);
    return document;
}

// Templated so one reader serves documents, elements, attributes and plain nodes alike, as long as
// the interface has get_xml.
template <class Node>
std::string Xml(const ComPtr<Node>& node)
{
    BStr xml;
    EXPECT_EQ(node->get_xml(&xml), S_OK);
    return xml.str();
}

template <class Node>
std::string Text(const ComPtr<Node>& node)
{
    BStr text;
    EXPECT_EQ(node->get_text(&text), S_OK);
    return text.str();
}

template <class Node>
std::string Name(const ComPtr<Node>& node)
{
    BStr name;
    EXPECT_EQ(node->get_nodeName(&name), S_OK);
    return name.str();
}

template <class Node>
ComPtr<IXMLDOMNode> SelectOne(const ComPtr<Node>& context, const std::string& expression)
{
    ComPtr<IXMLDOMNode> found;
    EXPECT_EQ(context->selectSingleNode(BStr(expression), found.put()), S_OK)
        << expression << ": " << error_info::Peek();
    return found;
}

template <class Node>
long Count(const ComPtr<Node>& context, const std::string& expression)
{
    ComPtr<IXMLDOMNodeList> nodes;
    EXPECT_EQ(context->selectNodes(BStr(expression), nodes.put()), S_OK)
        << expression << ": " << error_info::Peek();
    // Stays -1 when selectNodes returned no list, so a failed selection is never mistaken for an
    // empty one.
    long length = -1;
    if (nodes) nodes->get_length(&length);
    return length;
}

inline ComPtr<IXMLDOMElement> Root(const ComPtr<IXMLDOMDocument>& document)
{
    ComPtr<IXMLDOMElement> root;
    EXPECT_EQ(document->get_documentElement(root.put()), S_OK);
    return root;
}

// Gives a null pointer both for a null object and for one that does not answer to IXMLDOMNode.
inline ComPtr<IXMLDOMNode> AsNode(IUnknown* object)
{
    ComPtr<IXMLDOMNode> node;
    if (object) object->QueryInterface(IXMLDOMNode::iid, node.putVoid());
    return node;
}

// Wraps the node as an IDispatch variant, the form that insertBefore takes for its reference
// argument.
inline Variant NodeVariant(const ComPtr<IXMLDOMNode>& node)
{
    return Variant(ComPtr<IDispatch>(node.get()));
}

}  // namespace dom_test
