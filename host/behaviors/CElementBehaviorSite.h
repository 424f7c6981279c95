#pragma once
#include <string>
#include <vector>

#include "platform/browser/IElementBehaviorSite.h"
#include "platform/browser/IElementBehaviorSiteOM.h"
#include "platform/com/ComObject.h"
#include "platform/com/IServiceProvider.h"

class CHTMLElement;

// A behaviour's link to its element, and the custom events it raises there.
// The site holds its element until the behaviour is detached.
class CElementBehaviorSite final
    : public ComObject<IElementBehaviorSite, IElementBehaviorSiteOM, IServiceProvider> {
public:
    explicit CElementBehaviorSite(ComPtr<CHTMLElement> element);
    ~CElementBehaviorSite() override;

    HRESULT GetElement(IHTMLElement** element) override;
    HRESULT RegisterNotification(std::int32_t event) override;

    HRESULT RegisterEvent(const BStr& name, std::int32_t flags, std::int32_t* cookie) override;
    HRESULT GetEventCookie(const BStr& name, std::int32_t* cookie) override;
    HRESULT CreateEventObject(IHTMLEventObj** event) override;
    HRESULT FireEvent(std::int32_t cookie, IHTMLEventObj* event) override;
    // The services of the window's browser object.
    HRESULT QueryService(const Guid& service, const IID& iid, void** object) override;

    // The behaviour is gone: let go of the element.
    void close();

private:
    ComPtr<CHTMLElement> element_;
    std::vector<std::string> events_;  // registered names, by cookie
};
