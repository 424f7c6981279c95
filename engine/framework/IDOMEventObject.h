#pragma once
#include <cstdint>

#include "platform/com/BStr.h"
#include "platform/com/IDispatch.h"

struct IDOMEventContextInfo;

// The phases of a dispatch, as eventPhase reports them.
enum DOMEventPhase : std::uint32_t {
    DOM_EVENT_CAPTURING = 1,
    DOM_EVENT_AT_TARGET = 2,
    DOM_EVENT_BUBBLING = 3,
};

// An event of the engine's event model, as listeners and page script see it.
struct IDOMEventObject : IDispatch {
    static constexpr IID iid{0xdcf52441, 0x1198, 0x43c8, {0xb1, 0xd9, 0xf1, 0x90, 0x31, 0x50, 0x48, 0x46}};
    using Base = IDispatch;

    // Null until initEvent.
    virtual HRESULT get_type(BStr* type) = 0;
    virtual HRESULT get_target(IDispatch** target) = 0;
    virtual HRESULT get_currentTarget(IDispatch** target) = 0;
    virtual HRESULT get_eventPhase(std::uint32_t* phase) = 0;
    virtual HRESULT get_bubbles(VARIANT_BOOL* bubbles) = 0;
    virtual HRESULT get_cancelable(VARIANT_BOOL* cancelable) = 0;
    virtual HRESULT get_timeStamp(std::uint32_t* timeStamp) = 0;
    // Null when the event carries no context information.
    virtual HRESULT get_info(IDOMEventContextInfo** info) = 0;
    // The listeners of the current node still run; no further node is reached.
    virtual HRESULT stopPropagation() = 0;
    // E_FAIL, and nothing changes, when the event is not cancelable.
    virtual HRESULT preventDefault() = 0;
    // Sets type and flags and makes the event ready for another dispatch.
    virtual HRESULT initEvent(const BStr& type, VARIANT_BOOL canBubble, VARIANT_BOOL cancelable) = 0;

protected:
    ~IDOMEventObject() = default;
};
