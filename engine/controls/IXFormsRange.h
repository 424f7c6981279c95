#pragma once
#include "engine/controls/IXFormsControl.h"

// The range control: drawn as a text field.
struct IXFormsRange : IXFormsControl {
    static constexpr IID iid{0xc77c17ae, 0xab15, 0x4b50, {0x96, 0x8d, 0xd2, 0x81, 0x16, 0x57, 0x77, 0x2e}};
    using Base = IXFormsControl;

protected:
    ~IXFormsRange() = default;
};
