#pragma once
#include <string>

#include "engine/framework/EventSourceSubscription.h"
#include "platform/browser/IHTMLEventObj.h"
#include "platform/com/ComObject.h"
#include "platform/com/IDispatch.h"

// A sink that hears the default events of one page object (an element or a
// window) through its event source and hands them to its owner. It holds
// the owner without a count: the owner ends the subscription, which clears
// the pointer, when it lets go of the object, so a sink kept alive by the
// page never calls into an owner that is gone.
template <class Owner>
class CEventSourceSink : public ComObject<IDispatch> {
public:
    HRESULT Connect(IUnknown* source) { return subscription_.connect(source, static_cast<IDispatch*>(this)); }
    void Disconnect()
    {
        subscription_.disconnect();
        owner_ = nullptr;
    }

    // The event source calls its sink by number only.
    HRESULT GetIDsOfNames(const std::string&, DISPID* id) override
    {
        if (!id) return E_POINTER;
        *id = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
    }

protected:
    explicit CEventSourceSink(Owner& owner) : owner_(&owner) {}

    // Null once disconnected.
    Owner* owner() const { return owner_; }

    // The browser's event object that an event call carries; null for a
    // call without one.
    static ComPtr<IHTMLEventObj> EventOf(const DispatchArguments& arguments)
    {
        if (arguments.empty() || arguments[0].type() != VT_DISPATCH) return {};
        return ComPtr<IDispatch>(arguments[0].asDispatch()).query<IHTMLEventObj>();
    }

private:
    Owner* owner_;  // not counted; cleared by Disconnect
    EventSourceSubscription subscription_;
};
