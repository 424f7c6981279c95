#pragma once
#include "platform/com/BStr.h"
#include "platform/com/IUnknown.h"

struct IElementBehavior;
struct IElementBehaviorSite;

// Makes the behaviour of an element: for the elements of an imported
// namespace (behavior = the tag name, url empty) and for addBehavior (url as
// given). A failure leaves the element without a behaviour.
struct IElementBehaviorFactory : IUnknown {
    static constexpr IID iid{0x3b1a0144, 0x7c2e, 0x4f10, {0x9a, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x44}};
    using Base = IUnknown;

    virtual HRESULT FindBehavior(const BStr& behavior, const BStr& behaviorUrl, IElementBehaviorSite* site,
                                 IElementBehavior** behaviorOut) = 0;

protected:
    ~IElementBehaviorFactory() = default;
};
