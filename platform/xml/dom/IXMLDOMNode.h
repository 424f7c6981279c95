#pragma once
#include "platform/com/BStr.h"
#include "platform/com/IDispatch.h"
#include "platform/com/Variant.h"

struct IXMLDOMNodeList;
struct IXMLDOMNamedNodeMap;
struct IXMLDOMDocument;

enum DOMNodeType : long {
    NODE_INVALID = 0,
    NODE_ELEMENT = 1,
    NODE_ATTRIBUTE = 2,
    NODE_TEXT = 3,
    NODE_CDATA_SECTION = 4,
    NODE_ENTITY_REFERENCE = 5,
    NODE_ENTITY = 6,
    NODE_PROCESSING_INSTRUCTION = 7,
    NODE_COMMENT = 8,
    NODE_DOCUMENT = 9,
    NODE_DOCUMENT_TYPE = 10,
    NODE_DOCUMENT_FRAGMENT = 11,
    NODE_NOTATION = 12,
};

// A node of an XML document. The same underlying node is always reached
// through the same object, so node identity is object identity.
struct IXMLDOMNode : IDispatch {
    static constexpr IID iid{0x102e9970, 0xae4c, 0x4292, {0xb3, 0x77, 0x7b, 0x80, 0x8e, 0x27, 0x29, 0x7d}};
    using Base = IDispatch;

    virtual HRESULT get_nodeType(DOMNodeType* type) = 0;
    virtual HRESULT get_nodeName(BStr* name) = 0;
    // A string for attributes, text, CDATA, comments and processing
    // instructions; VT_NULL for elements and documents.
    virtual HRESULT get_nodeValue(Variant* value) = 0;
    virtual HRESULT put_nodeValue(const Variant& value) = 0;
    // The concatenated text of the node and its descendants.
    virtual HRESULT get_text(BStr* text) = 0;
    virtual HRESULT put_text(const BStr& text) = 0;
    // The node's XML serialisation, attribute order and namespace
    // declarations kept.
    virtual HRESULT get_xml(BStr* xml) = 0;
    virtual HRESULT get_baseName(BStr* name) = 0;
    virtual HRESULT get_prefix(BStr* prefix) = 0;
    virtual HRESULT get_namespaceURI(BStr* uri) = 0;

    // Navigation; S_FALSE with a null node when there is none.
    virtual HRESULT get_parentNode(IXMLDOMNode** parent) = 0;
    virtual HRESULT get_firstChild(IXMLDOMNode** child) = 0;
    virtual HRESULT get_lastChild(IXMLDOMNode** child) = 0;
    virtual HRESULT get_previousSibling(IXMLDOMNode** sibling) = 0;
    virtual HRESULT get_nextSibling(IXMLDOMNode** sibling) = 0;
    // Children only; attributes are not children.
    virtual HRESULT get_childNodes(IXMLDOMNodeList** children) = 0;
    // Attributes in document order, namespace declarations among them; null
    // for nodes other than elements.
    virtual HRESULT get_attributes(IXMLDOMNamedNodeMap** attributes) = 0;
    virtual HRESULT get_ownerDocument(IXMLDOMDocument** document) = 0;
    virtual HRESULT hasChildNodes(VARIANT_BOOL* has) = 0;

    // Editing. A document fragment's children move in; insertBefore with an
    // empty reference appends.
    virtual HRESULT cloneNode(VARIANT_BOOL deep, IXMLDOMNode** clone) = 0;
    virtual HRESULT appendChild(IXMLDOMNode* child, IXMLDOMNode** added) = 0;
    virtual HRESULT insertBefore(IXMLDOMNode* child, const Variant& reference, IXMLDOMNode** added) = 0;
    virtual HRESULT removeChild(IXMLDOMNode* child, IXMLDOMNode** removed) = 0;
    virtual HRESULT replaceChild(IXMLDOMNode* child, IXMLDOMNode* old, IXMLDOMNode** replaced) = 0;

    // XPath 1.0 selection with this node as context; prefixes come from the
    // document's "SelectionNamespaces" property. An expression that does not
    // compile fails with error information.
    virtual HRESULT selectNodes(const BStr& expression, IXMLDOMNodeList** nodes) = 0;
    virtual HRESULT selectSingleNode(const BStr& expression, IXMLDOMNode** node) = 0;

protected:
    ~IXMLDOMNode() = default;
};
