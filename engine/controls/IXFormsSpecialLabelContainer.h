#pragma once
#include "platform/com/BStr.h"
#include "platform/com/IUnknown.h"

// A parent whose label is not shown in place: it draws the caption itself
// (a button copies its label) or takes it through SetCaption.
struct IXFormsSpecialLabelContainer : IUnknown {
    static constexpr IID iid{0x99941c2b, 0xb8fd, 0x4da0, {0xac, 0xd7, 0x1e, 0xb8, 0x3f, 0xda, 0x7e, 0x40}};
    using Base = IUnknown;

    virtual HRESULT SetCaption(const BStr& caption) = 0;
    virtual HRESULT IsLabelVisible(VARIANT_BOOL* visible) = 0;

protected:
    ~IXFormsSpecialLabelContainer() = default;
};
