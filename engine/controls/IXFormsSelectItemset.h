#pragma once
#include "engine/controls/IXFormsRepeat.h"

// The itemset element: it generates one item of its selection control per
// node of its node-set.
struct IXFormsSelectItemset : IXFormsAbstractRepeater {
    static constexpr IID iid{0xeabb2a6f, 0xe1d9, 0x472b, {0x94, 0xed, 0xe7, 0xf8, 0x3f, 0xb7, 0xe6, 0x03}};
    using Base = IXFormsAbstractRepeater;

protected:
    ~IXFormsSelectItemset() = default;
};
