#pragma once
#include "engine/controls/RendererClassIds.h"
#include "engine/render/CControlRender.h"

// A one-line text field: shows the value, its read-only and disabled
// state, writes what the user typed when the field changes, and reports
// focus entering and leaving it.
class CFullInputRender : public CControlRender {
public:
    HRESULT FireInit() override;
    HRESULT FireRefresh() override;
    bool OnWidgetEvent(const std::string& type) override;

protected:
    // The field's markup; the password field differs only in it.
    virtual const char* WidgetHtml() const;
};
