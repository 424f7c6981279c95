#pragma once
#include "platform/com/IUnknown.h"

// Makes objects of one class. The outer unknown is accepted and ignored: no
// class of the product aggregates.
struct IClassFactory : IUnknown {
    static constexpr IID iid{0x3b1a0004, 0x7c2e, 0x4f10, {0x9a, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04}};
    using Base = IUnknown;

    virtual HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** object) = 0;
    virtual HRESULT LockServer(bool lock) = 0;

protected:
    ~IClassFactory() = default;
};
