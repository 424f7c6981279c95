#pragma once
#include "platform/com/BStr.h"
#include "platform/com/IClassFactory.h"

// The process's download session. A component registers a MIME filter for
// a content type: every download of that type then passes through one
// filter object that the factory makes (asked for IInternetProtocol).
struct IInternetSession : IUnknown {
    static constexpr IID iid{0x3b1a0304, 0x7c2e, 0x4f10, {0x9a, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04}};
    using Base = IUnknown;

    // The latest registration for a type wins; the session keeps a
    // reference to the factory until it is unregistered.
    virtual HRESULT RegisterMimeFilter(IClassFactory* factory, const CLSID& clsid, const BStr& mimeType) = 0;
    // S_FALSE when that factory was not registered for that type.
    virtual HRESULT UnregisterMimeFilter(IClassFactory* factory, const BStr& mimeType) = 0;

protected:
    ~IInternetSession() = default;
};
