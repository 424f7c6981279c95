#pragma once
#include "engine/controls/CControlElement.h"
#include "engine/controls/IXFormsButton.h"
#include "engine/controls/IXFormsSpecialLabelContainer.h"
#include "engine/framework/ElementClassIds.h"

// The trigger element: a button (or a link) whose activation runs the
// listeners and actions attached to it. Its renderer draws its label as the
// button's caption, so the label itself is not shown.
class CTrigger : public CControlElement<CTrigger, IXFormsButton, IXFormsSpecialLabelContainer> {
public:
    static const Table& Members();

    // IXFormsSpecialLabelContainer
    HRESULT SetCaption(const BStr&) override { return S_OK; }
    HRESULT IsLabelVisible(VARIANT_BOOL* visible) override;
};
