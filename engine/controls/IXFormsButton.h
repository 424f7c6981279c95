#pragma once
#include "engine/controls/IXFormsControl.h"

// A control drawn as a button that the user activates (trigger, submit,
// upload).
struct IXFormsButton : IXFormsControl {
    static constexpr IID iid{0xfe29528d, 0x1274, 0x4514, {0x83, 0x21, 0x68, 0x4c, 0x7d, 0xb5, 0x37, 0x86}};
    using Base = IXFormsControl;

protected:
    ~IXFormsButton() = default;
};
