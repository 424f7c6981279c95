#pragma once
#include "engine/controls/IXFormsLabel.h"
#include "engine/framework/CXFormsContextElement.h"
#include "engine/framework/ElementClassIds.h"

struct IXFormsSpecialLabelContainer;

// The label element: shows its page content, or its bound value in place of
// it; inside a parent that draws its own caption (a button) it is hidden and
// hands the parent its text instead.
class CXFormsLabel : public CXFormsContextElement<CXFormsLabel, IXFormsLabel> {
public:
    static const Table& Members();

    HRESULT StaticChange() override;
    HRESULT get_descendentDependent(VARIANT_BOOL* dependent) override;

private:
    // The parent when it is a container that hides its label.
    ComPtr<IXFormsSpecialLabelContainer> HidingContainer(bool* visible);
};
