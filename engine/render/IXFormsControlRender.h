#pragma once
#include <cstdint>

#include "platform/browser/IElementBehavior.h"

// A renderer: the behaviour on a control's render value element that draws
// the control's widget, shows its value and state when the control asks and
// carries the user's input back to the control.
struct IXFormsControlRender : IElementBehavior {
    static constexpr IID iid{0x2cb5e7a1, 0xcaac, 0x4c99, {0x95, 0xa0, 0x34, 0xb1, 0x51, 0xf9, 0x11, 0x38}};
    using Base = IElementBehavior;

    // Builds the widget and shows the first value.
    virtual HRESULT FireInit() = 0;
    // Shows the control's current value and state.
    virtual HRESULT FireRefresh() = 0;
    // Moves the input focus into the widget.
    virtual HRESULT FireFocus() = 0;
    // Ends the widget's event subscription and lets go of widget and site.
    virtual HRESULT FireDetach() = 0;
    // The number attaching the behaviour returned, kept for its removal.
    virtual HRESULT put_cookie(std::int32_t cookie) = 0;
    virtual HRESULT get_cookie(std::int32_t* cookie) = 0;

protected:
    ~IXFormsControlRender() = default;
};
