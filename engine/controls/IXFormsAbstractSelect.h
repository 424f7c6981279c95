#pragma once
#include "engine/controls/IXFormsControl.h"

struct IXFormsSelectItem;

// What select1 and select share: whether an item is part of the value, the
// signal that the item list is complete, and whether values outside the
// items are allowed.
struct IXFormsAbstractSelect : IXFormsControl {
    static constexpr IID iid{0x95e659db, 0x7810, 0x43bc, {0x86, 0xc9, 0xf6, 0xc2, 0x14, 0x62, 0xe0, 0x15}};
    using Base = IXFormsControl;

    virtual HRESULT isSelected(IXFormsSelectItem* item, VARIANT_BOOL* selected) = 0;
    // The renderer redraws the complete list; E_FAIL while the control's
    // render value element is not complete.
    virtual HRESULT itemsDone() = 0;
    // False only when the "selection" attribute reads exactly "open".
    virtual HRESULT get_restricted(VARIANT_BOOL* restricted) = 0;

protected:
    ~IXFormsAbstractSelect() = default;
};
