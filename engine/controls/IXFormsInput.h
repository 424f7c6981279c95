#pragma once
#include "engine/controls/IXFormsControl.h"

// The input control: one value typed as text.
struct IXFormsInput : IXFormsControl {
    static constexpr IID iid{0xf69624c2, 0x8303, 0x43ff, {0xa3, 0x59, 0xc8, 0x4b, 0xdb, 0x0d, 0x4e, 0xe2}};
    using Base = IXFormsControl;

protected:
    ~IXFormsInput() = default;
};
