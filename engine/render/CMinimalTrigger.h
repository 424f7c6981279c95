#pragma once
#include "engine/controls/RendererClassIds.h"
#include "engine/render/CControlRender.h"

// A link with the control's label as caption; its own script activates the
// relevant control and never follows the link.
class CMinimalTrigger : public CControlRender {
public:
    HRESULT FireInit() override;
    HRESULT FireRefresh() override;
};
