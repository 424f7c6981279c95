#pragma once
#include <cstdint>

#include "engine/framework/IXFormsEvaluationContext.h"

struct IHTMLElement;
struct IXMLDOMNode;

// An item that a repeater (repeat, itemset) generates, one per node of its
// node-set: the render pass gives it its node, its position (from 0) and the
// node-set's size, and the elements inside it evaluate relative to that
// node. At document ready it fills itself with its repeater's prototype.
struct IXFormsGeneratedItem : IXFormsEvaluationContext {
    static constexpr IID iid{0xc348a645, 0x737c, 0x483d, {0x8a, 0x87, 0xb1, 0x2e, 0x4b, 0x99, 0x11, 0xa7}};
    using Base = IXFormsEvaluationContext;

    // S_OK when the elements inside the item must bind again; S_FALSE
    // otherwise.
    virtual HRESULT SetContext(IXMLDOMNode* node, std::uint32_t position, std::uint32_t size) = 0;
    // The item's HTML element.
    virtual HRESULT GetItemElement(IHTMLElement** element) = 0;
    // Whether the item has filled itself from its repeater's prototype (and
    // reported so); an item taken out before that never reports.
    virtual HRESULT IsFilled(VARIANT_BOOL* filled) = 0;

protected:
    ~IXFormsGeneratedItem() = default;
};
