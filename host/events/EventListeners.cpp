/*
 * Holds the listener state of one event target: a connection point made on first use, lists of
 * attachEvent listeners by type, and one handler object per type set as an "on…" property. Script
 * reaches the handler properties through the target's dispatch. handlerPropertyId hands out an id
 * for a name, and invokeHandlerProperty maps that id back to its type to read or write the
 * handler.
 */
#include "host/events/EventListeners.h"

#include <algorithm>

#include "host/events/CConnectionPoint.h"
#include "host/events/HtmlEventNames.h"
#include "platform/text/AsciiCase.h"

EventListeners::EventListeners() = default;
EventListeners::~EventListeners() = default;

CConnectionPoint& EventListeners::connectionPoint(const IID& outgoing)
{
    // Made on the first call only. outgoing is ignored on later calls, so the interface given
    // first stays.
    if (!connectionPoint_) connectionPoint_ = MakeObject<CConnectionPoint>(outgoing);
    return *connectionPoint_;
}

HRESULT EventListeners::attachEvent(const BStr& event, IDispatch* handler, VARIANT_BOOL* attached)
{
    if (!handler) return E_INVALIDARG;
    // The name is reduced to its type, so "onClick" and "click" reach the same list. Attaching one
    // handler twice gives two entries.
    attach(html_event_names::TypeOfHandlerName(event.str()), ComPtr<IDispatch>(handler));
    if (attached) *attached = VARIANT_TRUE;
    return S_OK;
}

HRESULT EventListeners::detachEvent(const BStr& event, IDispatch* handler)
{
    detach(html_event_names::TypeOfHandlerName(event.str()), handler);
    return S_OK;
}

void EventListeners::attach(const std::string& type, ComPtr<IDispatch> listener)
{
    if (listener) attached_[type].push_back(std::move(listener));
}

void EventListeners::detach(const std::string& type, IDispatch* listener)
{
    auto list = attached_.find(type);
    if (list == attached_.end() || !listener) return;
    // Compares the IdentityOf results of both sides rather than the raw IDispatch pointers. A
    // listener attached twice needs two detaches.
    const ComPtr<IUnknown> identity = IdentityOf(listener);
    auto found =
        std::find_if(list->second.begin(), list->second.end(), [&](const ComPtr<IDispatch>& candidate) {
            return IdentityOf(candidate.get()).get() == identity.get();
        });
    if (found != list->second.end()) list->second.erase(found);
}

std::vector<ComPtr<IDispatch>> EventListeners::attached(const std::string& type) const
{
    auto list = attached_.find(type);
    // Returns a copy, so a listener that attaches or detaches while the caller walks the list does
    // not change what is walked.
    return list == attached_.end() ? std::vector<ComPtr<IDispatch>>() : list->second;
}

void EventListeners::setHandlerProperty(const std::string& type, const Variant& handler)
{
    // Anything but a non-null VT_DISPATCH, such as VT_NULL or a string, removes the handler.
    if (handler.type() == VT_DISPATCH && handler.asDispatch())
        handlerProperties_[type] = ComPtr<IDispatch>(handler.asDispatch());
    else
        handlerProperties_.erase(type);
}

Variant EventListeners::handlerProperty(const std::string& type) const
{
    ComPtr<IDispatch> handler = handlerObject(type);
    return handler ? Variant(handler) : Variant::Null();
}

ComPtr<IDispatch> EventListeners::handlerObject(const std::string& type) const
{
    auto found = handlerProperties_.find(type);
    return found == handlerProperties_.end() ? nullptr : found->second;
}

bool EventListeners::handlerPropertyId(const std::string& name, DISPID* id)
{
    // Ids follow the order of first lookup and are kept for the object's life. For example,
    // "onclick" then "ONKEYDOWN" give 0x30000000 and 0x30000001, and "onClick" later gives
    // 0x30000000 again. Names without "on", or whose type DispidOf does not know, get no id.
    if (!AsciiCase::startsWithIgnoringCase(name, "on")) return false;
    const std::string type = html_event_names::TypeOfHandlerName(name);
    if (html_event_names::DispidOf(type) == DISPID_UNKNOWN) return false;
    auto found = std::find(handlerPropertyNames_.begin(), handlerPropertyNames_.end(), type);
    if (found == handlerPropertyNames_.end())
        found = handlerPropertyNames_.insert(handlerPropertyNames_.end(), type);
    *id = firstHandlerPropertyId + static_cast<DISPID>(found - handlerPropertyNames_.begin());
    return true;
}

HRESULT EventListeners::invokeHandlerProperty(DISPID id, std::uint16_t flags,
                                              const DispatchArguments& arguments, Variant* result)
{
    const std::size_t index = static_cast<std::size_t>(id - firstHandlerPropertyId);
    // The id < firstHandlerPropertyId test catches ids below the range, for which the subtraction
    // above wraps index.
    if (id < firstHandlerPropertyId || index >= handlerPropertyNames_.size()) return DISP_E_MEMBERNOTFOUND;
    // A put without an argument falls through to the read below.
    if ((flags & DISPATCH_PROPERTYPUT) && !arguments.empty()) {
        setHandlerProperty(handlerPropertyNames_[index], arguments[0]);
        return S_OK;
    }
    *result = handlerProperty(handlerPropertyNames_[index]);
    return S_OK;
}

void EventListeners::clear()
{
    // handlerPropertyNames_ is kept, so ids already handed out still map to the same types.
    connectionPoint_.reset();
    attached_.clear();
    handlerProperties_.clear();
}
