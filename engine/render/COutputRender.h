#pragma once
#include "engine/controls/RendererClassIds.h"
#include "engine/render/CControlRender.h"

// Plain text: the span itself shows the value; no widget, no focus.
class COutputRender : public CControlRender {
public:
    HRESULT FireInit() override;
    HRESULT FireRefresh() override;
    HRESULT FireFocus() override;
};
