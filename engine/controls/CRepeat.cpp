/*
 * Runs a repeat element. On content ready it takes its content as the item prototype and reads
 * startindex. It renders items from its node-set through RenderItems and keeps the model's index
 * object for its id. Across a render the index is steered in order: BeforeNodesetChange decides
 * whether a first selection is pending, OnItemBound picks the item at the start index, and
 * AfterRender falls back to the first or last item. Removals, inserts and deletes move the index
 * of this repeat or of repeats nested in the affected items.
 */
#include "engine/controls/CRepeat.h"

#include <cmath>
#include <limits>

#include "common/ServerObject.h"
#include "engine/controls/RepeaterParts.h"
#include "engine/model/IXFormsModel.h"
#include "platform/browser/IHTMLElementCollection.h"
#include "platform/com/ClassTable.h"
#include "platform/text/NumberText.h"
#include "platform/xml/dom/IXMLDOMNode.h"

namespace {

struct Registrar {
    Registrar() { class_table::Register(CLSID_Repeat, {}, &ServerObject<CRepeat>::Create); }
    ~Registrar() { class_table::Unregister(CLSID_Repeat); }
} registrar;

ComPtr<IHTMLElement> ParentOf(IHTMLElement* element)
{
    ComPtr<IHTMLElement> parent;
    if (element) element->get_parentElement(parent.put());
    return parent;
}

// The nearest ancestor (not the element itself) whose behaviour is an I.
template <class I>
ComPtr<I> EnclosingBehavior(IHTMLElement* element, ComPtr<IHTMLElement>* at = nullptr)
{
    for (ComPtr<IHTMLElement> above = ParentOf(element); above; above = ParentOf(above.get()))
        if (ComPtr<I> found = above.query<I>()) {
            if (at) *at = above;
            return found;
        }
    return {};
}

ComPtr<IXFormsRepeatItem> RepeatItemOf(IXFormsGeneratedItem* item)
{
    return ComPtr<IXFormsGeneratedItem>(item).query<IXFormsRepeatItem>();
}

// True when node is candidate or one of candidate's ancestors is: the node
// lies inside candidate.
bool IsOrIsInside(IXMLDOMNode* node, IUnknown* candidate)
{
    ComPtr<IXMLDOMNode> walk(node);
    while (walk) {
        if (SameIdentity(walk.get(), candidate)) return true;
        ComPtr<IXMLDOMNode> parent;
        if (FAILED(walk->get_parentNode(parent.put()))) break;
        walk = parent;
    }
    return false;
}

// A page number as an index from 0: finite values are clamped to the range
// of a 32-bit index before they are converted.
std::int32_t StartIndexOf(double value)
{
    constexpr double low = std::numeric_limits<std::int32_t>::min() / 2;
    constexpr double high = std::numeric_limits<std::int32_t>::max() / 2;
    // Halving the 32-bit limits keeps the truncated value minus 1 inside std::int32_t; 3.7 gives 3
    // then 2, 0 gives -1, and 1e12 clamps to 1073741823 and gives 1073741822.
    return static_cast<std::int32_t>(std::trunc(std::clamp(value, low, high))) - 1;
}

}  // namespace

const CRepeat::Table& CRepeat::Members()
{
    static const Table table(ElementMembers());
    return table;
}

HRESULT CRepeat::HasPrototype(VARIANT_BOOL* has)
{
    if (!has) return E_POINTER;
    *has = ToVariantBool(hasPrototype_);
    return S_OK;
}

HRESULT CRepeat::GetPrototype(BStr* prototype)
{
    if (!prototype) return E_POINTER;
    *prototype = BStr(prototype_);
    return S_OK;
}

// A repeat always reports itself unbound.
HRESULT CRepeat::IsBound(VARIANT_BOOL* bound)
{
    if (!bound) return E_POINTER;
    *bound = VARIANT_FALSE;
    return S_OK;
}

HRESULT CRepeat::Render()
{
    VARIANT_BOOL has = VARIANT_FALSE;
    HasPrototype(&has);
    // Renders even before the element is ready, passing readiness and the prototype flag on to
    // RenderItems.
    return RenderItems(htmlElement(), isReady(), IsTrue(has));
}

HRESULT CRepeat::Refresh()
{
    return Render();
}

HRESULT CRepeat::DynamicChange()
{
    // A repeat with no element is not rendered; the result is S_FALSE either way.
    if (htmlElement()) Render();
    return S_FALSE;
}

HRESULT CRepeat::StaticChange()
{
    if (!isReady()) return S_FALSE;
    ReadStateFlags();
    return S_OK;
}

