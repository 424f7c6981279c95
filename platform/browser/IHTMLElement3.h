#pragma once
#include "platform/com/BStr.h"
#include "platform/com/IDispatch.h"
#include "platform/com/Variant.h"

// Raising events on an element, and its disabled state.
struct IHTMLElement3 : IDispatch {
    static constexpr IID iid{0x3b1a0103, 0x7c2e, 0x4f10, {0x9a, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03}};
    using Base = IDispatch;

    // event: "on" + name. eventObject, when it holds one, is an event object
    // from createEventObject whose preset properties (cancelBubble, keyCode…)
    // are kept. Runs the handlers of the element and, unless cancelBubble is
    // set, of its ancestors, the document and the window. notCancelled is
    // false when a handler set returnValue to false.
    virtual HRESULT fireEvent(const BStr& event, const Variant* eventObject, VARIANT_BOOL* notCancelled) = 0;
    virtual HRESULT get_disabled(VARIANT_BOOL* disabled) = 0;
    virtual HRESULT put_disabled(VARIANT_BOOL disabled) = 0;
    // Makes the element the active one without raising focus events.
    virtual HRESULT setActive() = 0;

protected:
    ~IHTMLElement3() = default;
};
