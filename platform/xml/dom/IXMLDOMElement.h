#pragma once
#include "platform/xml/dom/IXMLDOMAttribute.h"
#include "platform/xml/dom/IXMLDOMNodeList.h"

struct IXMLDOMElement : IXMLDOMNode {
    static constexpr IID iid{0x8e209f06, 0x95b5, 0x4f2e, {0x94, 0x66, 0xee, 0x69, 0x42, 0x08, 0x6c, 0xa8}};
    using Base = IXMLDOMNode;

    virtual HRESULT get_tagName(BStr* name) = 0;
    // By qualified name; "xmlns" and "xmlns:p" name namespace declarations.
    // S_FALSE with VT_NULL when there is no such attribute.
    virtual HRESULT getAttribute(const BStr& name, Variant* value) = 0;
    virtual HRESULT setAttribute(const BStr& name, const Variant& value) = 0;
    virtual HRESULT removeAttribute(const BStr& name) = 0;
    virtual HRESULT getAttributeNode(const BStr& name, IXMLDOMAttribute** attribute) = 0;
    virtual HRESULT setAttributeNode(IXMLDOMAttribute* attribute, IXMLDOMAttribute** replaced) = 0;
    virtual HRESULT removeAttributeNode(IXMLDOMAttribute* attribute, IXMLDOMAttribute** removed) = 0;
    // Descendants by qualified name ("*" for all), in document order.
    virtual HRESULT getElementsByTagName(const BStr& name, IXMLDOMNodeList** elements) = 0;

protected:
    ~IXMLDOMElement() = default;
};
