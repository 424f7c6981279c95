/*
 * Reads a selection control's items and writes its bound node. An item's value and copy parts are
 * found by scanning the direct children of the item's element; values read as nullable strings,
 * and value lists split into tokens. CopyIsAmong compares serialised XML with the bound node's
 * children, and AppendCopy gathers clones into one fragment. ReplaceNodeContent puts the
 * fragment's children in place of the node's children and then dispatches the change events.
 * ItemsDone lets the control's renderer redraw once the value element has fully loaded.
 */
#include "engine/controls/SelectionParts.h"

#include "engine/controls/IXFormsControl.h"
#include "engine/controls/IXFormsSelectCopy.h"
#include "engine/controls/IXFormsSelectItem.h"
#include "engine/controls/IXFormsSelectValue.h"
#include "engine/framework/EventSystemAccess.h"
#include "engine/model/IMDGraph.h"
#include "engine/model/IXFormsModel.h"
#include "engine/render/IXFormsControlRender.h"
#include "platform/browser/IHTMLDOMNode.h"
#include "platform/browser/IHTMLElement.h"
#include "platform/browser/IHTMLElement2.h"
#include "platform/com/Variant.h"
#include "platform/xml/dom/IXMLDOMDocument.h"
#include "platform/xml/dom/IXMLDOMNode.h"
#include "platform/xml/dom/IXMLDOMNodeList.h"

