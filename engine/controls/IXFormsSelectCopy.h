#pragma once
#include "engine/controls/IXFormsControl.h"

struct IDispatch;

// The copy of an item: the node whose deep copy choosing the item puts
// into the selection control's node.
struct IXFormsSelectCopy : IXFormsControl {
    static constexpr IID iid{0x18b78206, 0xbe51, 0x4ddf, {0x84, 0xc4, 0x53, 0xf7, 0x8b, 0xa4, 0x9f, 0xdd}};
    using Base = IXFormsControl;

    // The bound node, or null when the copy is not bound.
    virtual HRESULT get_copyNode(IDispatch** node) = 0;

protected:
    ~IXFormsSelectCopy() = default;
};
