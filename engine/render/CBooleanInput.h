#pragma once
#include "engine/controls/RendererClassIds.h"
#include "engine/render/CControlRender.h"

// A check box: ticked for "true" or "1"; a click writes "true" or "false",
// and is cancelled while the control is read-only.
class CBooleanInput : public CControlRender {
public:
    HRESULT FireInit() override;
    HRESULT FireRefresh() override;
    bool OnWidgetEvent(const std::string& type) override;
};
