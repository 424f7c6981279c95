#pragma once
#include "engine/controls/IXFormsAbstractSelect.h"

class Variant;

// The select control: the values (or copies) of a set of items make the
// control's value.
struct IXFormsSelectMany : IXFormsAbstractSelect {
    static constexpr IID iid{0xceb57462, 0x93f3, 0x475c, {0xba, 0xbc, 0x5f, 0x3c, 0xaa, 0x60, 0x13, 0xa0}};
    using Base = IXFormsAbstractSelect;

    // items: an array of variants, each an item's element (VT_DISPATCH);
    // other elements are passed over.
    virtual HRESULT selectItems(const Variant& items) = 0;

protected:
    ~IXFormsSelectMany() = default;
};
