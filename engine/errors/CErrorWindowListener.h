#pragma once
#include "platform/com/ComObject.h"
#include "platform/com/IDispatch.h"

class ModelErrorWindow;

// The unload handler of an error window: when the window goes, its model
// lets go of it. The model outlives nothing it does not own, so it points
// the listener elsewhere (Disconnect) when it leaves its page first; a
// window closed after that finds no model and does nothing.
class CErrorWindowListener : public ComObject<IDispatch> {
public:
    void Disconnect() { owner_ = nullptr; }

    HRESULT GetIDsOfNames(const std::string& name, DISPID* id) override;
    // Whatever member is called: the window is unloading.
    HRESULT Invoke(DISPID id, std::uint16_t flags, const DispatchArguments& arguments,
                   Variant* result) override;

protected:
    // owner: the error window part of the model, valid until Disconnect.
    explicit CErrorWindowListener(ModelErrorWindow& owner) : owner_(&owner) {}

private:
    ModelErrorWindow* owner_;
};
