/*
 * Helpers with which the selection renderers find a control's items and labels, and name each item
 * by an id that an option can carry and later resolve through the document.
 */
#include "engine/render/SelectRenderItems.h"

#include "engine/controls/IXFormsLabel.h"
#include "engine/controls/IXFormsSelectItem.h"
#include "platform/browser/IHTMLDOMNode.h"
#include "platform/browser/IHTMLDocument3.h"
#include "platform/browser/IHTMLElement.h"
#include "platform/browser/IHTMLElementCollection.h"
#include "platform/com/Variant.h"
#include "platform/text/AsciiCase.h"

namespace select_render_items {

namespace {

// Empty when the element is null or its document is not an IHTMLDocument3.
ComPtr<IHTMLDocument3> DocumentOf(IHTMLElement* element)
{
    ComPtr<IDispatch> document;
    if (!element || FAILED(element->get_document(document.put()))) return {};
    return document.query<IHTMLDocument3>();
}

}  // namespace

std::vector<ComPtr<IHTMLElement>> ItemsOf(IHTMLElement* control)
{
    std::vector<ComPtr<IHTMLElement>> items;
    ComPtr<IHTMLElementCollection> all;
    // The all collection holds every descendant, not only children, so deeper items are found too;
    // any failure here gives an empty list.
    if (!control || FAILED(control->get_all(all.put())) || !all) return items;
    std::int32_t length = 0;
    all->get_length(&length);
    for (std::int32_t i = 0; i < length; ++i) {
        ComPtr<IDispatch> element;
        // Entries that fail to load or are not items are skipped.
        if (FAILED(all->item(Variant(i), element.put())) || !element) continue;
        if (!element.query<IXFormsSelectItem>()) continue;
        if (ComPtr<IHTMLElement> item = element.query<IHTMLElement>()) items.push_back(std::move(item));
    }
    return items;
}

ComPtr<IHTMLElement> LabelOf(IHTMLElement* item)
{
    ComPtr<IHTMLDOMNode> node;
    if (!item) return {};
    // Only direct children are searched.
    ComPtr<IHTMLElement>(item).query<IHTMLDOMNode>()->get_firstChild(node.put());
    while (node) {
        if (node.query<IXFormsLabel>()) return node.query<IHTMLElement>();
        ComPtr<IHTMLDOMNode> next;
        node->get_nextSibling(next.put());
        node = std::move(next);
    }
    return {};
}

BStr EnsureId(IHTMLElement* item)
{
    BStr id;
    if (!item) return id;
    item->get_id(&id);
    // An item that has an id keeps it; otherwise the document's unique id is written onto it, so
    // later calls return the same id. A failure gives an empty string.
    if (!id.isEmpty()) return id;
    ComPtr<IHTMLDocument3> document = DocumentOf(item);
    if (!document || FAILED(document->get_uniqueID(&id))) return BStr();
    item->put_id(id);
    return id;
}

ComPtr<IHTMLElement> ElementById(IHTMLElement* anyElement, const BStr& id)
{
    ComPtr<IHTMLDocument3> document = DocumentOf(anyElement);
    ComPtr<IHTMLElement> element;
    // An empty id is never looked up and gives no element.
    if (document && !id.isEmpty()) document->getElementById(id, element.put());
    return element;
}

bool IsTag(IHTMLElement* element, const std::string& tagName)
{
    BStr tag;
    return element && SUCCEEDED(element->get_tagName(&tag)) &&
           AsciiCase::equalIgnoringCase(tag.str(), tagName);
}

}  // namespace select_render_items
