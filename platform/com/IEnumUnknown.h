#pragma once
#include "platform/com/IUnknown.h"

// Walks a collection of objects: Next hands out up to `count` references and
// answers S_FALSE when fewer were left.
struct IEnumUnknown : IUnknown {
    static constexpr IID iid{0x3b1a0003, 0x7c2e, 0x4f10, {0x9a, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03}};
    using Base = IUnknown;

    virtual HRESULT Next(ULONG count, IUnknown** objects, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumUnknown** copy) = 0;

protected:
    ~IEnumUnknown() = default;
};
