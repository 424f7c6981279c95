#pragma once
#include <libxml/tree.h>

#include <memory>
#include <string>

#include "platform/com/ComObject.h"
#include "platform/xml/dom/IXMLDOMAttribute.h"

class CXMLDOMDocument;
class XmlTree;

// A namespace declaration of an element seen as an attribute ("xmlns" or
// "xmlns:p", the namespace URI as its value), the one object per
// declaration. libxml2 keeps declarations apart from attributes.
class CXMLDOMNamespaceDeclaration : public ComObject<IXMLDOMAttribute> {
public:
    // `element` carries the declaration; null for a declaration the object
    // owns on its own (a clone, or one removed from its element).
    CXMLDOMNamespaceDeclaration(xmlNsPtr declaration, xmlNodePtr element, std::shared_ptr<XmlTree> tree);
    ~CXMLDOMNamespaceDeclaration() override;

    // The element was freed by libxml2 together with the declaration.
    void forgetDeclaration();
    // The declaration was taken off its element; the object frees it.
    void takeOwnership();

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

    HRESULT get_name(BStr* name) override;
    HRESULT get_value(Variant* value) override;
    HRESULT put_value(const Variant& value) override;

    HRESULT GetIDsOfNames(const std::string& name, DISPID* id) override;
    HRESULT Invoke(DISPID id, std::uint16_t flags, const DispatchArguments& arguments,
                   Variant* result) override;

private:
    // The declaration; when it is gone, null with error information set.
    xmlNsPtr declaration();
    std::string uri() const;
    std::string qualifiedName() const;
    HRESULT setUri(const std::string& uri);

    xmlNsPtr declaration_;
    xmlNodePtr element_;
    bool owned_;
    std::shared_ptr<XmlTree> tree_;
    ComPtr<CXMLDOMDocument> document_;
};
