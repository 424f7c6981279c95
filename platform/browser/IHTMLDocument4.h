#pragma once
#include "platform/com/IDispatch.h"
#include "platform/com/Variant.h"

struct IHTMLEventObj;

// Event objects made by the page for fireEvent.
struct IHTMLDocument4 : IDispatch {
    static constexpr IID iid{0x3b1a0113, 0x7c2e, 0x4f10, {0x9a, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x13}};
    using Base = IDispatch;

    // A new event object; when model holds an event object its properties
    // are copied.
    virtual HRESULT createEventObject(const Variant* model, IHTMLEventObj** event) = 0;
    virtual HRESULT focus() = 0;

protected:
    ~IHTMLDocument4() = default;
};
