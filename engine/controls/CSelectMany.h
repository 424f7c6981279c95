#pragma once
#include "engine/controls/CControlElement.h"
#include "engine/controls/IXFormsSelectMany.h"
#include "engine/framework/ElementClassIds.h"

// The select element: the user picks any set of items; their values, each
// once and separated by spaces (or copies of their nodes), become the bound
// node's content.
class CSelectMany : public CControlElement<CSelectMany, IXFormsSelectMany> {
public:
    static const Table& Members();

    // IXFormsAbstractSelect
    HRESULT isSelected(IXFormsSelectItem* item, VARIANT_BOOL* selected) override;
    HRESULT itemsDone() override;
    HRESULT get_restricted(VARIANT_BOOL* restricted) override;
    // IXFormsSelectMany
    HRESULT selectItems(const Variant& items) override;

    // A label or value inside changes what the renderer shows.
    HRESULT get_descendentDependent(VARIANT_BOOL* dependent) override;
};
