/*
 * Bridges the browser's events on one element to the engine listeners registered there. Connect
 * subscribes the sink to the element's event source, and every event then arrives at Invoke.
 * Invoke reads the event from the window, builds an engine event from it, dispatches that at this
 * element alone, and copies the listeners' verdict back onto the browser's event. Disconnect drops
 * the subscription and the counted references; after that, Invoke returns S_OK without doing
 * anything.
 */
#include "engine/framework/CNativeEventSink.h"

#include "engine/framework/CEventSystem.h"
#include "engine/framework/IDOMEventObject.h"
#include "engine/framework/IDOMEventObject2.h"
#include "platform/browser/IHTMLElement.h"
#include "platform/browser/IHTMLEventObj.h"
#include "platform/browser/IHTMLWindow2.h"

CNativeEventSink::CNativeEventSink(CEventSystem& system, ComPtr<IHTMLWindow2> window,
                                   ComPtr<IDispatch> target)
    : system_(&system), window_(std::move(window)), target_(std::move(target))
{
}

HRESULT CNativeEventSink::Connect()
{
    // The sink registers itself as the receiver, so each event of the element reaches Invoke until
    // Disconnect.
    return subscription_.connect(target_.get(), static_cast<IDispatch*>(this));
}

// Ends the cycle element → event source → sink → element.
void CNativeEventSink::Disconnect()
{
    // The subscription goes first so that no further calls arrive. Any Invoke that still runs
    // finds system_ empty and returns.
    subscription_.disconnect();
    system_.reset();
    window_.reset();
    target_.reset();
}

HRESULT CNativeEventSink::GetIDsOfNames(const std::string&, DISPID* id)
{
    // Names are never resolved, so callers can reach the sink only through Invoke by id.
    if (!id) return E_POINTER;
    *id = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
}

// Every event of the element arrives here, whatever its member; the event
// itself is read from the window.
HRESULT CNativeEventSink::Invoke(DISPID, std::uint16_t, const DispatchArguments&, Variant*)
{
    // These local counted copies keep the system and the element alive when a listener disconnects
    // this sink mid-dispatch, which resets the members.
    ComPtr<CEventSystem> system = system_;
    ComPtr<IDispatch> target = target_;
    if (!system || system->IsTornDown() || !window_) return S_OK;
    ComPtr<IHTMLEventObj> browserEvent;
    window_->get_event(browserEvent.put());
    if (!browserEvent) return S_OK;
    BStr type;
    browserEvent->get_type(&type);
    ComPtr<IUnknown> targetIdentity = IdentityOf(target);
    // The browser's event stays untouched, and no engine event is built, when the element has no
    // engine listener for this type.
    if (!system->hasListeners(targetIdentity.get(), type.str())) return S_OK;

    // The browser's event becomes an engine event from the same source.
    ComPtr<IHTMLElement> source;
    browserEvent->get_srcElement(source.put());
    VARIANT_BOOL cancelBubble = VARIANT_FALSE;
    browserEvent->get_cancelBubble(&cancelBubble);
    ComPtr<IDOMEventObject> event;
    if (FAILED(system->CreateEvent(type, event.put())) || !event) return S_OK;
    // canBubble is false when the browser has already cancelled bubbling. The event is always
    // cancelable, so preventDefault can reach the browser.
    event->initEvent(type, ToVariantBool(!cancelBubble), VARIANT_TRUE);
    ComPtr<IDOMEventObject2> setup = event.query<IDOMEventObject2>();
    // The target is the element where the event began, not this sink's element.
    setup->put_target(source.get());

    // COM identities are compared, because two interface pointers of one element need not be
    // equal.
    const bool atSource = IdentityOf(source) == targetIdentity;
    // A refused dispatch (S_FALSE) or a failed one leaves the browser's event exactly as it was.
    if (system->dispatchFromBrowser(target.get(), event.get(),
                                    atSource ? DOM_EVENT_AT_TARGET : DOM_EVENT_BUBBLING) != S_OK)
        return S_OK;

    VARIANT_BOOL allowed = VARIANT_TRUE;
    setup->get_prevented(&allowed);
    // Setting returnValue to 0 cancels the browser's default action.
    if (!allowed) browserEvent->put_returnValue(Variant::Short(0));
    VARIANT_BOOL stopped = VARIANT_FALSE;
    setup->get_stopped(&stopped);
    // Setting cancelBubble stops the browser from carrying the event further up.
    if (stopped) browserEvent->put_cancelBubble(VARIANT_TRUE);
    return S_OK;
}
