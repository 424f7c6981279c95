#pragma once
#include "engine/controls/IXFormsSelectItem.h"
#include "engine/framework/CXFormsContextElement.h"
#include "engine/framework/ElementClassIds.h"

// The item element: one choice of a selection control. An item written in
// the page takes its context from its parent; an item that an itemset
// generates is given its node, position and size. The selected flag is the
// renderer's record of whether the item is shown as chosen; changing it
// raises "xforms-select" or "xforms-deselect" at the item.
class CSelectItem : public CXFormsContextElement<CSelectItem, IXFormsSelectItem> {
public:
    static const Table& Members();

    // IXFormsSelectItem
    HRESULT SetContext(IUnknown* contextNode, std::uint32_t position, std::uint32_t size) override;
    HRESULT put_selected(VARIANT_BOOL selected) override;
    HRESULT get_selected(VARIANT_BOOL* selected) override;
    HRESULT get_element(IHTMLElement** element) override;

    // Its context changes only through SetContext.
    HRESULT UpdateEvaluationContext() override { return S_OK; }
    HRESULT IsBound(VARIANT_BOOL* bound) override;

private:
    bool hasOwnContext_ = false;
    bool selected_ = false;
};