// The content is the prototype (see repeater_parts::TakePrototype); a
// repeat inside another repeat starts at its first item.
HRESULT CRepeat::OnContentReady()
{
    HRESULT hr = XFormsContextBase::OnContentReady();
    IHTMLElement* element = htmlElement();
    // If the base handler fails or there is no element, no prototype is taken and startindex is
    // not read.
    if (FAILED(hr) || !element) return hr;
    prototype_ = repeater_parts::TakePrototype(element);
    hasPrototype_ = true;

    // The default 0 selects the first item; a nested repeat keeps it, and so does a startindex
    // that is not a finite number.
    startIndex_ = 0;
    if (!EnclosingBehavior<IXFormsRepeat>(element)) {
        if (std::optional<std::string> start = attribute("startindex"))
            if (std::optional<double> value = number_text::ParseDecimal(*start);
                value && std::isfinite(*value))
                startIndex_ = StartIndexOf(*value);
    }
    return S_OK;
}

HRESULT CRepeat::OnDetach()
{
    // The model releases the index under this repeat's id before the reference is dropped, and the
    // node list is forgotten before the base detaches.
    if (index_) {
        index_->ReleaseRepeat();
        index_.reset();
    }
    forgetNodeList();
    return XFormsContextBase::OnDetach();
}

bool CRepeat::EnsureIndexObject()
{
    if (index_) return true;
    if (!htmlElement()) return false;
    BStr id;
    htmlElement()->get_id(&id);
    ComPtr<IXFormsModel> owner = model();
    // An index object needs a non-empty id and a model, which keys index objects by repeat id;
    // once made, it is kept until detach.
    if (id.str().empty() || !owner) return false;
    owner->AddIndexObject(id, index_.put());
    return static_cast<bool>(index_);
}

HRESULT CRepeat::GetIndexObject(IXFormsIndex** index)
{
    if (!index) return E_POINTER;
    EnsureIndexObject();
    *index = ComPtr<IXFormsIndex>(index_).detach();
    return S_OK;
}

bool CRepeat::EvaluateNodeset(ComPtr<IXMLDOMNodeList>* list)
{
    return repeater_parts::EvaluateNodeset(contextSelf(), htmlElement(), model().get(), compiledNodeset_,
                                           list);
}

// Keeps the index on an item of the new node-set. Before the repeat has a
// current item (and while every item enclosing it is current), the render
// pass applies the start index instead. A repeat inside an item that is not
// current keeps its index as it is.
void CRepeat::BeforeNodesetChange(IXMLDOMNodeList*, IXMLDOMNodeList* newList)
{
    if (!EnsureIndexObject()) return;
    std::int32_t current = 0;
    index_->GetIndex(&current);
    initialSelectionPending_ = true;
    bool outsideCurrent = false;
    // Ancestor items whose repeat has index 0 are skipped. The selection stays pending only while
    // this repeat has index 0 and every item checked is current.
    for (ComPtr<IHTMLElement> above = ParentOf(htmlElement()); above && initialSelectionPending_;
         above = ParentOf(above.get())) {
        ComPtr<IXFormsRepeatItem> item = above.query<IXFormsRepeatItem>();
        if (!item) continue;
        ComPtr<IXFormsRepeat> outer = ParentOf(above.get()).query<IXFormsRepeat>();
        ComPtr<IXFormsIndex> outerIndex;
        if (outer) outer->GetIndexObject(outerIndex.put());
        std::int32_t outerPosition = 0;
        if (!outerIndex || FAILED(outerIndex->GetIndex(&outerPosition)) || outerPosition == 0) continue;
        ComPtr<IXFormsRepeatItem> outerCurrent;
        outerIndex->GetRepeatItem(outerCurrent.put());
        const bool isCurrent = SameIdentity(item.get(), outerCurrent.get());
        if (!isCurrent) outsideCurrent = true;
        if (current != 0 || !isCurrent) initialSelectionPending_ = false;
    }
    if (current != 0) initialSelectionPending_ = false;
    // A pending first selection is left to the render pass, and a repeat inside a non-current item
    // keeps its index.
    if (initialSelectionPending_ || outsideCurrent) return;
    long length = 0;
    if (newList) newList->get_length(&length);
    // An empty node-set clears the index, and a shorter one moves it to the new last item (index 5
    // with 3 nodes becomes 3); otherwise it stays.
    if (length == 0)
        index_->SetIndexByItem(nullptr);
    else if (length < current)
        index_->SetIndexByIndex(static_cast<std::int32_t>(length), VARIANT_FALSE);
}

void CRepeat::OnItemBound(std::uint32_t position, IXFormsGeneratedItem* item)
{
    if (!initialSelectionPending_ || !index_) return;
    // startIndex_ counts from 0: startindex "2" gives 1 and selects the item bound at position 1.
    if (static_cast<std::int64_t>(position) == startIndex_) {
        initialSelectionPending_ = false;
        index_->SetIndexByItem(RepeatItemOf(item).get());
    }
}

