#pragma once
#include "engine/controls/IXFormsControl.h"

// A group of items under a caption of its own.
struct IXFormsSelectChoices : IXFormsControl {
    static constexpr IID iid{0x27b3bf18, 0x82dc, 0x4996, {0x8d, 0x74, 0xdd, 0xd2, 0xab, 0xda, 0x64, 0x37}};
    using Base = IXFormsControl;

protected:
    ~IXFormsSelectChoices() = default;
};
