/*
 * Keeps the current item of one repeat and moves it on request. SetIndexByItem swaps the current
 * item and its class token. SelectRepeatItem also makes every enclosing item current and resets
 * the repeats inside to their first item. SetIndexByIndex maps a number to an item of the repeat
 * that holds the current one. Each of these wraps its work in a Defer(true) and Defer(false) pair,
 * and the pairs nest when one calls another.
 */
#include "engine/controls/CIndex.h"

#include "engine/controls/RepeatClassTokens.h"
#include "engine/framework/EventSystemAccess.h"
#include "engine/model/IXFormsModel.h"
#include "platform/browser/IHTMLElement.h"
#include "platform/browser/IHTMLElementCollection.h"

namespace {

ComPtr<IHTMLElement> ElementOf(IXFormsRepeatItem* item)
{
    ComPtr<IHTMLElement> element;
    if (item) item->GetItemElement(element.put());
    return element;
}

// Writes the class name back only when adding or removing the token changed it; a failed read
// leaves the element untouched.
void EditClass(IHTMLElement* element, bool add)
{
    if (!element) return;
    BStr className;
    if (FAILED(element->get_className(&className))) return;
    std::string classes = className.str();
    const bool changed = add ? repeat_class_tokens::Add(classes, repeat_class_tokens::kRepeatIndex)
                             : repeat_class_tokens::Remove(classes, repeat_class_tokens::kRepeatIndex);
    if (changed) element->put_className(BStr(classes));
}

ComPtr<IHTMLElement> ParentOf(IHTMLElement* element)
{
    ComPtr<IHTMLElement> parent;
    if (element) element->get_parentElement(parent.put());
    return parent;
}

// The repeat whose item this is: the item's parent element.
ComPtr<IHTMLElement> RepeatElementOf(IXFormsRepeatItem* item)
{
    return ParentOf(ElementOf(item).get());
}

ComPtr<IXFormsIndex> IndexOfRepeat(IHTMLElement* repeatElement)
{
    ComPtr<IXFormsRepeat> repeat = ComPtr<IHTMLElement>(repeatElement).query<IXFormsRepeat>();
    ComPtr<IXFormsIndex> index;
    if (repeat) repeat->GetIndexObject(index.put());
    return index;
}

// The repeat items among the children of a repeat element, in order.
std::vector<ComPtr<IXFormsRepeatItem>> ItemsOfRepeat(IHTMLElement* repeatElement)
{
    // Only direct children that are repeat items count; a failure to read the children yields an
    // empty list.
    std::vector<ComPtr<IXFormsRepeatItem>> items;
    ComPtr<IHTMLElementCollection> children;
    std::int32_t length = 0;
    if (!repeatElement || FAILED(repeatElement->get_children(children.put())) || !children ||
        FAILED(children->get_length(&length)))
        return items;
    for (std::int32_t i = 0; i < length; ++i) {
        ComPtr<IDispatch> child;
        children->item(Variant(i), child.put());
        if (ComPtr<IXFormsRepeatItem> item = child.query<IXFormsRepeatItem>()) items.push_back(item);
    }
    return items;
}

}  // namespace

CIndex::CIndex(IXFormsModel* model, std::string repeatId) : model_(model), repeatId_(std::move(repeatId)) {}

const DispatchTable<CIndex>& CIndex::Members()
{
    using dispatch::Method;
    static const DispatchTable<CIndex> table{
        {0x60020003, "GetIndex", Method(&CIndex::GetIndex)},
    };
    return table;
}

void CIndex::Defer(bool open)
{
    if (model_) model_->DeferredAction(ToVariantBool(open));
}

HRESULT CIndex::SetIndexByItem(IXFormsRepeatItem* item)
{
    // Selecting the item that is already current does nothing: no class edits, no model
    // notification.
    if (SameIdentity(item, current_.get())) return S_OK;
    Defer(true);
    EditClass(ElementOf(current_.get()).get(), false);
    current_ = item;
    const std::int32_t before = index_;
    std::int32_t position = -1;
    if (item) item->GetRepeatItemPosition(&position);
    // Position counts from 0 and the index from 1: position 2 gives index 3. A null item, or a
    // failed position read that leaves -1, gives 0.
    index_ = item ? position + 1 : 0;
    EditClass(ElementOf(item).get(), true);
    // The model hears only of a changed number, not of a different item taking the same position.
    if (index_ != before && model_) model_->IndexChanged();
    Defer(false);
    return S_OK;
}

