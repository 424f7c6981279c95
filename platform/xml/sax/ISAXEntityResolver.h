#pragma once
#include "platform/com/IUnknown.h"

// A supplier of external entities. The SAX reader accepts and keeps one, but
// never asks it: nothing external is loaded.
struct ISAXEntityResolver : IUnknown {
    static constexpr IID iid{0x3b1a0405, 0x7c2e, 0x4f10, {0x9a, 0x04, 0, 0, 0, 0, 0, 0x05}};
    using Base = IUnknown;

protected:
    ~ISAXEntityResolver() = default;
};
