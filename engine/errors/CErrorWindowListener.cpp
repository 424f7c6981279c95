#include "engine/errors/CErrorWindowListener.h"

#include "engine/errors/ModelErrorWindow.h"

HRESULT CErrorWindowListener::GetIDsOfNames(const std::string&, DISPID* id)
{
    if (!id) return E_POINTER;
    *id = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
}

HRESULT CErrorWindowListener::Invoke(DISPID, std::uint16_t, const DispatchArguments&, Variant*)
{
    // The owner may let go of this listener while it closes the window.
    ComPtr<CErrorWindowListener> keepAlive(this);
    if (ModelErrorWindow* owner = std::exchange(owner_, nullptr)) owner->WindowClosed();
    return S_OK;
}
