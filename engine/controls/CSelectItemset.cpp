/*
 * Implements the itemset. At content ready it keeps its content as the prototype. Each refresh or
 * dynamic change runs the shared render pass, which evaluates the nodeset through repeater_parts
 * and writes one item per node. When every generated item has reported, a select-end marker after
 * the itemset is written or rewritten, so that the enclosing control learns its list is complete.
 */
#include "engine/controls/CSelectItemset.h"

#include "common/ServerObject.h"
#include "engine/controls/IXFormsSelectEnd.h"
#include "engine/controls/RepeaterParts.h"
#include "engine/model/IXFormsModel.h"
#include "platform/browser/IHTMLDOMNode.h"
#include "platform/com/ClassTable.h"

namespace {

struct Registrar {
    Registrar() { class_table::Register(CLSID_SelectItemset, {}, &ServerObject<CSelectItemset>::Create); }
    ~Registrar() { class_table::Unregister(CLSID_SelectItemset); }
} registrar;

// This is the markup of the marker that is placed directly after the itemset.
constexpr const char* kSelectEndHtml = "<xforms:select-end/>";

}  // namespace

const CSelectItemset::Table& CSelectItemset::Members()
{
    static const Table table(ElementMembers());
    return table;
}

HRESULT CSelectItemset::HasPrototype(VARIANT_BOOL* has)
{
    if (!has) return E_POINTER;
    *has = ToVariantBool(hasPrototype_);
    return S_OK;
}

HRESULT CSelectItemset::GetPrototype(BStr* prototype)
{
    if (!prototype) return E_POINTER;
    *prototype = BStr(prototype_);
    return S_OK;
}

HRESULT CSelectItemset::IsBound(VARIANT_BOOL* bound)
{
    if (!bound) return E_POINTER;
    *bound = VARIANT_FALSE;
    return S_OK;
}

HRESULT CSelectItemset::Render()
{
    return RenderItems(htmlElement(), isReady(), hasPrototype_);
}

HRESULT CSelectItemset::Refresh()
{
    return Render();
}

HRESULT CSelectItemset::DynamicChange()
{
    // Without an element nothing is rendered; the result is S_FALSE either way.
    if (htmlElement()) Render();
    return S_FALSE;
}

HRESULT CSelectItemset::StaticChange()
{
    // State flags are read only after ready.
    if (!isReady()) return S_FALSE;
    ReadStateFlags();
    return S_OK;
}

HRESULT CSelectItemset::OnContentReady()
{
    HRESULT hr = XFormsContextBase::OnContentReady();
    if (FAILED(hr) || !htmlElement()) return hr;
    prototype_ = repeater_parts::TakePrototype(htmlElement());
    // The flag is set whatever TakePrototype returned, so the render pass treats the prototype as
    // known from here on.
    hasPrototype_ = true;
    return S_OK;
}

HRESULT CSelectItemset::OnDetach()
{
    // The pass's record of the node-set is dropped before the base detaches.
    forgetNodeList();
    return XFormsContextBase::OnDetach();
}

bool CSelectItemset::EvaluateNodeset(ComPtr<IXMLDOMNodeList>* list)
{
    return repeater_parts::EvaluateNodeset(contextSelf(), htmlElement(), model().get(), compiledNodeset_,
                                           list);
}

// A fresh marker each time, so that its document ready comes after the
// items that reported: the marker already in place is replaced, else one is
// written right after the itemset.
void CSelectItemset::OnAllItemsRendered()
{
    IHTMLElement* element = htmlElement();
    ComPtr<IHTMLDOMNode> node = ComPtr<IHTMLElement>(element).query<IHTMLDOMNode>();
    ComPtr<IHTMLDOMNode> next;
    // With no DOM node, or when the sibling lookup fails, no marker is written.
    if (!node || FAILED(node->get_nextSibling(next.put()))) return;
    // The sibling counts as the marker only if it is an element with the select-end behaviour.
    // Rewriting its outer HTML makes a new marker element instead of adding a second marker.
    if (ComPtr<IHTMLElement> marker = next.query<IHTMLElement>(); marker && next.query<IXFormsSelectEnd>()) {
        marker->put_outerHTML(BStr(kSelectEndHtml));
        return;
    }
    // afterEnd makes the marker the itemset's next sibling, where the next pass looks for it.
    element->insertAdjacentHTML(BStr("afterEnd"), BStr(kSelectEndHtml));
}
