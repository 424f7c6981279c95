#pragma once
#include "engine/controls/CControlElement.h"
#include "engine/controls/IXFormsSelectOne.h"
#include "engine/framework/ElementClassIds.h"

// The select1 element: the user picks one item, whose value (or a copy of
// whose node) becomes the bound node's content.
class CSelectOne : public CControlElement<CSelectOne, IXFormsSelectOne> {
public:
    static const Table& Members();

    // IXFormsAbstractSelect
    HRESULT isSelected(IXFormsSelectItem* item, VARIANT_BOOL* selected) override;
    HRESULT itemsDone() override;
    HRESULT get_restricted(VARIANT_BOOL* restricted) override;
    // IXFormsSelectOne
    HRESULT selectItem(IXFormsSelectItem* item) override;

    // A label or value inside changes what the renderer shows.
    HRESULT get_descendentDependent(VARIANT_BOOL* dependent) override;
};
