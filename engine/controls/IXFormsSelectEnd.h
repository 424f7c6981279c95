#pragma once
#include "engine/framework/IXFormsElement.h"

// The marker an itemset places after itself once all its generated items
// have filled themselves: it tells its selection control that the item
// list is complete.
struct IXFormsSelectEnd : IXFormsElement {
    static constexpr IID iid{0x301c851f, 0xd433, 0x49c8, {0xb5, 0x7d, 0x19, 0xe9, 0xd4, 0xab, 0x7b, 0x0d}};
    using Base = IXFormsElement;

protected:
    ~IXFormsSelectEnd() = default;
};
