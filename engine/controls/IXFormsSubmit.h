#pragma once
#include "engine/controls/IXFormsButton.h"

// The submit control: activating it starts its submission.
struct IXFormsSubmit : IXFormsButton {
    static constexpr IID iid{0x8943fc03, 0xdb81, 0x4ec9, {0xb5, 0x85, 0x2f, 0xd8, 0xd7, 0x75, 0xdd, 0xe5}};
    using Base = IXFormsButton;

protected:
    ~IXFormsSubmit() = default;
};
