#pragma once
#include "engine/controls/IXFormsControl.h"

// The textarea control: a value of several lines.
struct IXFormsTextArea : IXFormsControl {
    static constexpr IID iid{0xa9006697, 0xe796, 0x4844, {0x98, 0x37, 0x31, 0xe7, 0xaf, 0x2c, 0x93, 0x13}};
    using Base = IXFormsControl;

protected:
    ~IXFormsTextArea() = default;
};
