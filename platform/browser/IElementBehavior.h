#pragma once
#include <cstdint>

#include "platform/com/IUnknown.h"
#include "platform/com/Variant.h"

struct IElementBehaviorSite;

// What the page tells the behaviours of its elements.
enum ElementBehaviorEvent : std::int32_t {
    BEHAVIOREVENT_CONTENTREADY = 0,   // the element's content is parsed
    BEHAVIOREVENT_DOCUMENTREADY = 1,  // the whole page is parsed
};

// A component attached to an element: Init with its site, then content
// ready, then document ready; Detach when the page unloads.
struct IElementBehavior : IUnknown {
    static constexpr IID iid{0x3b1a0141, 0x7c2e, 0x4f10, {0x9a, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x41}};
    using Base = IUnknown;

    virtual HRESULT Init(IElementBehaviorSite* site) = 0;
    virtual HRESULT Notify(std::int32_t event, Variant* argument) = 0;
    virtual HRESULT Detach() = 0;

protected:
    ~IElementBehavior() = default;
};
