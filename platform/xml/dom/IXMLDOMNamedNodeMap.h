/*
 * Declares the interface to an element's attributes: reading by index, by name or by base name and
 * namespace URI, and adding or removing them by name.
 */
#pragma once
#include "platform/xml/dom/IXMLDOMNode.h"

// The attributes of an element, namespace declarations included, in
// document order.
struct IXMLDOMNamedNodeMap : IDispatch {
    static constexpr IID iid{0x6be54538, 0xe8d4, 0x49ea, {0xb4, 0x50, 0x1d, 0xfb, 0x70, 0x33, 0x2f, 0xf0}};
    using Base = IDispatch;

    virtual HRESULT get_length(long* length) = 0;
    virtual HRESULT get_item(long index, IXMLDOMNode** node) = 0;
    virtual HRESULT getNamedItem(const BStr& name, IXMLDOMNode** node) = 0;
    virtual HRESULT getQualifiedItem(const BStr& baseName, const BStr& namespaceURI, IXMLDOMNode** node) = 0;
    virtual HRESULT setNamedItem(IXMLDOMNode* attribute, IXMLDOMNode** added) = 0;
    virtual HRESULT removeNamedItem(const BStr& name, IXMLDOMNode** removed) = 0;

protected:
    // Protected and non-virtual, so an object cannot be deleted through a pointer to this
    // interface.
    ~IXMLDOMNamedNodeMap() = default;
};
