#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/controls/IXFormsGeneratedItem.h"
#include "platform/browser/IHTMLElement.h"
#include "platform/com/ComPtr.h"
#include "platform/xml/dom/IXMLDOMNodeList.h"

// The render pass of an element that shows one generated item per node of
// a node-set (repeat, itemset): it makes sure the element holds one item
// per node, binds item i to node i (position i from 0, size the length of
// the list), refreshes the XForms elements inside each item and removes
// the items past the end of the list. Items are reused by position. The
// element's kind fills in the hooks: how its node-set is evaluated, the
// tags an item is written with, and what happens as items are bound and
// removed. The items a pass writes fill themselves later (at their
// document ready) and report back; once none is left to report, the item
// list is complete (OnAllItemsRendered).
class ItemRenderPass {
public:
    // A generated item has filled itself; after the last one of the items
    // the passes generated, OnAllItemsRendered runs.
    HRESULT ChildRendered();
    // The generated items that have not reported yet.
    std::uint32_t pendingItems() const { return pendingItems_; }

protected:
    ItemRenderPass() = default;
    virtual ~ItemRenderPass() = default;

    // The pass over element. With ready false, no prototype or no node-set,
    // only AfterRender runs. A pass that leaves no item to report back
    // runs OnAllItemsRendered before AfterRender.
    HRESULT RenderItems(IHTMLElement* element, bool ready, bool hasPrototype);

    struct Item {
        ComPtr<IHTMLElement> html;
        ComPtr<IXFormsGeneratedItem> item;
    };
    // The generated items among the element's children, in document order.
    static std::vector<Item> ItemsOf(IHTMLElement* element);
    // The node-set of the last pass; empty before the first.
    IXMLDOMNodeList* nodeList() const { return nodeList_.get(); }
    void forgetNodeList() { nodeList_.reset(); }

    // The element's node-set; false when it has none (nothing changes).
    virtual bool EvaluateNodeset(ComPtr<IXMLDOMNodeList>* list) = 0;
    virtual void BeforeNodesetChange(IXMLDOMNodeList* /*oldList*/, IXMLDOMNodeList* /*newList*/) {}
    virtual void OpenItemTag(std::string& html) = 0;
    virtual void CloseItemTag(std::string& html) = 0;
    virtual void OnNewItem(std::uint32_t /*position*/, IXFormsGeneratedItem* /*item*/) {}
    virtual void OnItemBound(std::uint32_t /*position*/, IXFormsGeneratedItem* /*item*/) {}
    virtual void OnItemRemoved(std::uint32_t /*position*/, IXFormsGeneratedItem* /*item*/) {}
    virtual void AfterRender() {}
    virtual void OnAllItemsRendered() {}

private:
    void RemoveItem(const Item& item);

    ComPtr<IXMLDOMNodeList> nodeList_;
    std::uint32_t pendingItems_ = 0;
};
