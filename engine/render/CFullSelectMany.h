#pragma once
#include "engine/controls/RendererClassIds.h"
#include "engine/render/CButtonListRender.h"

// The check boxes of select: one per labelled item; the ticked items make
// the value.
class CFullSelectMany : public CButtonListRender {
protected:
    std::string ButtonHtml() override { return "<input type='checkbox'/>"; }
    bool SingleChoice() const override { return false; }
    bool ShowUnmatched(IXFormsControl*, bool anySelected, bool restricted) override
    {
        return anySelected || !restricted;
    }
    void Clicked(IXFormsControl* control, const std::string& type, IHTMLElement* source) override;
};
