#pragma once
#include "platform/com/Guid.h"
#include "platform/com/IUnknown.h"

// Services an object's host offers beyond the object itself: the browser
// object of a window, asked for by its service id and an interface.
struct IServiceProvider : IUnknown {
    static constexpr IID iid{0x3b1a0023, 0x7c2e, 0x4f10, {0x9a, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x23}};
    using Base = IUnknown;

    virtual HRESULT QueryService(const Guid& service, const IID& iid, void** object) = 0;

protected:
    ~IServiceProvider() = default;
};
