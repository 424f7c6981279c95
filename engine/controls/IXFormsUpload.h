#pragma once
#include "engine/controls/IXFormsButton.h"

// The upload control: activating it reads a file the user chooses into the
// bound node.
struct IXFormsUpload : IXFormsButton {
    static constexpr IID iid{0xd564818b, 0xad49, 0x4d47, {0x88, 0x93, 0x11, 0x50, 0x31, 0x88, 0x0b, 0x6c}};
    using Base = IXFormsButton;

protected:
    ~IXFormsUpload() = default;
};
