/*
 * Draws a selection control as an HTML list box and keeps the two in step. FireRefresh hides each
 * item and rewrites the options, one per item: each option's value is the item's id, its text is
 * the item's label, and it is selected when the control selects that item. When the list changes,
 * OnWidgetEvent maps the selected options back to items by id and passes them to the subclass's
 * Choose.
 */
#include "engine/render/CListBoxRender.h"

#include "engine/controls/IXFormsAbstractSelect.h"
#include "engine/controls/IXFormsSelectItem.h"
#include "engine/render/SelectRenderItems.h"
#include "platform/browser/IHTMLDOMNode.h"
#include "platform/browser/IHTMLElement2.h"
#include "platform/browser/IHTMLStyle.h"
#include "platform/com/IDispatch.h"
#include "platform/text/HtmlText.h"

namespace {

// Sets display none on the runtime style; an element without IHTMLElement2 or a style stays as it
// is.
void Hide(IHTMLElement* element)
{
    ComPtr<IHTMLStyle> style;
    ComPtr<IHTMLElement2> styled = ComPtr<IHTMLElement>(element).query<IHTMLElement2>();
    if (styled && SUCCEEDED(styled->get_runtimeStyle(style.put())) && style) style->put_display(BStr("none"));
}

// Reads the option's selected property by name through IDispatch; any failure, or a value that
// won't convert to a boolean, counts as not selected.
bool OptionIsSelected(IHTMLElement* option)
{
    Variant selected;
    ComPtr<IDispatch> object = ComPtr<IHTMLElement>(option).query<IDispatch>();
    if (!object || FAILED(InvokeByName(object.get(), "selected", DISPATCH_PROPERTYGET, {}, &selected)))
        return false;
    Variant flag;
    return SUCCEEDED(selected.changeType(VT_BOOL, flag)) && flag.asBool();
}

// Only a string attribute counts; anything else gives an empty string, which ElementById turns
// into no element.
BStr AttributeText(IHTMLElement* element, const char* name)
{
    Variant value;
    if (FAILED(element->getAttribute(BStr(name), 0, &value)) || value.type() != VT_BSTR) return BStr();
    return value.asString();
}

}  // namespace

HRESULT CListBoxRender::FireInit()
{
    // A failed build returns at once, before subscribing or refreshing.
    if (HRESULT hr = BuildWidget(ListHtml()); FAILED(hr)) return hr;
    SubscribeWidget();
    return FireRefresh();
}

// The options are written afresh from the items, so that the list always
// has exactly one option per item.
HRESULT CListBoxRender::FireRefresh()
{
    ComPtr<IXFormsControl> control = OwningControl();
    ComPtr<IXFormsAbstractSelect> select = control.query<IXFormsAbstractSelect>();
    if (!select || !widget()) return S_OK;
    VARIANT_BOOL relevant = VARIANT_TRUE;
    control->isRelevant(&relevant);
    PutWidgetProperty("disabled", Variant(!IsTrue(relevant)));

    std::string options;
    bool anySelected = false;
    // ItemsOf returns only elements that answer to IXFormsSelectItem, so asItem below is never
    // empty.
    for (const ComPtr<IHTMLElement>& item : select_render_items::ItemsOf(OwningElement().get())) {
        Hide(item.get());
        std::string text;
        std::string value;
        // An item without a label gets an option with empty text and no value attribute, so
        // choosing it maps to no item.
        if (ComPtr<IHTMLElement> label = select_render_items::LabelOf(item.get())) {
            BStr labelText;
            label->get_innerText(&labelText);
            text = labelText.str();
            value = " value=\"" + html_text::Escape(select_render_items::EnsureId(item.get()).str()) + "\"";
        }
        ComPtr<IXFormsSelectItem> asItem = item.query<IXFormsSelectItem>();
        VARIANT_BOOL selected = VARIANT_FALSE;
        select->isSelected(asItem.get(), &selected);
        asItem->put_selected(selected);
        anySelected = anySelected || IsTrue(selected);
        options += "<option" + value + (IsTrue(selected) ? " selected=\"selected\"" : "") + ">" +
                   html_text::Escape(text) + "</option>";
    }
    widget()->put_innerHTML(BStr(options));

    // A closed selection whose value matches no item is out of range.
    VARIANT_BOOL restricted = VARIANT_TRUE;
    select->get_restricted(&restricted);
    // For example, a restricted selection with no matching item is out of range; an open one is
    // always in range. A failed get_restricted keeps the default, restricted.
    control->setInRange(ToVariantBool(anySelected || !IsTrue(restricted)));
    return S_OK;
}

// A read-only control puts the list back as its node says.
bool CListBoxRender::OnWidgetEvent(const std::string& type)
{
    ComPtr<IXFormsControl> control = OwningControl();
    if (!control || type != "change" || !widget()) return true;
    VARIANT_BOOL readonly = VARIANT_FALSE;
    control->isReadonly(&readonly);
    if (IsTrue(readonly)) {
        FireRefresh();
        return true;
    }
    std::vector<ComPtr<IHTMLElement>> chosen;
    ComPtr<IHTMLDOMNode> node;
    // Walks the widget's direct children; nodes that are not option elements, such as text, are
    // skipped.
    ComPtr<IHTMLElement>(widget()).query<IHTMLDOMNode>()->get_firstChild(node.put());
    for (; node;) {
        ComPtr<IHTMLElement> option = node.query<IHTMLElement>();
        if (option && select_render_items::IsTag(option.get(), "option") && OptionIsSelected(option.get())) {
            // The option's value is an item id looked up in the whole document, and an element
            // that is not an item is dropped; with options A and C selected, chosen holds the
            // items of A and C in that order.
            ComPtr<IHTMLElement> item =
                select_render_items::ElementById(widget(), AttributeText(option.get(), "value"));
            if (item && item.query<IXFormsSelectItem>()) chosen.push_back(std::move(item));
        }
        ComPtr<IHTMLDOMNode> next;
        node->get_nextSibling(next.put());
        node = std::move(next);
    }
    // Keeps this renderer alive for the length of Choose, whatever the control does in answer.
    ComPtr<CListBoxRender> keep(this);
    Choose(chosen);
    return true;
}
