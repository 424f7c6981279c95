#pragma once
#include <string>

#include "engine/render/CControlRender.h"

struct IXFormsAbstractSelect;

// Buttons of a selection control in place: each item with a label gets a
// button (a check box or a radio button) right before its label, made on
// the first refresh that sees the label and found there again later. Items
// without a label get none. Clicks on the buttons reach the renderer through
// the control's element.
class CButtonListRender : public CControlRender {
public:
    HRESULT FireInit() override;
    HRESULT FireRefresh() override;
    HRESULT FireFocus() override { return E_NOTIMPL; }
    bool OnWidgetEventAt(const std::string& type, IHTMLElement* source) override;

protected:
    // The HTML of a new button.
    virtual std::string ButtonHtml() = 0;
    // Called before the first refresh.
    virtual void BuildExtras(IXFormsAbstractSelect*) {}
    // Whether one item only may be shown as chosen.
    virtual bool SingleChoice() const = 0;
    // Shows what no item shows, given whether some item is chosen; returns
    // whether the control is in range.
    virtual bool ShowUnmatched(IXFormsControl* control, bool anySelected, bool restricted) = 0;
    // The user clicked a button (or changed an extra field) of a writable
    // control.
    virtual void Clicked(IXFormsControl* control, const std::string& type, IHTMLElement* source) = 0;

    // The button before the item's label, made when there is none yet.
    ComPtr<IHTMLElement> ButtonOf(IHTMLElement* item, bool create);
    static void PutProperty(IHTMLElement* element, const char* name, const Variant& value);
    static bool IsChecked(IHTMLElement* button);
};
