/*
 * Implements the select control for many choices. A value item counts as chosen when its value is
 * one of the tokens of the control's value. A copy item counts as chosen when a matching child
 * exists under the bound node. selectItems builds the new selection from an array of chosen items:
 * as a space-joined token list set through SetValue, or, when any item carries a copy, as new
 * content of the bound node. itemsDone passes the finished list to selection_parts.
 */
#include "engine/controls/CSelectMany.h"

#include <algorithm>

#include "common/ServerObject.h"
#include "engine/controls/IXFormsSelectCopy.h"
#include "engine/controls/IXFormsSelectItem.h"
#include "engine/controls/IXFormsSelectValue.h"
#include "engine/controls/SelectionParts.h"
#include "engine/model/IMDGraph.h"
#include "engine/model/IXFormsModel.h"
#include "platform/com/ClassTable.h"
#include "platform/xml/dom/IXMLDOMNode.h"

namespace {

struct Registrar {
    Registrar() { class_table::Register(CLSID_SelectMany, {}, &ServerObject<CSelectMany>::Create); }
    ~Registrar() { class_table::Unregister(CLSID_SelectMany); }
} registrar;

// The item an array element names: an element whose behaviour is an item.
ComPtr<IXFormsSelectItem> ItemOf(const Variant& element)
{
    // Anything other than a non-null dispatch pointer yields no item, and selectItems skips it.
    if (element.type() != VT_DISPATCH || !element.asDispatch()) return {};
    return ComPtr<IDispatch>(element.asDispatch()).query<IXFormsSelectItem>();
}

}  // namespace

const CSelectMany::Table& CSelectMany::Members()
{
    static const Table table([] {
        using dispatch::Getter;
        std::vector<Table::Member> members = ControlMembers();
        // The read-only "restricted" member is added at dispatch id 40 after the control members.
        members.push_back({40, "restricted", Getter(&IXFormsAbstractSelect::get_restricted)});
        return members;
    }());
    return table;
}

// A copy item matches a child of the node that serialises the same; a value
// item matches one of the node's tokens. A null item value is chosen only
// when the node's value is null too.
HRESULT CSelectMany::isSelected(IXFormsSelectItem* item, VARIANT_BOOL* selected)
{
    if (!selected) return E_POINTER;
    *selected = VARIANT_FALSE;
    // A copy part takes precedence, and the value part is never consulted.
    if (ComPtr<IXFormsSelectCopy> copyPart = selection_parts::CopyPart(item)) {
        *selected = ToVariantBool(selection_parts::CopyIsAmong(contextNode(), copyPart.get()));
        return S_OK;
    }
    ComPtr<IXFormsSelectValue> valuePart = selection_parts::ValuePart(item);
    // An item with neither a copy nor a value is never selected.
    if (!valuePart) return S_OK;
    std::optional<BStr> itemValue = selection_parts::ReadValue(valuePart.get());
    Variant controlValue;
    if (!itemValue || FAILED(GetValue(&controlValue))) return S_OK;
    // A failing GetValue, or a value that is neither a string nor null, leaves the item
    // unselected.
    if (controlValue.type() != VT_BSTR && controlValue.type() != VT_NULL) return S_OK;
    const BStr current = controlValue.type() == VT_BSTR ? controlValue.asString() : BStr();
    // For example, the control value "a b c" yields the tokens a, b and c, so an item with value
    // "b" is selected and one with "d" is not.
    if (current.isNull() && itemValue->isNull()) {
        *selected = VARIANT_TRUE;
    } else if (!current.isEmpty() && !itemValue->isNull()) {
        const std::vector<std::string> tokens = selection_parts::Tokens(current.str());
        *selected = ToVariantBool(std::find(tokens.begin(), tokens.end(), itemValue->str()) != tokens.end());
    }
    return S_OK;
}

HRESULT CSelectMany::itemsDone()
{
    return selection_parts::ItemsDone(this);
}

HRESULT CSelectMany::get_restricted(VARIANT_BOOL* restricted)
{
    if (!restricted) return E_POINTER;
    *restricted = ToVariantBool(attribute("selection") != "open");
    return S_OK;
}

// The chosen items' values, each once, make the new value list; copies
// replace the node's content, with the value list as its text when there
// is one.
HRESULT CSelectMany::selectItems(const Variant& items)
{
    std::string list;
    ComPtr<IXMLDOMNode> fragment;
    const SafeArray* array = items.asArray();
    // An argument that is not an array counts as no items, which leads to an empty value below.
    for (const Variant& element : array ? array->items : std::vector<Variant>{}) {
        ComPtr<IXFormsSelectItem> item = ItemOf(element);
        if (!item) continue;
        if (ComPtr<IXFormsSelectCopy> copyPart = selection_parts::CopyPart(item.get())) {
            // Copies are gathered into fragment only while a node is bound.
            if (contextNode()) selection_parts::AppendCopy(contextNode(), copyPart.get(), fragment);
            continue;
        }
        std::optional<BStr> value = selection_parts::ReadValue(selection_parts::ValuePart(item.get()).get());
        if (!value || value->isNull()) continue;
        const std::vector<std::string> tokens = selection_parts::Tokens(list);
        // Duplicates are kept out: items with the values x, y and x give the list "x y".
        if (std::find(tokens.begin(), tokens.end(), value->str()) != tokens.end()) continue;
        if (!list.empty()) list += ' ';
        list += value->str();
    }
    // Once any copy was gathered, the node's content is replaced. The value list then becomes only
    // its text, and nullopt is passed when there were no values.
    if (fragment) {
        if (!contextNode()) return S_OK;
        selection_parts::ReplaceNodeContent(htmlElement(), graph().get(), model().get(), contextNode(),
                                            fragment.get(),
                                            list.empty() ? std::nullopt : std::optional<std::string>(list));
        return S_OK;
    }
    // Without copies, even an empty list is written, which clears the value.
    SetValue(Variant(BStr(list)));
    return S_OK;
}

HRESULT CSelectMany::get_descendentDependent(VARIANT_BOOL* dependent)
{
    if (!dependent) return E_POINTER;
    *dependent = VARIANT_TRUE;
    return S_OK;
}
