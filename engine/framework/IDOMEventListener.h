#pragma once
#include "platform/com/IUnknown.h"

struct IDOMEventObject;

// Called for every event that reaches the node and phase a listener was
// registered for. Its result is ignored: a failing listener stops nothing.
struct IDOMEventListener : IUnknown {
    static constexpr IID iid{0x1d9d548e, 0xae1e, 0x4d1b, {0xb8, 0x36, 0x55, 0x67, 0xf1, 0x7b, 0xa5, 0x60}};
    using Base = IUnknown;

    virtual HRESULT handleEvent(IDOMEventObject* event) = 0;

protected:
    ~IDOMEventListener() = default;
};
