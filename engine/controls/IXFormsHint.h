#pragma once
#include "engine/controls/IXFormsControl.h"

// The hint element: its text becomes the tooltip of its control.
struct IXFormsHint : IXFormsControl {
    static constexpr IID iid{0x45605089, 0xf8b0, 0x4082, {0x89, 0xbb, 0x8a, 0xf9, 0xd0, 0xbe, 0xb1, 0x32}};
    using Base = IXFormsControl;

protected:
    ~IXFormsHint() = default;
};
