#pragma once
#include <libxml/tree.h>

#include <vector>

#include "platform/com/ComPtr.h"
#include "platform/xml/dom/IXMLDOMDocument.h"
#include "platform/xml/dom/IXMLDOMNodeList.h"

// The meeting point of the DOM objects and the libxml2 tree, for the parts of
// the XML layer that work on libxml2 directly (XSLT, schemas, SAX).
namespace xml_bridge {

// The one wrapper of a libxml2 node (element, attribute, text, CDATA,
// comment, processing instruction, document, fragment). Reaching the same
// node again gives the same object while any reference to it lives.
ComPtr<IXMLDOMNode> WrapNode(xmlNodePtr node);

// The attribute object that stands for a namespace declaration of `element`.
ComPtr<IXMLDOMNode> WrapNamespaceDeclaration(xmlNsPtr declaration, xmlNodePtr element);

// The object for a namespace node of an XPath result (a copy whose `next`
// is the element it is in scope on): the attribute object of the
// declaration it comes from. The predefined "xml" namespace has no
// declaration; it gets a detached declaration object of its own when
// `includePredefined`, none otherwise. Null for a namespace node that no
// declaration stands for.
ComPtr<IXMLDOMNode> WrapXPathNamespaceNode(xmlNsPtr copy, bool includePredefined);

// The libxml2 node behind a DOM object of this layer, or null when the
// object is not one of ours. A namespace-declaration attribute yields null.
xmlNodePtr NodeOf(IUnknown* object);

// A fixed list over the given nodes, in the given order.
ComPtr<IXMLDOMNodeList> MakeNodeList(std::vector<ComPtr<IXMLDOMNode>> nodes);

// A document object that takes over a libxml2 document (an XSLT result, for
// example) and frees it once the object and all its nodes are released.
ComPtr<IXMLDOMDocument> AdoptDocument(xmlDocPtr document);

// A parsed document keeps its XML declaration as a leading processing
// instruction named "xml" (so it can be read and rewritten through the DOM).
// Code that hands the tree to libxml2 or libxslt may need to skip it.
bool IsXmlDeclaration(const xmlNode* node);

}  // namespace xml_bridge
