#pragma once
#include "engine/framework/CEventSourceSink.h"

class CControlRender;

// Hears the events of a renderer's widget and hands each to the renderer by
// name; the renderer's answer (false cancels the browser's default action)
// goes back as the result.
class CWidgetListener : public CEventSourceSink<CControlRender> {
public:
    HRESULT Invoke(DISPID id, std::uint16_t flags, const DispatchArguments& arguments,
                   Variant* result) override;

protected:
    explicit CWidgetListener(CControlRender& renderer) : CEventSourceSink(renderer) {}
};
