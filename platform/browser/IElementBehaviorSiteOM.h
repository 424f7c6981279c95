#pragma once
#include <cstdint>

#include "platform/com/BStr.h"
#include "platform/com/IUnknown.h"

struct IHTMLEventObj;

// Custom events a behaviour raises on its element ("tarvik-init"…), which
// handlers attached as "on" + name receive.
struct IElementBehaviorSiteOM : IUnknown {
    static constexpr IID iid{0x3b1a0143, 0x7c2e, 0x4f10, {0x9a, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x43}};
    using Base = IUnknown;

    virtual HRESULT RegisterEvent(const BStr& name, std::int32_t flags, std::int32_t* cookie) = 0;
    virtual HRESULT GetEventCookie(const BStr& name, std::int32_t* cookie) = 0;
    virtual HRESULT CreateEventObject(IHTMLEventObj** event) = 0;
    virtual HRESULT FireEvent(std::int32_t cookie, IHTMLEventObj* event) = 0;

protected:
    ~IElementBehaviorSiteOM() = default;
};
