#pragma once
#include "engine/controls/CControlElement.h"
#include "engine/controls/IXFormsSpecialLabelContainer.h"
#include "engine/controls/IXFormsSubmit.h"
#include "engine/framework/ElementClassIds.h"

// The submit element: a button whose activation starts the submission its
// "submission" attribute names.
class CSubmit : public CControlElement<CSubmit, IXFormsSubmit, IXFormsSpecialLabelContainer> {
public:
    static const Table& Members();

    // IXFormsSpecialLabelContainer
    HRESULT SetCaption(const BStr&) override { return S_OK; }
    HRESULT IsLabelVisible(VARIANT_BOOL* visible) override;

protected:
    // Activation dispatches xforms-submit at the submission; "xforms-focus"
    // does nothing here.
    HRESULT RunDefaultAction(const BStr& type, IDOMEventObject* event) override;
};
