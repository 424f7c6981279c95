#include "engine/controls/CSelectItem.h"

#include "common/ServerObject.h"
#include "engine/controls/IXFormsSelectItemset.h"
#include "engine/framework/ElementLookup.h"
#include "engine/framework/EventSystemAccess.h"
#include "platform/browser/IHTMLElement.h"
#include "platform/com/ClassTable.h"

namespace {

struct Registrar {
    Registrar() { class_table::Register(CLSID_SelectItem, {}, &ServerObject<CSelectItem>::Create); }
    ~Registrar() { class_table::Unregister(CLSID_SelectItem); }
} registrar;

}  // namespace

const CSelectItem::Table& CSelectItem::Members()
{
    static const Table table([] {
        using dispatch::Property;
        std::vector<Table::Member> members = ElementMembers();
        members.push_back(
            {20, "selected", Property(&IXFormsSelectItem::get_selected, &IXFormsSelectItem::put_selected)});
        return members;
    }());
    return table;
}

// A new context leaves the item unchosen until its control says otherwise.
HRESULT CSelectItem::SetContext(IXMLDOMNode* contextNode, std::uint32_t position, std::uint32_t size)
{
    hasOwnContext_ = true;
    setContext(IdentityOf(contextNode), size, position);
    return put_selected(VARIANT_FALSE);
}

HRESULT CSelectItem::put_selected(VARIANT_BOOL selected)
{
    const bool wanted = IsTrue(selected);
    if (wanted == selected_) return S_OK;
    selected_ = wanted;
    DispatchXFormsEvent(htmlElement(), BStr(wanted ? "xforms-select" : "xforms-deselect"), nullptr);
    return S_OK;
}

HRESULT CSelectItem::get_selected(VARIANT_BOOL* selected)
{
    if (!selected) return E_POINTER;
    *selected = ToVariantBool(selected_);
    return S_OK;
}

HRESULT CSelectItem::GetItemElement(IHTMLElement** element)
{
    if (!element) return E_POINTER;
    *element = ComPtr<IHTMLElement>(htmlElement()).detach();
    return *element ? S_OK : E_FAIL;
}

HRESULT CSelectItem::IsFilled(VARIANT_BOOL* filled)
{
    if (!filled) return E_POINTER;
    *filled = ToVariantBool(filled_);
    return S_OK;
}

// An item that an itemset generated (a child of the itemset) takes the
// itemset's prototype as its content and reports back; an item written in
// the page keeps its content. An item taken out of the page before this
// (released, or with no itemset above it any more) reports nothing.
HRESULT CSelectItem::OnDocumentReady()
{
    XFormsContextBase::OnDocumentReady();
    filled_ = true;
    IHTMLElement* element = htmlElement();
    if (!element) return S_OK;
    ComPtr<IXFormsSelectItemset> itemset = element_lookup::ParentOf(element).query<IXFormsSelectItemset>();
    if (!itemset) return S_OK;
    BStr prototype;
    if (SUCCEEDED(itemset->GetPrototype(&prototype))) element->put_innerHTML(prototype);
    itemset->ChildRendered();
    return S_OK;
}

HRESULT CSelectItem::IsBound(VARIANT_BOOL* bound)
{
    if (!bound) return E_POINTER;
    *bound = ToVariantBool(hasOwnContext_);
    return S_OK;
}
