/*
 * Answers behaviour requests for the name "ticker" with a new CTickerBehavior, and declares that
 * tag in the element namespace.
 */
#include "examples/component/CTickerFactory.h"

#include "common/ServerObject.h"
#include "examples/component/CTickerBehavior.h"
#include "platform/browser/IElementNamespace.h"
#include "platform/text/AsciiCase.h"

HRESULT CTickerFactory::FindBehavior(const BStr& behavior, const BStr&, IElementBehaviorSite*,
                                     IElementBehavior** behaviorOut)
{
    if (!behaviorOut) return E_POINTER;
    *behaviorOut = nullptr;
    // The name is compared ignoring case; any other name gets E_FAIL with the out pointer left
    // null.
    if (!AsciiCase::equalIgnoringCase(behavior.str(), "ticker")) return E_FAIL;
    *behaviorOut = ComPtr<IElementBehavior>(MakeObject<ServerObject<CTickerBehavior>>()).detach();
    return S_OK;
}

HRESULT CTickerFactory::Create(IElementNamespace* elementNamespace)
{
    return elementNamespace ? elementNamespace->AddTag(BStr("ticker"), 0) : E_POINTER;
}
