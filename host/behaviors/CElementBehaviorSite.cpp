/*
 * Gives a behaviour access to its element, to custom event names registered per site, and to the
 * browser's services. The site holds a reference to its element until close; after that GetElement
 * fails, FireEvent returns E_UNEXPECTED and QueryService returns E_NOINTERFACE.
 */
#include "host/behaviors/CElementBehaviorSite.h"

#include <algorithm>

#include "host/events/CHTMLEventObj.h"
#include "host/events/EventDispatcher.h"
#include "host/page/CHTMLElement.h"
#include "host/page/HtmlPage.h"
#include "platform/com/ErrorInfo.h"

CElementBehaviorSite::CElementBehaviorSite(ComPtr<CHTMLElement> element) : element_(std::move(element)) {}

CElementBehaviorSite::~CElementBehaviorSite() = default;

void CElementBehaviorSite::close()
{
    element_.reset();
}

HRESULT CElementBehaviorSite::GetElement(IHTMLElement** element)
{
    if (!element) return E_POINTER;
    *element = ComPtr<IHTMLElement>(element_).detach();
    return *element ? S_OK : E_FAIL;
}

HRESULT CElementBehaviorSite::RegisterNotification(std::int32_t)
{
    return S_OK;
}

// Cookies are indexes into events_: registering "a" then "b" gives 0 and 1, and registering "a"
// again returns 0 without adding a second entry.
HRESULT CElementBehaviorSite::RegisterEvent(const BStr& name, std::int32_t, std::int32_t* cookie)
{
    if (!cookie) return E_POINTER;
    if (name.str().empty()) return E_INVALIDARG;
    if (SUCCEEDED(GetEventCookie(name, cookie))) return S_OK;
    events_.push_back(name.str());
    *cookie = static_cast<std::int32_t>(events_.size() - 1);
    return S_OK;
}

HRESULT CElementBehaviorSite::GetEventCookie(const BStr& name, std::int32_t* cookie)
{
    if (!cookie) return E_POINTER;
    auto found = std::find(events_.begin(), events_.end(), name.str());
    if (found == events_.end()) return E_INVALIDARG;
    *cookie = static_cast<std::int32_t>(found - events_.begin());
    return S_OK;
}

HRESULT CElementBehaviorSite::CreateEventObject(IHTMLEventObj** event)
{
    if (!event) return E_POINTER;
    *event = ComPtr<IHTMLEventObj>(MakeObject<CHTMLEventObj>()).detach();
    return S_OK;
}

// A custom event is heard by the element's own handlers ("on" + name) and
// does not climb.
HRESULT CElementBehaviorSite::FireEvent(std::int32_t cookie, IHTMLEventObj* event)
{
    if (cookie < 0 || static_cast<std::size_t>(cookie) >= events_.size())
        return error_info::Fail(E_INVALIDARG, "FireEvent: the event was not registered");
    if (!element_ || !element_->page()) return E_UNEXPECTED;
    ComPtr<CHTMLEventObj> raised = MakeObject<CHTMLEventObj>();
    // Fields are copied only from event objects of this same class; any other event passed in is
    // ignored and a fresh one is raised.
    if (auto* known = dynamic_cast<CHTMLEventObj*>(event)) raised->copyFrom(*known);
    raised->setType(events_[static_cast<std::size_t>(cookie)]);
    raised->setSourceElement(ComPtr<IHTMLElement>(element_));
    raised->put_cancelBubble(VARIANT_TRUE);
    // The local reference keeps the element alive through dispatch even if a handler closes this
    // site.
    ComPtr<CHTMLElement> element = element_;
    element->page()->events().dispatch(element.get(), *raised);
    return S_OK;
}

HRESULT CElementBehaviorSite::QueryService(const Guid& service, const IID& iid, void** object)
{
    if (!object) return E_POINTER;
    *object = nullptr;
    HtmlPage* page = element_ ? element_->page() : nullptr;
    // Fails with E_NOINTERFACE when there is no page or the browser object offers no service
    // provider.
    ComPtr<IServiceProvider> browser = page ? page->browserObject().query<IServiceProvider>() : nullptr;
    if (!browser) return E_NOINTERFACE;
    return browser->QueryService(service, iid, object);
}
