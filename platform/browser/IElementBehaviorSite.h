#pragma once
#include <cstdint>

#include "platform/com/IUnknown.h"

struct IHTMLElement;

// A behaviour's link to its element. The site also answers for
// IElementBehaviorSiteOM.
struct IElementBehaviorSite : IUnknown {
    static constexpr IID iid{0x3b1a0142, 0x7c2e, 0x4f10, {0x9a, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x42}};
    using Base = IUnknown;

    virtual HRESULT GetElement(IHTMLElement** element) = 0;
    virtual HRESULT RegisterNotification(std::int32_t event) = 0;

protected:
    ~IElementBehaviorSite() = default;
};
