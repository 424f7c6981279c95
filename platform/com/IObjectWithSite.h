#pragma once
#include "platform/com/IUnknown.h"

// An object that is given the object hosting it, and later has it taken away
// (a null site).
struct IObjectWithSite : IUnknown {
    static constexpr IID iid{0x3b1a0022, 0x7c2e, 0x4f10, {0x9a, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x22}};
    using Base = IUnknown;

    virtual HRESULT SetSite(IUnknown* site) = 0;
    virtual HRESULT GetSite(const IID& iid, void** site) = 0;

protected:
    ~IObjectWithSite() = default;
};