namespace selection_parts {

namespace {

// The ready state that ItemsDone requires of the control's render value element.
constexpr std::int32_t kReadyStateComplete = 4;

template <class Part>
ComPtr<Part> FirstChildAnswering(IXFormsSelectItem* item)
{
    ComPtr<IHTMLElement> element;
    // A null item, or an item without an element, gives null.
    if (!item || FAILED(item->GetItemElement(element.put())) || !element) return {};
    ComPtr<IHTMLDOMNode> node;
    element.query<IHTMLDOMNode>()->get_firstChild(node.put());
    while (node) {
        // Only direct children are scanned and the first match wins; text nodes and other elements
        // are passed over.
        if (ComPtr<Part> part = node.query<Part>()) return part;
        ComPtr<IHTMLDOMNode> next;
        node->get_nextSibling(next.put());
        node = std::move(next);
    }
    return {};
}

std::vector<ComPtr<IXMLDOMNode>> ChildrenOf(IXMLDOMNode* node)
{
    std::vector<ComPtr<IXMLDOMNode>> children;
    ComPtr<IXMLDOMNodeList> list;
    if (!node || FAILED(node->get_childNodes(list.put())) || !list) return children;
    long length = 0;
    list->get_length(&length);
    for (long i = 0; i < length; ++i) {
        ComPtr<IXMLDOMNode> child;
        // Entries that cannot be read are skipped, so the result can be shorter than the list's
        // length.
        if (SUCCEEDED(list->get_item(i, child.put())) && child) children.push_back(std::move(child));
    }
    return children;
}

ComPtr<IXMLDOMNode> CopyNodeOf(IXFormsSelectCopy* copy)
{
    ComPtr<IDispatch> node;
    // An unbound copy gives null, so CopyIsAmong then answers false and AppendCopy answers E_FAIL.
    if (!copy || FAILED(copy->get_copyNode(node.put())) || !node) return {};
    return node.query<IXMLDOMNode>();
}

}  // namespace

ComPtr<IXFormsSelectValue> ValuePart(IXFormsSelectItem* item)
{
    return FirstChildAnswering<IXFormsSelectValue>(item);
}

ComPtr<IXFormsSelectCopy> CopyPart(IXFormsSelectItem* item)
{
    return FirstChildAnswering<IXFormsSelectCopy>(item);
}

std::optional<BStr> ReadValue(IXFormsSelectValue* value)
{
    Variant read;
    if (!value || FAILED(value->getValue(&read))) return std::nullopt;
    // A null or empty variant reads as an empty string rather than as unreadable.
    if (read.type() == VT_NULL || read.type() == VT_EMPTY) return BStr();
    // Numbers, booleans and other non-string types are not converted; they count as unreadable.
    if (read.type() != VT_BSTR) return std::nullopt;
    return read.asString();
}

std::vector<std::string> Tokens(const std::string& list)
{
    std::vector<std::string> tokens;
    std::string::size_type at = 0;
    // Example: in "\ta  b\n", the first token starts at 1 and ends at 2, giving "a"; the search
    // skips to 4 and the token ends at 5, giving "b"; no further non-separator is found, so the
    // result is {"a","b"}.
    while ((at = list.find_first_not_of("\n\r\t ", at)) != std::string::npos) {
        const std::string::size_type end = list.find_first_of("\n\r\t ", at);
        tokens.push_back(list.substr(at, end == std::string::npos ? std::string::npos : end - at));
        // When the last token runs to the end, at becomes npos, and the next search from npos
        // finds nothing.
        at = end;
    }
    return tokens;
}

bool CopyIsAmong(IUnknown* boundNode, IXFormsSelectCopy* copy)
{
    ComPtr<IXMLDOMNode> node = ComPtr<IUnknown>(boundNode).query<IXMLDOMNode>();
    ComPtr<IXMLDOMNode> copied = CopyNodeOf(copy);
    BStr wanted;
    if (!node || !copied || FAILED(copied->get_xml(&wanted))) return false;
    for (const ComPtr<IXMLDOMNode>& child : ChildrenOf(node.get())) {
        BStr xml;
        // The serialisations must be equal character for character; any difference in the text
        // makes the nodes differ.
        if (SUCCEEDED(child->get_xml(&xml)) && xml.str() == wanted.str()) return true;
    }
    return false;
}

HRESULT AppendCopy(IUnknown* boundNode, IXFormsSelectCopy* copy, ComPtr<IXMLDOMNode>& fragment)
{
    ComPtr<IXMLDOMNode> node = ComPtr<IUnknown>(boundNode).query<IXMLDOMNode>();
    ComPtr<IXMLDOMNode> copied = CopyNodeOf(copy);
    if (!node || !copied) return E_FAIL;
    // The fragment is created on the first call, in the bound node's own document, and the caller
    // keeps it so that later copies gather in the same fragment.
    if (!fragment) {
        ComPtr<IXMLDOMDocument> document;
        if (FAILED(node->get_ownerDocument(document.put())) || !document) return E_FAIL;
        if (HRESULT hr = document->createDocumentFragment(fragment.put()); FAILED(hr)) return hr;
    }
    ComPtr<IXMLDOMNode> clone;
    // A deep clone leaves the item's copy node where it is and gives the fragment a subtree of its
    // own.
    if (HRESULT hr = copied->cloneNode(VARIANT_TRUE, clone.put()); FAILED(hr)) return hr;
    ComPtr<IXMLDOMNode> added;
    return fragment->appendChild(clone.get(), added.put());
}

HRESULT ReplaceNodeContent(IHTMLElement* control, IMDGraph* graph, IXFormsModel* model, IUnknown* boundNode,
                           IXMLDOMNode* fragment, const std::optional<std::string>& text)
{
    ComPtr<IXMLDOMNode> node = ComPtr<IUnknown>(boundNode).query<IXMLDOMNode>();
    if (!node || !fragment) return E_FAIL;
    // Remove every child of the bound node, then move the fragment's in.
    for (const ComPtr<IXMLDOMNode>& child : ChildrenOf(node.get())) {
        // The children are gathered in full before any removal, so removing one does not shift the
        // entries still to be walked.
        ComPtr<IXMLDOMNode> removed;
        node->removeChild(child.get(), removed.put());
    }
    ComPtr<IXMLDOMNode> added;
    // Appending a fragment moves its children into the node; the result of this step is what the
    // function returns, whatever the later steps do.
    const HRESULT result = node->appendChild(fragment, added.put());
    // The model learns of the change, and the new structure is rebuilt.
    if (graph) {
        // With text given, the value is written and marked; without it, the node is only marked as
        // changed. No graph means neither happens.
        if (text)
            graph->setNodeValueAndMark(boundNode, Variant(BStr(*text)));
        else
            graph->markNodeAsChanged(boundNode);
    }
    // The value-changed event goes to the control's element only when that element is an XForms
    // control.
    if (ComPtr<IXFormsControl> asControl = ComPtr<IHTMLElement>(control).query<IXFormsControl>())
        DispatchXFormsEvent(control, BStr("xforms-value-changed"), nullptr);
    if (model) {
        // The four events go to the model in this order: rebuild, then recalculate, revalidate and
        // refresh.
        for (const char* name :
             {"xforms-rebuild", "xforms-recalculate", "xforms-revalidate", "xforms-refresh"})
            DispatchXFormsEvent(model, BStr(name), nullptr);
    }
    return result;
}

HRESULT ItemsDone(IXFormsControl* control)
{
    ComPtr<IHTMLElement> span;
    ComPtr<IXFormsControlRender> renderer;
    if (!control || FAILED(control->get_renderValueElement(span.put())) || !span) return E_FAIL;
    if (FAILED(control->get_renderProxy(renderer.put())) || !renderer) return E_FAIL;
    std::int32_t state = 0;
    ComPtr<IHTMLElement2> ready = span.query<IHTMLElement2>();
    // A failed read or any state other than complete gives E_FAIL, and nothing is redrawn.
    if (!ready || FAILED(ready->get_readyStateValue(&state)) || state != kReadyStateComplete) return E_FAIL;
    return renderer->FireRefresh();
}

}  // namespace selection_parts
