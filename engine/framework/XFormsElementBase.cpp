/*
 * Carries the lifecycle and events common to XForms elements attached as browser behaviors.
 * InitBehavior keeps the site, content ready fetches the element, document ready marks it ready,
 * and DetachBehavior drops it all in an order that lets subclasses still reach the model. The
 * model is looked up once and cached, with OnModelFound and OnModelLost around it. Listeners go
 * through the window's event system, and script dispatch handlers are wrapped and recorded so they
 * can be removed again. XML Events attributes register the element at its observer, and
 * HandleEvent applies flow attributes, the target filter and the handler, which runs script or
 * forwards to another element's listener.
 */
#include "engine/framework/XFormsElementBase.h"

#include <algorithm>
#include <string>

#include "engine/framework/CEventSystem.h"
#include "engine/framework/CScriptEventListener.h"
#include "engine/framework/ElementLookup.h"
#include "engine/framework/EventSystemAccess.h"
#include "engine/framework/XFormsExceptions.h"
#include "engine/framework/XmlEventsAttributes.h"
#include "engine/model/IXFormsModel.h"
#include "platform/browser/IElementBehavior.h"
#include "platform/browser/IHTMLWindow2.h"
#include "platform/com/ErrorInfo.h"
#include "platform/os/DebugOutput.h"

namespace {

// Handlers that name other elements' handlers ("#b" on a, "#c" on b, ...)
// are followed at most this deep, so that handlers naming each other in a
// circle end instead of exhausting the stack.
constexpr int kMostForwardedHandlers = 100;
// Counted per thread: how deep forwarded handlers are now nested on this thread.
thread_local int forwardedHandlers = 0;

// Counts one forwarded handler for as long as it runs.
class ForwardedHandlerScope {
public:
    // The destructor lowers the count again whenever the scope is left.
    ForwardedHandlerScope() { ++forwardedHandlers; }
    ~ForwardedHandlerScope() { --forwardedHandlers; }
    ForwardedHandlerScope(const ForwardedHandlerScope&) = delete;
    ForwardedHandlerScope& operator=(const ForwardedHandlerScope&) = delete;
};

// Handler text starting with this prefix runs as script.
constexpr std::string_view kScriptHandler = "javascript:";

}  // namespace

XFormsElementBase::~XFormsElementBase() = default;

// Empty when no model is found or the found object lacks the model interface.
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
    // Subclass binding state is reset, and the element counts as not ready until its next document
    // ready.
    ResetBindingState();
    ready_ = false;
    return S_OK;
}

HRESULT XFormsElementBase::NotifyBehavior(std::int32_t event)
{
    // Other behavior events are acknowledged and ignored.
    if (event == BEHAVIOREVENT_CONTENTREADY) return OnContentReady();
    if (event == BEHAVIOREVENT_DOCUMENTREADY) return OnDocumentReady();
    return S_OK;
}

HRESULT XFormsElementBase::DetachBehavior()
{
    // OnDetach runs first while element and model are still held; UnRegister runs before
    // eventSystem_ is dropped because it removes the listener through it.
    OnDetach();
    UnRegister();
    releaseModel();
    eventSystem_.reset();
    site_.reset();
    siteObjectModel_.reset();
    element_.reset();
    scriptListeners_.clear();
    return S_OK;
}

HRESULT XFormsElementBase::OnContentReady()
{
    // element_ is set only here; before content ready, GetModel, attribute and the event calls
    // find no element.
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
    // Fetched once an element exists and kept until detach.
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
    // A handler that already is a DOM listener is added as it is and not recorded.
    if (ComPtr<IDOMEventListener> listener = ComPtr<IDispatch>(handler).query<IDOMEventListener>())
        return AddEventListener(type, listener.get(), useCapture);
    // Other dispatch objects are wrapped; the record of type, handler identity, phase and wrapper
    // lets removal find this wrapper.
    ComPtr<IDOMEventListener> listener(new CScriptEventListener(handler));
    HRESULT hr = AddEventListener(type, listener.get(), useCapture);
    if (SUCCEEDED(hr))
        scriptListeners_.push_back({type.str(), IdentityOf(handler), useCapture != VARIANT_FALSE, listener});
    return hr;
}

