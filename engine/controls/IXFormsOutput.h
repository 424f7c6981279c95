#pragma once
#include "engine/controls/IXFormsControl.h"

// The output control: a bound value, or the value of its "value"
// expression, shown as text.
struct IXFormsOutput : IXFormsControl {
    static constexpr IID iid{0x7e8b74ec, 0x89f2, 0x4aaf, {0xb6, 0xd8, 0x08, 0x72, 0xa5, 0x4a, 0xf4, 0x70}};
    using Base = IXFormsControl;

protected:
    ~IXFormsOutput() = default;
};
