/*
 * Shared logic of button lists for selection controls. FireInit subscribes to the control's own
 * element, because the buttons sit inside it beside item labels. Each refresh walks the items and
 * finds or makes each item's button. It then sets the button's checked and disabled state from the
 * select. Clicks or changes on inputs go to the subclass's Clicked unless the control is
 * read-only. Subclasses supply the markup, the single-choice rule, the unmatched display and click
 * handling.
 */
#include "engine/render/CButtonListRender.h"

#include "engine/controls/IXFormsAbstractSelect.h"
#include "engine/controls/IXFormsSelectItem.h"
#include "engine/render/SelectRenderItems.h"
#include "platform/browser/IHTMLDOMNode.h"
#include "platform/com/IDispatch.h"

HRESULT CButtonListRender::FireInit()
{
    ComPtr<IXFormsControl> control = OwningControl();
    if (!control) return E_FAIL;
    // The value is shown across many buttons, so the control gets no single value element.
    control->setValueElement(nullptr);
    // The query is empty when the control is no select, and BuildExtras then gets null.
    BuildExtras(control.query<IXFormsAbstractSelect>().get());
    SubscribeControlElement();
    return FireRefresh();
}

HRESULT CButtonListRender::FireRefresh()
{
    ComPtr<IXFormsControl> control = OwningControl();
    ComPtr<IXFormsAbstractSelect> select = control.query<IXFormsAbstractSelect>();
    if (!select) return S_OK;
    VARIANT_BOOL relevant = VARIANT_TRUE;
    control->isRelevant(&relevant);
    bool anySelected = false;
    for (const ComPtr<IHTMLElement>& item : select_render_items::ItemsOf(OwningElement().get())) {
        // create is true, so the first refresh that sees a label inserts its button.
        ComPtr<IHTMLElement> button = ButtonOf(item.get(), true);
        if (!button) continue;
        ComPtr<IXFormsSelectItem> asItem = item.query<IXFormsSelectItem>();
        VARIANT_BOOL selected = VARIANT_FALSE;
        // Once one item shows as chosen, a single choice shows no other.
        if (!(SingleChoice() && anySelected)) select->isSelected(asItem.get(), &selected);
        // The item's own selected flag follows what its button shows.
        asItem->put_selected(selected);
        PutProperty(button.get(), "checked", Variant(IsTrue(selected)));
        PutProperty(button.get(), "disabled", Variant(!IsTrue(relevant)));
        anySelected = anySelected || IsTrue(selected);
    }
    VARIANT_BOOL restricted = VARIANT_TRUE;
    select->get_restricted(&restricted);
    // ShowUnmatched decides the in-range state from whether any item showed as chosen.
    control->setInRange(ToVariantBool(ShowUnmatched(control.get(), anySelected, IsTrue(restricted))));
    return S_OK;
}

// Only clicks on inputs count; a read-only control shows its node again
// and the click's effect is undone.
bool CButtonListRender::OnWidgetEventAt(const std::string& type, IHTMLElement* source)
{
    // Change events count too, so extra text fields inside the control are heard.
    if ((type != "click" && type != "change") || !select_render_items::IsTag(source, "input")) return true;
    ComPtr<IXFormsControl> control = OwningControl();
    if (!control) return true;
    VARIANT_BOOL readonly = VARIANT_FALSE;
    control->isReadonly(&readonly);
    // This reference keeps the renderer alive until the handler returns, whatever the refresh or
    // Clicked releases.
    ComPtr<CButtonListRender> keep(this);
    if (IsTrue(readonly)) {
        // The refresh resets every button from the model, and false cancels the click's default
        // action.
        FireRefresh();
        return false;
    }
    Clicked(control.get(), type, source);
    return true;
}

ComPtr<IHTMLElement> CButtonListRender::ButtonOf(IHTMLElement* item, bool create)
{
    ComPtr<IHTMLElement> label = select_render_items::LabelOf(item);
    if (!label) return {};
    auto previous = [&] {
        ComPtr<IHTMLDOMNode> node;
        // Only the label's immediate previous sibling is considered, and it must be an input.
        label.query<IHTMLDOMNode>()->get_previousSibling(node.put());
        ComPtr<IHTMLElement> element = node.query<IHTMLElement>();
        return select_render_items::IsTag(element.get(), "input") ? element : ComPtr<IHTMLElement>();
    };
    if (ComPtr<IHTMLElement> button = previous()) return button;
    // The new button goes right before the label and is then found the same way; a failed insert
    // gives empty.
    if (!create || FAILED(label->insertAdjacentHTML(BStr("beforeBegin"), BStr(ButtonHtml())))) return {};
    return previous();
}

void CButtonListRender::PutProperty(IHTMLElement* element, const char* name, const Variant& value)
{
    ComPtr<IDispatch> object = ComPtr<IHTMLElement>(element).query<IDispatch>();
    if (object) InvokeByName(object.get(), name, DISPATCH_PROPERTYPUT, {value}, nullptr);
}

bool CButtonListRender::IsChecked(IHTMLElement* button)
{
    ComPtr<IDispatch> object = ComPtr<IHTMLElement>(button).query<IDispatch>();
    Variant checked;
    Variant flag;
    if (!object || FAILED(InvokeByName(object.get(), "checked", DISPATCH_PROPERTYGET, {}, &checked)))
        return false;
    // A failed get or conversion counts as unchecked.
    return SUCCEEDED(checked.changeType(VT_BOOL, flag)) && flag.asBool();
}
