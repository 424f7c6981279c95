#pragma once
#include <string>

#include "engine/framework/EventSourceSubscription.h"
#include "platform/com/ComObject.h"
#include "platform/com/IDispatch.h"

class CControlRender;

// Hears the events of a renderer's widget through the widget's event
// source and hands each to the renderer by name; the renderer's answer
// (false cancels the browser's default action) goes back as the result.
// It holds its renderer without a count: the renderer ends the
// subscription and clears the pointer when it lets go of its widget, so a
// listener kept alive by the page never calls into a renderer that is gone.
class CWidgetListener : public ComObject<IDispatch> {
public:
    HRESULT Connect(IUnknown* widget);
    void Disconnect();

    HRESULT GetIDsOfNames(const std::string& name, DISPID* id) override;
    HRESULT Invoke(DISPID id, std::uint16_t flags, const DispatchArguments& arguments,
                   Variant* result) override;

protected:
    explicit CWidgetListener(CControlRender& renderer) : renderer_(&renderer) {}

private:
    CControlRender* renderer_;  // not counted; cleared by Disconnect
    EventSourceSubscription subscription_;
};
