#pragma once
#include "platform/com/BStr.h"
#include "platform/com/IDispatch.h"
#include "platform/com/Variant.h"

// One attribute of an element, as its attribute collection hands it out.
struct IHTMLDOMAttribute : IDispatch {
    static constexpr IID iid{0x3b1a0105, 0x7c2e, 0x4f10, {0x9a, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05}};
    using Base = IDispatch;

    // The name as the page wrote it, prefix included ("ev:event").
    virtual HRESULT get_nodeName(BStr* name) = 0;
    virtual HRESULT get_nodeValue(Variant* value) = 0;
    virtual HRESULT put_nodeValue(const Variant& value) = 0;
    // True when the page or a component set it.
    virtual HRESULT get_specified(VARIANT_BOOL* specified) = 0;

protected:
    ~IHTMLDOMAttribute() = default;
};
