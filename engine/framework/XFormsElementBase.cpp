#include "engine/framework/XFormsElementBase.h"

#include <algorithm>

#include "engine/framework/CEventSystem.h"
#include "engine/framework/CScriptEventListener.h"
#include "engine/framework/ElementLookup.h"
#include "engine/framework/EventSystemAccess.h"
#include "engine/framework/XFormsExceptions.h"
#include "engine/model/IXFormsModel.h"
#include "platform/browser/IElementBehavior.h"

XFormsElementBase::~XFormsElementBase() = default;

ComPtr<IXFormsModel> XFormsElementBase::model()
{
    ComPtr<IDispatch> found;
    GetModel(found.put());
    return found.query<IXFormsModel>();
}

HRESULT XFormsElementBase::InitBehavior(IElementBehaviorSite* site)
{
    site_ = site;
    siteObjectModel_ = site_.query<IElementBehaviorSiteOM>();
    ResetBindingState();
    ready_ = false;
    return S_OK;
}

HRESULT XFormsElementBase::NotifyBehavior(std::int32_t event)
{
    if (event == BEHAVIOREVENT_CONTENTREADY) return OnContentReady();
    if (event == BEHAVIOREVENT_DOCUMENTREADY) return OnDocumentReady();
    return S_OK;
}

HRESULT XFormsElementBase::DetachBehavior()
{
    OnDetach();
    UnRegister();
    eventSystem_.reset();
    site_.reset();
    siteObjectModel_.reset();
    element_.reset();
    model_.reset();
    scriptListeners_.clear();
    return S_OK;
}

HRESULT XFormsElementBase::OnContentReady()
{
    if (!site_) return E_FAIL;
    return site_->GetElement(element_.put());
}

HRESULT XFormsElementBase::OnDocumentReady()
{
    ready_ = true;
    return S_OK;
}

HRESULT XFormsElementBase::RunDefaultAction(const BStr&, IDOMEventObject*)
{
    return S_OK;
}

CEventSystem* XFormsElementBase::eventSystem()
{
    if (!eventSystem_ && element_) GetEventSystem(element_.get(), eventSystem_.put());
    return eventSystem_.get();
}

HRESULT XFormsElementBase::AddEventListener(const BStr& type, IDOMEventListener* listener,
                                            VARIANT_BOOL useCapture)
{
    CEventSystem* events = eventSystem();
    if (!events) return E_FAIL;
    return events->AddListener(element_.get(), type, listener, useCapture);
}

HRESULT XFormsElementBase::RemoveEventListener(const BStr& type, IDOMEventListener* listener,
                                               VARIANT_BOOL useCapture)
{
    CEventSystem* events = eventSystem();
    if (!events) return E_FAIL;
    return events->RemoveListener(element_.get(), type, listener, useCapture);
}

HRESULT XFormsElementBase::AddScriptListener(const BStr& type, IDispatch* handler, VARIANT_BOOL useCapture)
{
    if (!handler) return E_INVALIDARG;
    if (ComPtr<IDOMEventListener> listener = ComPtr<IDispatch>(handler).query<IDOMEventListener>())
        return AddEventListener(type, listener.get(), useCapture);
    ComPtr<IDOMEventListener> listener(new CScriptEventListener(handler));
    HRESULT hr = AddEventListener(type, listener.get(), useCapture);
    if (SUCCEEDED(hr))
        scriptListeners_.push_back({type.str(), IdentityOf(handler), useCapture != VARIANT_FALSE, listener});
    return hr;
}

HRESULT XFormsElementBase::RemoveScriptListener(const BStr& type, IDispatch* handler, VARIANT_BOOL useCapture)
{
    if (!handler) return S_OK;
    if (ComPtr<IDOMEventListener> listener = ComPtr<IDispatch>(handler).query<IDOMEventListener>())
        return RemoveEventListener(type, listener.get(), useCapture);
    const ComPtr<IUnknown> identity = IdentityOf(handler);
    auto found =
        std::find_if(scriptListeners_.begin(), scriptListeners_.end(), [&](const ScriptListener& entry) {
            return entry.type == type.str() && entry.handler == identity &&
                   entry.useCapture == (useCapture != VARIANT_FALSE);
        });
    if (found == scriptListeners_.end()) return S_OK;
    ComPtr<IDOMEventListener> listener = found->listener;
    scriptListeners_.erase(found);
    return RemoveEventListener(type, listener.get(), useCapture);
}

// Another XForms element's source gets the call, so that its default
// action runs, not this one's.
HRESULT XFormsElementBase::DispatchEventEx(IDispatch* source, IDOMEventObject* event,
                                           VARIANT_BOOL* defaultAllowed)
{
    if (!defaultAllowed) return E_POINTER;
    ComPtr<IHTMLElement> target = ComPtr<IDispatch>(source).query<IHTMLElement>();
    if (!target || !event) return E_FAIL;
    ComPtr<IXFormsElement> other = target.query<IXFormsElement>();
    if (other && IdentityOf(other.get()) != IdentityOf(self()))
        return other->dispatchEvent(event, defaultAllowed);
    CEventSystem* events = eventSystem();
    if (!events) return E_FAIL;
    *defaultAllowed = VARIANT_TRUE;
    HRESULT hr = events->RunDispatch(target.get(), event, defaultAllowed);
    if (SUCCEEDED(hr) && *defaultAllowed) {
        BStr type;
        event->get_type(&type);
        RunDefaultAction(type, event);
    }
    return hr;
}

HRESULT XFormsElementBase::GetModel(IDispatch** model)
{
    if (!model) return E_POINTER;
    *model = nullptr;
    if (!element_) return E_FAIL;
    if (!model_) {
        HRESULT status = element_lookup::FindModel(element_.get(), &model_);
        if (FAILED(status) && model_)
            xforms_exceptions::RaiseXFormsException(self(), element_.get(),
                                                    xforms_exceptions::kBindingException, 113, {});
    }
    if (!model_) return E_FAIL;
    *model = ComPtr<IDispatch>(model_).detach();
    return S_OK;
}

HRESULT XFormsElementBase::CreateEvent(const BStr& type, IDOMEventObject** event)
{
    if (!event) return E_POINTER;
    *event = nullptr;
    CEventSystem* events = eventSystem();
    if (!events) return E_FAIL;
    return events->CreateEvent(type, event);
}

HRESULT XFormsElementBase::PreRelease()
{
    site_.reset();
    siteObjectModel_.reset();
    element_.reset();
    model_.reset();
    ready_ = false;
    return S_OK;
}

std::optional<std::string> XFormsElementBase::attribute(std::string_view name) const
{
    return element_lookup::GetAttributeValue(element_.get(), name);
}

void XFormsElementBase::releaseModel()
{
    model_.reset();
}