// A start index before the first item selects the first, one past the last
// item selects the last.
void CRepeat::AfterRender()
{
    if (!initialSelectionPending_ || !index_ || !nodeList()) return;
    std::vector<Item> items = ItemsOf(htmlElement());
    if (items.empty()) return;
    // Still pending means no bound item matched; e.g. "0" gives -1 and selects the first item, and
    // "9" with four items selects the last. An in-range start index only clears the flag.
    initialSelectionPending_ = false;
    if (startIndex_ < 0)
        index_->SelectRepeatItem(RepeatItemOf(items.front().item.get()).get());
    else if (static_cast<std::size_t>(startIndex_) >= items.size())
        index_->SelectRepeatItem(RepeatItemOf(items.back().item.get()).get());
}

// Repeats inside a removed item whose current item lies in it drop it.
void CRepeat::OnItemRemoved(std::uint32_t, IXFormsGeneratedItem* item)
{
    if (!index_ || !item) return;
    ComPtr<IHTMLElement> element;
    item->GetItemElement(element.put());
    ComPtr<IHTMLElementCollection> all;
    std::int32_t length = 0;
    // get_all covers every descendant of the removed item, so nested repeats at any depth are
    // checked.
    if (!element || FAILED(element->get_all(all.put())) || !all) return;
    all->get_length(&length);
    for (std::int32_t i = 0; i < length; ++i) {
        ComPtr<IDispatch> inner;
        all->item(Variant(i), inner.put());
        ComPtr<IXFormsRepeat> repeat = inner.query<IXFormsRepeat>();
        ComPtr<IXFormsIndex> innerIndex;
        if (!repeat || FAILED(repeat->GetIndexObject(innerIndex.put())) || !innerIndex) continue;
        ComPtr<IXFormsRepeatItem> innerCurrent;
        innerIndex->GetRepeatItem(innerCurrent.put());
        ComPtr<IHTMLElement> currentElement;
        if (innerCurrent) innerCurrent->GetItemElement(currentElement.put());
        // Clears the inner index when its current item's element is the removed element or lies
        // inside it.
        for (ComPtr<IHTMLElement> walk = currentElement; walk; walk = ParentOf(walk.get()))
            if (SameIdentity(walk.get(), element.get())) {
                innerIndex->SetIndexByItem(nullptr);
                break;
            }
    }
}

HRESULT CRepeat::AdjustIndexAfterInsert(IUnknown* node, VARIANT_BOOL* skipChildren)
{
    if (skipChildren) *skipChildren = VARIANT_FALSE;
    ComPtr<IXMLDOMNodeList> list;
    if (!EnsureIndexObject() || !EvaluateNodeset(&list) || !list) return S_OK;
    long length = 0;
    list->get_length(&length);
    for (long i = 0; i < length; ++i) {
        ComPtr<IXMLDOMNode> candidate;
        list->get_item(i, candidate.put());
        // The first node of the node-set that is the inserted node or lies inside it has its item
        // selected, nested repeats included.
        if (!IsOrIsInside(candidate.get(), node)) continue;
        putDynamicFlag(VARIANT_TRUE);
        std::vector<Item> items = ItemsOf(htmlElement());
        // That node's item may not be generated yet, so the repeat renders once and reads its
        // items again; if it is still missing, nothing is selected.
        if (static_cast<std::size_t>(i) >= items.size()) {
            Render();
            items = ItemsOf(htmlElement());
        }
        if (static_cast<std::size_t>(i) < items.size())
            index_->SelectRepeatItem(RepeatItemOf(items[i].item.get()).get());
        break;
    }
    return S_OK;
}

HRESULT CRepeat::AdjustIndexBeforeDelete(IUnknown* node, VARIANT_BOOL* skipChildren)
{
    if (skipChildren) *skipChildren = VARIANT_FALSE;
    // Uses the node list kept from the last evaluation, not a fresh one.
    IXMLDOMNodeList* list = nodeList();
    if (!list || !EnsureIndexObject()) return S_OK;
    putDynamicFlag(VARIANT_TRUE);
    long length = 0;
    list->get_length(&length);
    if (length == 0) return S_OK;
    ComPtr<IXMLDOMNode> last;
    list->get_item(length - 1, last.put());
    // Only a delete that takes the last node of the node-set moves the index.
    if (!IsOrIsInside(last.get(), node)) return S_OK;
    // With length 1 the index becomes 0; with length 4 and index 4 it becomes 3, with children
    // adjusted, while index 2 stays.
    if (length == 1) {
        index_->SetIndexByItem(nullptr);
        return S_OK;
    }
    std::int32_t current = 0;
    index_->GetIndex(&current);
    if (current == length) index_->SetIndexByIndex(static_cast<std::int32_t>(length - 1), VARIANT_TRUE);
    return S_OK;
}
