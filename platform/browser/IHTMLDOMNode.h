#pragma once
#include <cstdint>

#include "platform/com/BStr.h"
#include "platform/com/IDispatch.h"
#include "platform/com/Variant.h"

// A node of the page (element, text or comment) seen as a tree node.
struct IHTMLDOMNode : IDispatch {
    static constexpr IID iid{0x3b1a0104, 0x7c2e, 0x4f10, {0x9a, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04}};
    using Base = IDispatch;

    // 1 element, 3 text, 8 comment, 9 document.
    virtual HRESULT get_nodeType(std::int32_t* type) = 0;
    virtual HRESULT get_nodeName(BStr* name) = 0;
    // The text of a text or comment node; VT_NULL for elements.
    virtual HRESULT get_nodeValue(Variant* value) = 0;
    virtual HRESULT put_nodeValue(const Variant& value) = 0;
    // The element's attributes (an IHTMLAttributeCollection); null for other nodes.
    virtual HRESULT get_attributes(IDispatch** attributes) = 0;
    // A collection of the child nodes.
    virtual HRESULT get_childNodes(IDispatch** children) = 0;

    // Navigation; S_FALSE with null when there is no such node.
    virtual HRESULT get_parentNode(IHTMLDOMNode** parent) = 0;
    virtual HRESULT get_firstChild(IHTMLDOMNode** child) = 0;
    virtual HRESULT get_lastChild(IHTMLDOMNode** child) = 0;
    virtual HRESULT get_previousSibling(IHTMLDOMNode** sibling) = 0;
    virtual HRESULT get_nextSibling(IHTMLDOMNode** sibling) = 0;
    virtual HRESULT hasChildNodes(VARIANT_BOOL* has) = 0;

    // Editing. A node taken out of the tree lives while references to it do
    // and can be inserted again.
    virtual HRESULT appendChild(IHTMLDOMNode* child, IHTMLDOMNode** added) = 0;
    // A reference holding no node appends.
    virtual HRESULT insertBefore(IHTMLDOMNode* child, const Variant& reference, IHTMLDOMNode** added) = 0;
    virtual HRESULT removeChild(IHTMLDOMNode* child, IHTMLDOMNode** removed) = 0;
    // Takes the node out of the tree; with deep false its children stay in
    // its place.
    virtual HRESULT removeNode(VARIANT_BOOL deep, IHTMLDOMNode** removed) = 0;

protected:
    ~IHTMLDOMNode() = default;
};
