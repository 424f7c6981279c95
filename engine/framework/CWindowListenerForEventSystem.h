#pragma once
#include "engine/framework/EventSourceSubscription.h"
#include "platform/com/ComObject.h"
#include "platform/com/IDispatch.h"

class CEventSystem;
struct IHTMLWindow2;

// Hears the events of a window on behalf of its event system and tears the
// system down when the window unloads.
class CWindowListenerForEventSystem : public ComObject<IDispatch> {
public:
    // The member under which a window's sinks hear its unload event.
    static constexpr DISPID kUnloadMember = 1008;

    HRESULT Connect(IHTMLWindow2* window);
    void Disconnect();

    HRESULT GetIDsOfNames(const std::string& name, DISPID* id) override;
    HRESULT Invoke(DISPID id, std::uint16_t flags, const DispatchArguments& arguments,
                   Variant* result) override;

protected:
    explicit CWindowListenerForEventSystem(CEventSystem& system);

private:
    // Counted, so that the system outlives the teardown the listener runs;
    // the cycle through the window's event source ends at Disconnect.
    ComPtr<CEventSystem> system_;
    EventSourceSubscription subscription_;
};
