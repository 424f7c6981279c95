#pragma once
#include "platform/xml/dom/IXMLDOMNode.h"

// An ordered list of nodes; items are counted from 0.
struct IXMLDOMNodeList : IDispatch {
    static constexpr IID iid{0x430c8d00, 0xab3a, 0x4081, {0xac, 0x10, 0x1e, 0xd5, 0x74, 0x4e, 0x08, 0xf9}};
    using Base = IDispatch;

    virtual HRESULT get_length(long* length) = 0;
    // S_FALSE with a null node past the end.
    virtual HRESULT get_item(long index, IXMLDOMNode** node) = 0;
    virtual HRESULT nextNode(IXMLDOMNode** node) = 0;
    virtual HRESULT reset() = 0;

protected:
    ~IXMLDOMNodeList() = default;
};
