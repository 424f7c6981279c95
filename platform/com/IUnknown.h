#pragma once
#include <cstdint>

#include "platform/com/Guid.h"
#include "platform/com/HResult.h"

using ULONG = std::uint32_t;

// The root of every interface: reference counting and interface query.
// Identity: two pointers denote the same object exactly when their answers to
// QueryInterface(IUnknown::iid) are the same pointer.
struct IUnknown {
    static constexpr IID iid{0x3b1a0001, 0x7c2e, 0x4f10, {0x9a, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}};

    virtual HRESULT QueryInterface(const IID& iid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};
