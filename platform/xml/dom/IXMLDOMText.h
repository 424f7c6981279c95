#pragma once
#include "platform/xml/dom/IXMLDOMNode.h"

// Text and CDATA sections both answer for it.
struct IXMLDOMText : IXMLDOMNode {
    static constexpr IID iid{0x11a357c2, 0xc5ad, 0x4c08, {0x92, 0x28, 0x41, 0xd1, 0x54, 0x4f, 0x2d, 0x0d}};
    using Base = IXMLDOMNode;

    virtual HRESULT get_data(BStr* data) = 0;
    virtual HRESULT put_data(const BStr& data) = 0;

protected:
    ~IXMLDOMText() = default;
};
