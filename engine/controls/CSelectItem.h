#pragma once
#include "engine/controls/IXFormsSelectItem.h"
#include "engine/framework/CXFormsContextElement.h"
#include "engine/framework/ElementClassIds.h"

// The item element: one choice of a selection control. An item written in
// the page takes its context from its parent; an item that an itemset
// generates is given its node, position and size. The selected flag is the
// renderer's record of whether the item is shown as chosen; changing it
// raises "xforms-select" or "xforms-deselect" at the item. A generated item
// fills itself with its itemset's prototype at document ready and reports
// back to the itemset.
class CSelectItem : public CXFormsContextElement<CSelectItem, IXFormsSelectItem> {
public:
    static const Table& Members();

    // IXFormsGeneratedItem
    HRESULT SetContext(IXMLDOMNode* contextNode, std::uint32_t position, std::uint32_t size) override;
    HRESULT GetItemElement(IHTMLElement** element) override;
    HRESULT IsFilled(VARIANT_BOOL* filled) override;
    // IXFormsSelectItem
    HRESULT put_selected(VARIANT_BOOL selected) override;
    HRESULT get_selected(VARIANT_BOOL* selected) override;

    // Its context changes only through SetContext.
    HRESULT UpdateEvaluationContext() override { return S_OK; }
    HRESULT IsBound(VARIANT_BOOL* bound) override;

protected:
    HRESULT OnDocumentReady() override;

private:
    bool hasOwnContext_ = false;
    bool selected_ = false;
    bool filled_ = false;
};
