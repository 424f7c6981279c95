#pragma once
#include "engine/controls/IXFormsAbstractSelect.h"

// The select1 control: one item's value (or copy) is the control's value.
struct IXFormsSelectOne : IXFormsAbstractSelect {
    static constexpr IID iid{0xa076f8ad, 0x56a7, 0x45f0, {0x93, 0xf8, 0x0b, 0x14, 0x2b, 0xca, 0x8e, 0xe1}};
    using Base = IXFormsAbstractSelect;

    virtual HRESULT selectItem(IXFormsSelectItem* item) = 0;

protected:
    ~IXFormsSelectOne() = default;
};
