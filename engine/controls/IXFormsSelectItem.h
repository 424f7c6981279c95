#pragma once
#include <cstdint>

#include "engine/framework/IXFormsEvaluationContext.h"

struct IHTMLElement;

// An item of a selection control: its context (given by the itemset that
// generated it, else its parent's) and whether it is shown as chosen.
struct IXFormsSelectItem : IXFormsEvaluationContext {
    static constexpr IID iid{0xcd1eb885, 0x76e3, 0x4776, {0x9e, 0x11, 0x27, 0x56, 0x8d, 0x85, 0xc0, 0x65}};
    using Base = IXFormsEvaluationContext;

    // Gives the item its own context node, position and size, and clears
    // its selected flag.
    virtual HRESULT SetContext(IUnknown* contextNode, std::uint32_t position, std::uint32_t size) = 0;
    // Setting a different flag raises "xforms-select" or "xforms-deselect"
    // at the item.
    virtual HRESULT put_selected(VARIANT_BOOL selected) = 0;
    virtual HRESULT get_selected(VARIANT_BOOL* selected) = 0;
    // The item's HTML element, whose children hold its value and copy.
    virtual HRESULT get_element(IHTMLElement** element) = 0;

protected:
    ~IXFormsSelectItem() = default;
};
