#pragma once
#include "engine/controls/RendererClassIds.h"
#include "engine/render/CControlRender.h"

// A push button with the control's label as caption; a click activates the
// control. It is disabled while the control is not relevant.
class CTriggerRender : public CControlRender {
public:
    HRESULT FireInit() override;
    HRESULT FireRefresh() override;
    bool OnWidgetEvent(const std::string& type) override;
};
