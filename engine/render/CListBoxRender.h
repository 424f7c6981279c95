#pragma once
#include <vector>

#include "engine/render/CControlRender.h"

// A list box of a selection control: one option per item, in document
// order, named by the item's id and showing its label; the items themselves
// are hidden. The options the control's value matches are selected; the
// user's choice goes back to the control when the list changes.
class CListBoxRender : public CControlRender {
public:
    HRESULT FireInit() override;
    HRESULT FireRefresh() override;
    HRESULT FireFocus() override { return E_NOTIMPL; }
    bool OnWidgetEvent(const std::string& type) override;

protected:
    // The list's HTML: a single or a multiple selection list.
    virtual const char* ListHtml() const = 0;
    // Hands the chosen items (in option order) to the control.
    virtual void Choose(const std::vector<ComPtr<IHTMLElement>>& chosen) = 0;
};
