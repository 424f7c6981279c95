#pragma once
#include "platform/browser/IElementBehaviorFactory.h"
#include "platform/browser/IElementNamespaceFactory.h"
#include "platform/com/ComObject.h"

inline constexpr CLSID CLSID_TickerFactory{
    0x5e1a7c40, 0x2b6d, 0x4c1e, {0x9f, 0x3a, 0x61, 0x0d, 0x2e, 0x8b, 0x47, 0x01}};

// The example library's behaviour factory: pages import it as
// "#default#vqexample"; it declares the tag "ticker" and gives each ticker
// element a CTickerBehavior.
class CTickerFactory : public ComObject<IElementBehaviorFactory, IElementNamespaceFactory> {
public:
    HRESULT FindBehavior(const BStr& behavior, const BStr& behaviorUrl, IElementBehaviorSite* site,
                         IElementBehavior** behaviorOut) override;
    HRESULT Create(IElementNamespace* elementNamespace) override;
};
