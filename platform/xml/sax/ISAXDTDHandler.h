#pragma once
#include "platform/com/IUnknown.h"

// A receiver of DTD declarations. The SAX reader accepts and keeps one, but
// reports no declarations to it.
struct ISAXDTDHandler : IUnknown {
    static constexpr IID iid{0x3b1a0404, 0x7c2e, 0x4f10, {0x9a, 0x04, 0, 0, 0, 0, 0, 0x04}};
    using Base = IUnknown;

protected:
    ~ISAXDTDHandler() = default;
};