// The item becomes current, so do the items that enclose it in their own
// repeats; the repeats inside it start again from their first item.
HRESULT CIndex::SelectRepeatItem(IXFormsRepeatItem* item)
{
    Defer(true);
    HRESULT hr = SetIndexByItem(item);
    if (SUCCEEDED(hr) && item) {
        ComPtr<IHTMLElement> element = ElementOf(item);
        // Starts above the repeat element, since the item's own parent is this repeat; each repeat
        // item found higher up is made current in the repeat above it.
        for (ComPtr<IHTMLElement> above = ParentOf(ParentOf(element.get()).get()); above;
             above = ParentOf(above.get())) {
            ComPtr<IXFormsRepeatItem> enclosing = above.query<IXFormsRepeatItem>();
            if (!enclosing) continue;
            if (ComPtr<IXFormsIndex> outer = IndexOfRepeat(ParentOf(above.get()).get()))
                outer->SetIndexByItem(enclosing.get());
        }
        std::vector<ComPtr<IUnknown>> met;
        ComPtr<IHTMLElementCollection> all;
        std::int32_t length = 0;
        // get_all lists every descendant of the item, so repeats at any depth inside it move to
        // their first item, or to none when they have no items.
        if (element && SUCCEEDED(element->get_all(all.put())) && all) all->get_length(&length);
        for (std::int32_t i = 0; i < length; ++i) {
            ComPtr<IDispatch> inner;
            all->item(Variant(i), inner.put());
            ComPtr<IHTMLElement> innerElement = inner.query<IHTMLElement>();
            if (!inner.query<IXFormsRepeat>()) continue;
            ComPtr<IXFormsIndex> innerIndex = IndexOfRepeat(innerElement.get());
            if (!innerIndex) continue;
            ComPtr<IUnknown> identity = IdentityOf(innerIndex.get());
            // The scan stops at the first index object met a second time.
            if (std::find(met.begin(), met.end(), identity) != met.end()) break;
            met.push_back(identity);
            std::vector<ComPtr<IXFormsRepeatItem>> items = ItemsOfRepeat(innerElement.get());
            innerIndex->SetIndexByItem(items.empty() ? nullptr : items.front().get());
        }
    }
    Defer(false);
    return hr;
}

HRESULT CIndex::SetIndexByIndex(std::int32_t index, VARIANT_BOOL adjustChildren)
{
    // Without a current item there is no repeat to look in, so nothing happens; asking for the
    // current index also does nothing.
    if (!current_ || index == index_) return S_OK;
    Defer(true);
    ComPtr<IHTMLElement> repeatElement = RepeatElementOf(current_.get());
    std::vector<ComPtr<IXFormsRepeatItem>> items = ItemsOfRepeat(repeatElement.get());
    // e.g. 0 with three items: the page gets xforms-scroll-first, and the recursive call selects
    // item 1.
    if (index < 1) {
        DispatchXFormsEvent(repeatElement.get(), BStr("xforms-scroll-first"), nullptr);
        if (!items.empty()) SetIndexByIndex(1, adjustChildren);
    } else if (static_cast<std::size_t>(index) <= items.size()) {
        IXFormsRepeatItem* item = items[static_cast<std::size_t>(index) - 1].get();
        // With adjustChildren true, enclosing and inner repeats follow; otherwise only this index
        // moves.
        if (IsTrue(adjustChildren))
            SelectRepeatItem(item);
        else
            SetIndexByItem(item);
    } else {
        // Past the last item: the page is told, and the last item becomes
        // current so that the index still names an item.
        DispatchXFormsEvent(repeatElement.get(),
                            BStr(index == 1 ? "xforms-scroll-first" : "xforms-scroll-last"), nullptr);
        // This branch sees index 1 only when the repeat has no items, hence scroll-first then;
        // e.g. 5 with three items sends scroll-last and selects item 3.
        if (!items.empty()) {
            IXFormsRepeatItem* last = items.back().get();
            if (IsTrue(adjustChildren))
                SelectRepeatItem(last);
            else
                SetIndexByItem(last);
        }
    }
    Defer(false);
    return S_OK;
}

HRESULT CIndex::GetIndex(std::int32_t* index)
{
    if (!index) return E_POINTER;
    *index = index_;
    return S_OK;
}

HRESULT CIndex::GetRepeatItem(IXFormsRepeatItem** item)
{
    if (!item) return E_POINTER;
    *item = ComPtr<IXFormsRepeatItem>(current_).detach();
    return S_OK;
}

HRESULT CIndex::ReleaseRepeat()
{
    // The current item is dropped before the model releases the index object for this repeat id.
    current_.reset();
    if (model_) model_->ReleaseIndexObject(BStr(repeatId_));
    return S_OK;
}
