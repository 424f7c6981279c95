/*
 * Watches a window's event source for its event system and calls Teardown when the unload member
 * arrives. Disconnect ends the subscription and drops the counted system, after which Invoke does
 * nothing.
 */
#include "engine/framework/CWindowListenerForEventSystem.h"

#include "engine/framework/CEventSystem.h"
#include "platform/browser/IHTMLWindow2.h"

CWindowListenerForEventSystem::CWindowListenerForEventSystem(CEventSystem& system) : system_(&system) {}

HRESULT CWindowListenerForEventSystem::Connect(IHTMLWindow2* window)
{
    return subscription_.connect(window, static_cast<IDispatch*>(this));
}

void CWindowListenerForEventSystem::Disconnect()
{
    subscription_.disconnect();
    system_.reset();
}

HRESULT CWindowListenerForEventSystem::GetIDsOfNames(const std::string&, DISPID* id)
{
    if (!id) return E_POINTER;
    *id = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
}

// Every window event arrives here; only unload matters.
HRESULT CWindowListenerForEventSystem::Invoke(DISPID id, std::uint16_t, const DispatchArguments&, Variant*)
{
    // Every other window event is accepted and ignored.
    if (id != kUnloadMember) return S_OK;
    // This local copy keeps the system alive for the whole of Teardown, even if Teardown
    // disconnects this listener and so resets system_.
    ComPtr<CEventSystem> system = system_;
    if (system) system->Teardown();
    return S_OK;
}
