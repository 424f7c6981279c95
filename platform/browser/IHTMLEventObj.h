#pragma once
#include <cstdint>

#include "platform/com/BStr.h"
#include "platform/com/IDispatch.h"
#include "platform/com/Variant.h"

struct IHTMLElement;

// The event being handled, as window.event shows it to handlers.
struct IHTMLEventObj : IDispatch {
    static constexpr IID iid{0x3b1a0131, 0x7c2e, 0x4f10, {0x9a, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x31}};
    using Base = IDispatch;

    // The name without "on": "click".
    virtual HRESULT get_type(BStr* type) = 0;
    virtual HRESULT get_srcElement(IHTMLElement** element) = 0;
    // Where the pointer or focus goes (deactivate, mouseout); may be null.
    virtual HRESULT get_toElement(IHTMLElement** element) = 0;
    virtual HRESULT get_fromElement(IHTMLElement** element) = 0;
    virtual HRESULT get_keyCode(std::int32_t* code) = 0;
    virtual HRESULT put_keyCode(std::int32_t code) = 0;
    virtual HRESULT get_shiftKey(VARIANT_BOOL* down) = 0;
    virtual HRESULT get_ctrlKey(VARIANT_BOOL* down) = 0;
    virtual HRESULT get_altKey(VARIANT_BOOL* down) = 0;
    // True stops the event at the element being handled.
    virtual HRESULT get_cancelBubble(VARIANT_BOOL* cancel) = 0;
    virtual HRESULT put_cancelBubble(VARIANT_BOOL cancel) = 0;
    // Empty until a handler sets it; false cancels the default action.
    virtual HRESULT get_returnValue(Variant* value) = 0;
    virtual HRESULT put_returnValue(const Variant& value) = 0;

protected:
    ~IHTMLEventObj() = default;
};