HRESULT XFormsElementBase::RemoveScriptListener(const BStr& type, IDispatch* handler, VARIANT_BOOL useCapture)
{
    // A null handler, or one with no record, succeeds without removing anything.
    if (!handler) return S_OK;
    if (ComPtr<IDOMEventListener> listener = ComPtr<IDispatch>(handler).query<IDOMEventListener>())
        return RemoveEventListener(type, listener.get(), useCapture);
    const ComPtr<IUnknown> identity = IdentityOf(handler);
    auto found =
        std::find_if(scriptListeners_.begin(), scriptListeners_.end(), [&](const ScriptListener& entry) {
            // Matching by identity finds the record whatever interface of the handler is passed;
            // the first match is removed.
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
    // When the source is a different XForms element, the call is handed to it.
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
        // The lookup repeats until a model is found; once cached, later calls return it without
        // searching.
        HRESULT status = element_lookup::FindModel(element_.get(), &model_);
        // A model found with a failing status raises binding exception 113 and is still kept.
        if (FAILED(status) && model_)
            xforms_exceptions::RaiseXFormsException(self(), element_.get(),
                                                    xforms_exceptions::kBindingException, 113, {});
        // OnModelFound runs once per cached model, until releaseModel clears it.
        if (model_) OnModelFound();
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
    // Unlike DetachBehavior, this keeps the event system, the listener records and the observer
    // registration.
    releaseModel();
    site_.reset();
    siteObjectModel_.reset();
    element_.reset();
    ready_ = false;
    return S_OK;
}

// Registration: the element listens at its observer for its event, in the
// phase its attributes ask for.
HRESULT XFormsElementBase::Register()
{
    // Any earlier registration is removed first, so only one observer is held at a time.
    if (observer_) UnRegister();
    // 1. Without an event the element is no listener.
    const std::optional<std::string> event = xmlEventsAttribute("event");
    if (!event) return S_OK;
    // 2. The window's event system, kept until the element is detached.
    CEventSystem* events = eventSystem();
    if (!events) return S_OK;
    // 3. Capture only for exactly "capture".
    const bool capture = xmlEventsAttribute("phase") == "capture";
    // 4. The observer: the element "observer" names, else the parent.
    ComPtr<IHTMLElement> observer;
    if (const std::optional<std::string> observerId = xmlEventsAttribute("observer"))
        element_lookup::ResolveIdRef(element_.get(), *observerId, &observer);
    else
        element_->get_parentElement(observer.put());
    // An observer id that resolves to nothing, or no parent, leaves the element unregistered.
    if (!observer) return S_OK;
    // 5. The element itself is the listener.
    ComPtr<IDOMEventListener> listener = ComPtr<IXFormsElement>(self()).query<IDOMEventListener>();
    if (!listener) return S_OK;
    events->AddListener(observer.get(), BStr(*event), listener.get(), ToVariantBool(capture));
    // Observer, event and phase are kept so UnRegister removes this same registration.
    observer_ = std::move(observer);
    listenedEvent_ = *event;
    listensInCapture_ = capture;
    return S_OK;
}

HRESULT XFormsElementBase::UnRegister()
{
    if (!observer_) return S_OK;
    // observer_ is emptied before the removal, so the element already reads as unregistered.
    const ComPtr<IHTMLElement> observer = std::move(observer_);
    observer_.reset();
    ComPtr<IDOMEventListener> listener = ComPtr<IXFormsElement>(self()).query<IDOMEventListener>();
    // Without the event system nothing is removed; the observer is forgotten either way.
    if (eventSystem_ && listener)
        eventSystem_->RemoveListener(observer.get(), BStr(listenedEvent_), listener.get(),
                                     ToVariantBool(listensInCapture_));
    return S_OK;
}

// The event's flow is changed before the target filter is asked, so that a
// listener stops or cancels the event whatever its target.
HRESULT XFormsElementBase::HandleEvent(IDOMEventObject* event)
{
    if (!event) return E_POINTER;
    // The held reference keeps the event alive while the handler runs.
    const ComPtr<IDOMEventObject> keepEvent(event);
    ApplyEventFlowAttributes(event);
    if (!TargetFilterPasses(event)) return S_OK;
    const std::optional<std::string> handler = xmlEventsAttribute("handler");
    if (!handler) return S_OK;
    // A handler that names nothing runnable counts as handled.
    return RunHandler(*handler, event).value_or(S_OK);
}

std::optional<std::string> XFormsElementBase::xmlEventsAttribute(std::string_view localName) const
{
    return xml_events::GetXmlEventsAttribute(element_.get(), localName);
}

void XFormsElementBase::ApplyEventFlowAttributes(IDOMEventObject* event)
{
    // Only the exact value "stop" stops propagation; any other value or none lets the event flow.
    if (xmlEventsAttribute("propagate") == "stop") event->stopPropagation();
    // An event that cannot be cancelled refuses; that changes nothing here.
    if (xmlEventsAttribute("defaultAction") == "cancel" && FAILED(event->preventDefault()))
        error_info::Take();
}

bool XFormsElementBase::TargetFilterPasses(IDOMEventObject* event)
{
    const std::optional<std::string> targetId = xmlEventsAttribute("target");
    if (!targetId) return true;
    ComPtr<IHTMLElement> named;
    // A target id that resolves to no element lets no event through.
    if (element_lookup::ResolveIdRef(element_.get(), *targetId, &named) != S_OK || !named) return false;
    ComPtr<IDispatch> target;
    if (FAILED(event->get_target(target.put())) || !target) return false;
    // Compared by identity, so different interface pointers of the same object match.
    return IdentityOf(target.get()) == IdentityOf(named.get());
}

std::optional<HRESULT> XFormsElementBase::RunHandler(const std::string& handler, IDOMEventObject* event)
{
    // Script text runs in the page's window.
    if (handler.compare(0, kScriptHandler.size(), kScriptHandler) == 0) {
        ComPtr<IHTMLWindow2> window = element_lookup::WindowOf(element_.get());
        if (!window) return E_FAIL;
        Variant ignored;
        // Text after the prefix runs as JScript: "javascript:go()" runs "go()". The script's
        // result is dropped and execScript's status returned.
        return window->execScript(BStr(handler.substr(kScriptHandler.size())), BStr("JScript"), &ignored);
    }
    // Handler text that is neither script nor "#id" is ignored.
    if (handler.empty() || handler.front() != '#') return std::nullopt;
    // "#" names an element whose own listener handles the same event.
    ComPtr<IHTMLElement> named;
    // An id that does not resolve, or an element without a listener, leaves nothing to run.
    if (element_lookup::ResolveIdRef(element_.get(), handler.substr(1), &named) != S_OK) return std::nullopt;
    ComPtr<IDOMEventListener> listener = named.query<IDOMEventListener>();
    if (!listener) return std::nullopt;
    // Past the limit the handler is skipped with a debug note and S_FALSE: with a and b naming
    // each other, the chain stops at depth 100 instead of recursing without end.
    if (forwardedHandlers >= kMostForwardedHandlers) {
        debug_output::Write("XML Events: handler \"" + handler + "\" not run, handlers name handlers " +
                            std::to_string(forwardedHandlers) + " deep");
        return S_FALSE;
    }
    // Counted while the named listener runs, so its own forwards nest inside this count.
    ForwardedHandlerScope scope;
    return listener->handleEvent(event);
}

std::optional<std::string> XFormsElementBase::attribute(std::string_view name) const
{
    return element_lookup::GetAttributeValue(element_.get(), name);
}

void XFormsElementBase::releaseModel()
{
    // OnModelLost runs only when a model was held.
    if (model_) OnModelLost();
    model_.reset();
}
