#pragma once
#include "platform/com/BStr.h"
#include "platform/com/IDispatch.h"

// Handlers attached to the window.
struct IHTMLWindow3 : IDispatch {
    static constexpr IID iid{0x3b1a0122, 0x7c2e, 0x4f10, {0x9a, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x22}};
    using Base = IDispatch;

    virtual HRESULT attachEvent(const BStr& event, IDispatch* handler, VARIANT_BOOL* attached) = 0;
    virtual HRESULT detachEvent(const BStr& event, IDispatch* handler) = 0;

protected:
    ~IHTMLWindow3() = default;
};
