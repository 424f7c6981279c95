/*
 * Keeps a repeater's element holding one generated item per node of its node-set. RenderItems
 * evaluates the node-set through the subclass hook and writes the missing item tags as one HTML
 * string after the last existing item. It then rereads the children, binds each item to its node
 * by position, refreshes the XForms elements inside, and removes the surplus items only after the
 * loop. pendingItems_ counts written items that have not reported through ChildRendered, and
 * RemoveItem lowers it for unfilled items it takes out.
 */
#include "engine/controls/ItemRenderPass.h"

#include "platform/browser/IHTMLDOMNode.h"
#include "platform/browser/IHTMLElementCollection.h"
#include "platform/xml/dom/IXMLDOMNode.h"

namespace {

// The XForms elements inside an element (its descendants with a context
// behaviour), in document order.
std::vector<ComPtr<IXFormsEvaluationContext>> ContextElementsInside(IHTMLElement* element)
{
    // get_all yields every descendant, so elements nested at any depth are found; a failed lookup
    // gives an empty list, and the caller then refreshes or releases nothing.
    std::vector<ComPtr<IXFormsEvaluationContext>> found;
    ComPtr<IHTMLElementCollection> all;
    std::int32_t length = 0;
    if (FAILED(element->get_all(all.put())) || !all || FAILED(all->get_length(&length))) return found;
    for (std::int32_t i = 0; i < length; ++i) {
        ComPtr<IDispatch> inner;
        all->item(Variant(i), inner.put());
        if (ComPtr<IXFormsEvaluationContext> context = inner.query<IXFormsEvaluationContext>())
            found.push_back(context);
    }
    return found;
}

}  // namespace

HRESULT ItemRenderPass::ChildRendered()
{
    // The guard keeps the counter from wrapping below zero on a report that no pass counted, and
    // only the report that takes it from 1 to 0 runs OnAllItemsRendered.
    if (pendingItems_ > 0 && --pendingItems_ == 0) OnAllItemsRendered();
    return S_OK;
}

std::vector<ItemRenderPass::Item> ItemRenderPass::ItemsOf(IHTMLElement* element)
{
    std::vector<Item> items;
    ComPtr<IHTMLElementCollection> children;
    std::int32_t length = 0;
    if (!element || FAILED(element->get_children(children.put())) || !children ||
        FAILED(children->get_length(&length)))
        return items;
    // The length is only an upper bound: children that are not generated items are skipped, so an
    // item's index in the result need not match its index among the children.
    items.reserve(static_cast<std::size_t>(length));
    for (std::int32_t i = 0; i < length; ++i) {
        ComPtr<IDispatch> child;
        children->item(Variant(i), child.put());
        if (ComPtr<IXFormsGeneratedItem> item = child.query<IXFormsGeneratedItem>())
            items.push_back({child.query<IHTMLElement>(), item});
    }
    return items;
}

// The XForms elements inside the item let go of the page and the model
// before the item leaves the page with its content. An item taken out
// before it filled itself never reports back, so it is no longer waited for.
void ItemRenderPass::RemoveItem(const Item& item)
{
    VARIANT_BOOL filled = VARIANT_TRUE;
    // filled starts true, so when IsFilled fails the counter is left alone.
    if (SUCCEEDED(item.item->IsFilled(&filled)) && !IsTrue(filled) && pendingItems_ > 0) --pendingItems_;
    for (const ComPtr<IXFormsEvaluationContext>& inner : ContextElementsInside(item.html.get()))
        inner->PreRelease();
    item.item->PreRelease();
    ComPtr<IHTMLDOMNode> removed;
    // removeNode with VARIANT_TRUE takes the element out together with its content; the returned
    // node is not used.
    if (ComPtr<IHTMLDOMNode> node = item.html.query<IHTMLDOMNode>())
        node->removeNode(VARIANT_TRUE, removed.put());
}

HRESULT ItemRenderPass::RenderItems(IHTMLElement* element, bool ready, bool hasPrototype)
{
    ComPtr<IXMLDOMNodeList> list;
    // EvaluateNodeset runs only when the element is ready and has a prototype; any early return
    // keeps nodeList_ and the existing items as they were.
    if (!element || !ready || !hasPrototype || !EvaluateNodeset(&list)) {
        AfterRender();
        return S_OK;
    }
    // The hook sees the old list and the new one before nodeList_ is replaced, so it can compare
    // them; on the first pass the old list is null.
    BeforeNodesetChange(nodeList_.get(), list.get());
    nodeList_ = list;
    if (!list) {
        element->put_innerHTML(BStr(""));
        AfterRender();
        return S_OK;
    }
    long length = 0;
    list->get_length(&length);
    // A negative length is clamped to 0, so every existing item falls past the end and is removed.
    const auto count = static_cast<std::size_t>(length < 0 ? 0 : length);

    std::vector<Item> items = ItemsOf(element);
    const std::size_t existing = items.size();
    // Example: with 2 items and 5 nodes, three tag pairs go into one string, pendingItems_ rises
    // by 3, and the string lands after the second item, so document order follows position. With
    // no items, the element's whole content is replaced.
    if (existing < count) {
        std::string html;
        for (std::size_t i = existing; i < count; ++i) {
            OpenItemTag(html);
            CloseItemTag(html);
        }
        pendingItems_ += static_cast<std::uint32_t>(count - existing);
        if (existing == 0)
            element->put_innerHTML(BStr(html));
        else
            items.back().html->insertAdjacentHTML(BStr("afterEnd"), BStr(html));
        // The children are read again so that the loop below also sees the items just written.
        items = ItemsOf(element);
    }

    std::vector<Item> removals;
    for (std::size_t i = 0; i < items.size(); ++i) {
        IXFormsGeneratedItem* item = items[i].item.get();
        const auto position = static_cast<std::uint32_t>(i);
        if (i < count) {
            // OnNewItem runs only for items this pass wrote, before their first SetContext.
            if (i >= existing) OnNewItem(position, item);
            ComPtr<IXMLDOMNode> node;
            list->get_item(static_cast<long>(i), node.put());
            const HRESULT changed = item->SetContext(node.get(), position, static_cast<std::uint32_t>(count));
            // Only reused items whose SetContext answered S_OK are rebound; other success codes
            // count as unchanged, and new items are excluded.
            const bool rebind = changed == S_OK && i < existing;
            for (const ComPtr<IXFormsEvaluationContext>& inner : ContextElementsInside(items[i].html.get())) {
                if (rebind) {
                    inner->DynamicChange();
                    continue;
                }
                VARIANT_BOOL staticFlag = VARIANT_FALSE;
                inner->get_staticFlag(&staticFlag);
                // Without a rebind, only elements flagged static are told; the others are left
                // untouched.
                if (IsTrue(staticFlag)) inner->StaticChange();
            }
            OnItemBound(position, item);
        } else {
            // Removal waits until the loop has finished, so the items vector and the positions
            // stay stable while the loop walks them.
            OnItemRemoved(position, item);
            removals.push_back(items[i]);
        }
    }
    for (const Item& removed : removals) RemoveItem(removed);
    // Example: a pass that wrote nothing while nothing was pending finds the counter at 0 and
    // completes the list now; otherwise the last ChildRendered does it.
    if (pendingItems_ == 0) OnAllItemsRendered();
    AfterRender();
    return S_OK;
}
