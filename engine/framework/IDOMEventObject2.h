#pragma once
#include <cstdint>

#include "platform/com/IDispatch.h"

struct IDOMEventContextInfo;

// The event object as the dispatcher sets it up; not reachable from script.
struct IDOMEventObject2 : IUnknown {
    static constexpr IID iid{0xb0c59230, 0x7c57, 0x4aa8, {0xa1, 0xf6, 0x9d, 0xd5, 0x50, 0xfa, 0x53, 0x54}};
    using Base = IUnknown;

    virtual HRESULT put_target(IDispatch* target) = 0;
    virtual HRESULT put_currentTarget(IDispatch* target) = 0;
    virtual HRESULT put_eventPhase(std::uint32_t phase) = 0;
    virtual HRESULT get_stopped(VARIANT_BOOL* stopped) = 0;
    // True while the default action is still allowed.
    virtual HRESULT get_prevented(VARIANT_BOOL* allowed) = 0;
    virtual HRESULT put_info(IDOMEventContextInfo* info) = 0;

protected:
    ~IDOMEventObject2() = default;
};
