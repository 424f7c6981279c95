#pragma once
#include "common/ElementFactoryClassId.h"
#include "platform/browser/IElementBehaviorFactory.h"
#include "platform/browser/IElementNamespaceFactory.h"
#include "platform/com/ComObject.h"
#include "platform/com/IObjectWithSite.h"

inline constexpr const char* kElementFactoryProgId = "formcore.ElementFactory";

// The behaviour factory the browser uses for the XForms namespace: the
// element table of the registry names, for each element, the behaviour
// class to attach and whether its content is literal text.
class CElementFactory : public ComObject<IElementBehaviorFactory, IElementNamespaceFactory, IObjectWithSite> {
public:
    // The registry key of the element table, under HKEY_LOCAL_MACHINE.
    static constexpr const char* kElementTableKey = "SOFTWARE\\Tarvik\\DAzere Vuvezi\\Elements";

    // Declares every element of the table, with its content flag.
    HRESULT Create(IElementNamespace* elementNamespace) override;
    // The behaviour class the table names for the element's tag; E_FAIL for
    // an element the table does not know or a class that cannot be made.
    HRESULT FindBehavior(const BStr& behavior, const BStr& behaviorUrl, IElementBehaviorSite* site,
                         IElementBehavior** behaviorOut) override;
    HRESULT SetSite(IUnknown* site) override;
    HRESULT GetSite(const IID& iid, void** site) override;

private:
    ComPtr<IUnknown> site_;
};
