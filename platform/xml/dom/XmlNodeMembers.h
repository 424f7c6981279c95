#pragma once
#include <libxml/tree.h>

#include "platform/xml/dom/IXMLDOMDocument.h"

class CXMLDOMDocument;

// The IXMLDOMNode members, shared by the document object and the node
// objects: both stand for one libxml2 node. `Derived` supplies
//   xmlNodePtr liveNode()              the node, null once libxml2 freed it
//   IXMLDOMNode* asNode()              the object as a node
//   CXMLDOMDocument& documentObject()  the document the node belongs to
template <class Derived, class Base>
class XmlNodeMembers : public Base {
public:
    HRESULT get_nodeType(DOMNodeType* type) override;
    HRESULT get_nodeName(BStr* name) override;
    HRESULT get_nodeValue(Variant* value) override;
    HRESULT put_nodeValue(const Variant& value) override;
    HRESULT get_text(BStr* text) override;
    HRESULT put_text(const BStr& text) override;
    HRESULT get_xml(BStr* xml) override;
    HRESULT get_baseName(BStr* name) override;
    HRESULT get_prefix(BStr* prefix) override;
    HRESULT get_namespaceURI(BStr* uri) override;

    HRESULT get_parentNode(IXMLDOMNode** parent) override;
    HRESULT get_firstChild(IXMLDOMNode** child) override;
    HRESULT get_lastChild(IXMLDOMNode** child) override;
    HRESULT get_previousSibling(IXMLDOMNode** sibling) override;
    HRESULT get_nextSibling(IXMLDOMNode** sibling) override;
    HRESULT get_childNodes(IXMLDOMNodeList** children) override;
    HRESULT get_attributes(IXMLDOMNamedNodeMap** attributes) override;
    HRESULT get_ownerDocument(IXMLDOMDocument** document) override;
    HRESULT hasChildNodes(VARIANT_BOOL* has) override;

    HRESULT cloneNode(VARIANT_BOOL deep, IXMLDOMNode** clone) override;
    HRESULT appendChild(IXMLDOMNode* child, IXMLDOMNode** added) override;
    HRESULT insertBefore(IXMLDOMNode* child, const Variant& reference, IXMLDOMNode** added) override;
    HRESULT removeChild(IXMLDOMNode* child, IXMLDOMNode** removed) override;
    HRESULT replaceChild(IXMLDOMNode* child, IXMLDOMNode* old, IXMLDOMNode** replaced) override;

    HRESULT selectNodes(const BStr& expression, IXMLDOMNodeList** nodes) override;
    HRESULT selectSingleNode(const BStr& expression, IXMLDOMNode** node) override;

    HRESULT GetIDsOfNames(const std::string& name, DISPID* id) override;
    HRESULT Invoke(DISPID id, std::uint16_t flags, const DispatchArguments& arguments,
                   Variant* result) override;

protected:
    // The node; when it is gone, null with error information set.
    xmlNodePtr node();

private:
    Derived& derived() { return static_cast<Derived&>(*this); }
    HRESULT returnRelative(xmlNodePtr relative, IXMLDOMNode** out);
};
