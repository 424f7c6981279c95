#pragma once
#include "engine/controls/IXFormsControl.h"

// The help element: carried along, not shown.
struct IXFormsHelp : IXFormsControl {
    static constexpr IID iid{0x9d98ae07, 0x04d9, 0x401a, {0x94, 0x4d, 0x80, 0xc3, 0x71, 0x5c, 0x19, 0xf9}};
    using Base = IXFormsControl;

protected:
    ~IXFormsHelp() = default;
};
