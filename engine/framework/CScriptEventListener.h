#pragma once
#include "engine/framework/IDOMEventListener.h"
#include "platform/com/ComObject.h"
#include "platform/com/IDispatch.h"

// A function of page script registered as a listener: each event calls it
// with the event object as its one argument.
class CScriptEventListener final : public ComObject<IDOMEventListener> {
public:
    explicit CScriptEventListener(IDispatch* handler) : handler_(handler) {}

    HRESULT handleEvent(IDOMEventObject* event) override;

private:
    ComPtr<IDispatch> handler_;
};
