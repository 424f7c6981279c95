#pragma once
#include "engine/controls/RendererClassIds.h"
#include "engine/render/CButtonListRender.h"

// The radio buttons of select1: one per labelled item, all in one group;
// only the first matching item shows as chosen. An open selection adds a
// radio button and a text field for a value no item has: the field shows
// the node's value and writes what the user types.
class CFullSelectOne : public CButtonListRender {
protected:
    std::string ButtonHtml() override;
    void BuildExtras(IXFormsAbstractSelect* select) override;
    bool SingleChoice() const override { return true; }
    bool ShowUnmatched(IXFormsControl* control, bool anySelected, bool restricted) override;
    void Clicked(IXFormsControl* control, const std::string& type, IHTMLElement* source) override;

private:
    std::string groupName_;
    ComPtr<IHTMLElement> openRadio_;
    ComPtr<IHTMLElement> openField_;
};
