#pragma once
#include "engine/controls/CControlElement.h"
#include "engine/controls/IXFormsSelectChoices.h"
#include "engine/controls/IXFormsSpecialLabelContainer.h"
#include "engine/framework/ElementClassIds.h"

// The choices element: a group of items inside a selection control. Its
// label is not shown in place; it is the caption of the group, given to a
// renderer of the group when there is one.
class CSelectChoices
    : public CControlElement<CSelectChoices, IXFormsSelectChoices, IXFormsSpecialLabelContainer> {
public:
    static const Table& Members();

    // IXFormsSpecialLabelContainer
    HRESULT SetCaption(const BStr& caption) override;
    HRESULT IsLabelVisible(VARIANT_BOOL* visible) override;
};
