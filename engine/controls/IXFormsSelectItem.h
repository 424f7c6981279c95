#pragma once
#include "engine/controls/IXFormsGeneratedItem.h"

// An item of a selection control: its context (given by the itemset that
// generated it, else its parent's) and whether it is shown as chosen. Its
// SetContext gives the item a context of its own and clears its selected
// flag; its element's children hold its label, value and copy.
struct IXFormsSelectItem : IXFormsGeneratedItem {
    static constexpr IID iid{0xcd1eb885, 0x76e3, 0x4776, {0x9e, 0x11, 0x27, 0x56, 0x8d, 0x85, 0xc0, 0x65}};
    using Base = IXFormsGeneratedItem;

    // Setting a different flag raises "xforms-select" or "xforms-deselect"
    // at the item.
    virtual HRESULT put_selected(VARIANT_BOOL selected) = 0;
    virtual HRESULT get_selected(VARIANT_BOOL* selected) = 0;

protected:
    ~IXFormsSelectItem() = default;
};
