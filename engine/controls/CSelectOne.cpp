/*
 * Runs the select1 control: it registers the class, adds "restricted" to the control member table,
 * tests whether an item matches the bound node, and writes a chosen item back. Both isSelected and
 * selectItem look for the item's value part first and its copy part second, using the
 * selection_parts helpers. A value item is written through SetValue, the same path typed input
 * takes. A copy item replaces the node's content through the graph and model.
 */
#include "engine/controls/CSelectOne.h"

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

// A namespace-scope object: it registers the factory while the module is loading and unregisters
// it when the module unloads.
struct Registrar {
    Registrar() { class_table::Register(CLSID_SelectOne, {}, &ServerObject<CSelectOne>::Create); }
    ~Registrar() { class_table::Unregister(CLSID_SelectOne); }
} registrar;

}  // namespace

const CSelectOne::Table& CSelectOne::Members()
{
    // The table is built once, on the first call, as the shared control members plus "restricted"
    // under number 40.
    static const Table table([] {
        using dispatch::Getter;
        std::vector<Table::Member> members = ControlMembers();
        members.push_back({40, "restricted", Getter(&IXFormsAbstractSelect::get_restricted)});
        return members;
    }());
    return table;
}

// An empty item value matches an empty node; any other must equal the
// node's value exactly. A copy item matches a child of the node that
// serialises the same.
HRESULT CSelectOne::isSelected(IXFormsSelectItem* item, VARIANT_BOOL* selected)
{
    // After the null check the result starts false, so every early return reports the item as not
    // selected.
    if (!selected) return E_POINTER;
    *selected = VARIANT_FALSE;
    if (ComPtr<IXFormsSelectValue> valuePart = selection_parts::ValuePart(item)) {
        std::optional<BStr> itemValue = selection_parts::ReadValue(valuePart.get());
        Variant controlValue;
        // A missing item value or a failed read of the control's value means not selected, yet the
        // call still succeeds.
        if (!itemValue || FAILED(GetValue(&controlValue))) return S_OK;
        // Only a string or null control value can match, and null counts as empty. So item ""
        // matches a null node, while item "a" does not match node "a " because the comparison is
        // exact.
        if (controlValue.type() != VT_BSTR && controlValue.type() != VT_NULL) return S_OK;
        const std::string current = controlValue.type() == VT_BSTR ? controlValue.asString().str() : "";
        *selected = ToVariantBool(itemValue->isEmpty() ? current.empty() : itemValue->str() == current);
        return S_OK;
    }
    // An item with neither a value part nor a copy part stays unselected.
    if (ComPtr<IXFormsSelectCopy> copyPart = selection_parts::CopyPart(item))
        *selected = ToVariantBool(selection_parts::CopyIsAmong(contextNode(), copyPart.get()));
    return S_OK;
}

HRESULT CSelectOne::itemsDone()
{
    return selection_parts::ItemsDone(this);
}

HRESULT CSelectOne::get_restricted(VARIANT_BOOL* restricted)
{
    // An absent attribute also counts as restricted, and the comparison with "open" is
    // case-sensitive.
    if (!restricted) return E_POINTER;
    *restricted = ToVariantBool(attribute("selection") != "open");
    return S_OK;
}

// An item's value is written as typed input is; an item's copy replaces the
// node's content. An item with neither changes nothing.
HRESULT CSelectOne::selectItem(IXFormsSelectItem* item)
{
    // A null item is an invalid argument here, whereas isSelected accepts any item.
    if (!item) return E_INVALIDARG;
    if (ComPtr<IXFormsSelectValue> valuePart = selection_parts::ValuePart(item)) {
        Variant value;
        // If the item has both parts, its value wins. A failed getValue (a value element that is
        // not ready fails) leaves the node unchanged.
        if (SUCCEEDED(valuePart->getValue(&value))) SetValue(value);
        return S_OK;
    }
    ComPtr<IXFormsSelectCopy> copyPart = selection_parts::CopyPart(item);
    // With no copy part or no bound node, nothing is written.
    if (!copyPart || !contextNode()) return S_OK;
    ComPtr<IXMLDOMNode> fragment;
    // A copy that cannot be built is dropped without any error.
    if (FAILED(selection_parts::AppendCopy(contextNode(), copyPart.get(), fragment))) return S_OK;
    selection_parts::ReplaceNodeContent(htmlElement(), graph().get(), model().get(), contextNode(),
                                        fragment.get(), std::nullopt);
    return S_OK;
}

HRESULT CSelectOne::get_descendentDependent(VARIANT_BOOL* dependent)
{
    if (!dependent) return E_POINTER;
    *dependent = VARIANT_TRUE;
    return S_OK;
}
