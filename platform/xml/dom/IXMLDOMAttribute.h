/*
 * Declares the attribute interface over IXMLDOMNode; its protected destructor forbids deleting an
 * object through it.
 */
#pragma once
#include "platform/xml/dom/IXMLDOMNode.h"

struct IXMLDOMAttribute : IXMLDOMNode {
    static constexpr IID iid{0xcbded4c4, 0x0846, 0x4157, {0x88, 0x0f, 0x91, 0xfc, 0xc5, 0xaa, 0x4d, 0x96}};
    using Base = IXMLDOMNode;

    virtual HRESULT get_name(BStr* name) = 0;
    virtual HRESULT get_value(Variant* value) = 0;
    virtual HRESULT put_value(const Variant& value) = 0;

protected:
    ~IXMLDOMAttribute() = default;
};
