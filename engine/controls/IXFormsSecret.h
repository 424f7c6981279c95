#pragma once
#include "engine/controls/IXFormsControl.h"

// The secret control: a value typed without being shown.
struct IXFormsSecret : IXFormsControl {
    static constexpr IID iid{0x19311042, 0x5cd9, 0x4920, {0x89, 0x3e, 0xca, 0x84, 0x70, 0x48, 0x4c, 0x1c}};
    using Base = IXFormsControl;

protected:
    ~IXFormsSecret() = default;
};
