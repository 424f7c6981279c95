#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/BStr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/IDispatch.h"
#include "platform/com/Variant.h"

class CConnectionPoint;

// What listens to one event target (element, document or window): the
// subscribed sinks of its default event source, the handler objects set as
// "on…" properties, and the listeners attached with attachEvent, in order.
// Event types are lower case, without "on".
class EventListeners {
public:
    EventListeners();
    ~EventListeners();

    CConnectionPoint& connectionPoint(const IID& outgoing);
    // Null when nothing subscribed yet.
    CConnectionPoint* existingConnectionPoint() const { return connectionPoint_.get(); }

    // attachEvent / detachEvent of a target: event is "on" + the type.
    HRESULT attachEvent(const BStr& event, IDispatch* handler, VARIANT_BOOL* attached);
    HRESULT detachEvent(const BStr& event, IDispatch* handler);

    void attach(const std::string& type, ComPtr<IDispatch> listener);
    // Removes the first listener with the same identity.
    void detach(const std::string& type, IDispatch* listener);
    std::vector<ComPtr<IDispatch>> attached(const std::string& type) const;

    // A handler set as a property; an empty or null value clears it.
    void setHandlerProperty(const std::string& type, const Variant& handler);
    // VT_NULL when none is set.
    Variant handlerProperty(const std::string& type) const;
    ComPtr<IDispatch> handlerObject(const std::string& type) const;

    // Handler properties by name for a target's dispatch: "onclick" (any
    // case, any event name the page knows) gets an id at or above
    // firstHandlerPropertyId; reading gives the handler, writing sets it.
    static constexpr DISPID firstHandlerPropertyId = 0x30000000;
    static constexpr DISPID lastHandlerPropertyId = 0x3000ffff;
    bool handlerPropertyId(const std::string& name, DISPID* id);
    HRESULT invokeHandlerProperty(DISPID id, std::uint16_t flags, const DispatchArguments& arguments,
                                  Variant* result);

    // Drops everything (the page unloads).
    void clear();

private:
    ComPtr<CConnectionPoint> connectionPoint_;
    std::map<std::string, std::vector<ComPtr<IDispatch>>> attached_;
    std::map<std::string, ComPtr<IDispatch>> handlerProperties_;
    std::vector<std::string> handlerPropertyNames_;  // by id
};
