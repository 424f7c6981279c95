#pragma once
#include "engine/framework/EventSourceSubscription.h"
#include "platform/browser/IHTMLWindow2.h"
#include "platform/com/ComObject.h"
#include "platform/com/IDispatch.h"

class CEventSystem;

// Brings the browser's events of one element (its own, and those that bubble
// up to it from descendants) to the engine listeners registered on it: each
// becomes an engine event dispatched at the element alone, at target phase
// when the element is the event's source, bubbling phase otherwise. The
// browser carries the event from element to element itself, so there is no
// capture and no walk here. What the listeners decide goes back to the
// browser's event: preventDefault cancels its default action, stopPropagation
// ends its climb.
class CNativeEventSink : public ComObject<IDispatch> {
public:
    HRESULT Connect();
    void Disconnect();

    HRESULT GetIDsOfNames(const std::string& name, DISPID* id) override;
    HRESULT Invoke(DISPID id, std::uint16_t flags, const DispatchArguments& arguments,
                   Variant* result) override;

protected:
    CNativeEventSink(CEventSystem& system, ComPtr<IHTMLWindow2> window, ComPtr<IDispatch> target);

private:
    ComPtr<CEventSystem> system_;
    ComPtr<IHTMLWindow2> window_;
    ComPtr<IDispatch> target_;
    EventSourceSubscription subscription_;
};
