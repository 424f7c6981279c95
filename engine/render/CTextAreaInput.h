#pragma once
#include "engine/controls/RendererClassIds.h"
#include "engine/render/CControlRender.h"

// A multi-line text field: shows the value and writes what the user typed
// when the field changes.
class CTextAreaInput : public CControlRender {
public:
    HRESULT FireInit() override;
    HRESULT FireRefresh() override;
    bool OnWidgetEvent(const std::string& type) override;
};
