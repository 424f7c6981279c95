/*
 * Implements one generated item of a repeat. The repeat hands the item a node, a position and a
 * size through SetContext. At document ready the item fills itself with the nearest enclosing
 * repeater's prototype, binds its node through the model's UI binding and reports back with
 * ChildRendered. A focus sink connected at document ready turns a focus-in on the item into a
 * selection on its repeat's index object, and it is disconnected at release or detach. rendered_
 * records that the node is registered, so a later call with the same node does not register it
 * again.
 */
#include "engine/controls/CRepeatItem.h"

#include "common/ServerObject.h"
#include "engine/controls/RepeatClassTokens.h"
#include "engine/framework/ElementLookup.h"
#include "engine/model/IXFormsModel.h"
#include "platform/com/ClassTable.h"
#include "platform/xml/dom/IXMLDOMNode.h"

namespace {

struct Registrar {
    Registrar() { class_table::Register(CLSID_RepeatItem, {}, &ServerObject<CRepeatItem>::Create); }
    ~Registrar() { class_table::Unregister(CLSID_RepeatItem); }
} registrar;

}  // namespace

const CRepeatItem::Table& CRepeatItem::Members()
{
    // The item adds no dispatch members of its own; the table is built on the first call and
    // shared after that.
    static const Table table(ElementMembers());
    return table;
}

HRESULT CRepeatItem::IsBound(VARIANT_BOOL* bound)
{
    if (!bound) return E_POINTER;
    *bound = VARIANT_TRUE;
    return S_OK;
}

// The repeat sets the context (SetContext); there is nothing to resolve.
HRESULT CRepeatItem::UpdateEvaluationContext()
{
    return E_FAIL;
}

// The render pass rebinds what is inside the item; a refresh only brings
// the item's state tokens up to date.
HRESULT CRepeatItem::DynamicChange()
{
    // Once ready, the state tokens are updated, but the call still returns S_FALSE.
    if (!isReady()) return S_FALSE;
    StaticChange();
    return S_FALSE;
}

// The node's value and states reach the item through its UI binding.
void CRepeatItem::RegisterNode()
{
    std::uint32_t cookie = kUnknown;
    getUICookie(&cookie);
    ComPtr<IXFormsModel> owner = model();
    // The binding is made only when the item has a UI cookie, a model and a context node; the node
    // is passed both as the bound node and as its context.
    if (!owner || cookie == kUnknown || !contextNode()) return;
    owner->UpdateUIBinding(cookie, 3, contextNode(), contextNode(), 0, 0, nullptr);
}

HRESULT CRepeatItem::SetContext(IXMLDOMNode* node, std::uint32_t position, std::uint32_t size)
{
    std::uint32_t cookie = kUnknown;
    getUICookie(&cookie);
    ComPtr<IUnknown> identity = IdentityOf(node);
    std::uint32_t oldSize = 0;
    std::uint32_t oldPosition = 0;
    getContextSize(&oldSize);
    getContextPosition(&oldPosition);
    // An unchanged node, position and size need no new context. For example, a pass that again
    // gives position 2 of 5 for the same node only registers and refreshes the first time after
    // ready.
    if (SameIdentity(identity.get(), contextNode()) && size == oldSize && position == oldPosition) {
        if (rendered_ || !isReady()) return S_FALSE;
        RegisterNode();
        StaticChange();
        rendered_ = true;
        return S_FALSE;
    }
    // This is computed before setContext overwrites contextNode().
    const bool nodeChanged = !SameIdentity(identity.get(), contextNode());
    // A change of position or size alone stores the new context and returns S_OK without
    // registering again, because the UI binding uses only the node.
    setContext(identity, size, position);
    // Before ready the context is only stored; OnDocumentReady registers the node later.
    if (!isReady()) return S_FALSE;
    if (nodeChanged) {
        RegisterNode();
        rendered_ = true;
    }
    return S_OK;
}

HRESULT CRepeatItem::IsFilled(VARIANT_BOOL* filled)
{
    if (!filled) return E_POINTER;
    *filled = ToVariantBool(filled_);
    return S_OK;
}

HRESULT CRepeatItem::GetRepeatItemPosition(std::int32_t* position)
{
    if (!position) return E_POINTER;
    std::uint32_t stored = 0;
    getContextPosition(&stored);
    *position = contextNode() ? static_cast<std::int32_t>(stored) : -1;
    return S_OK;
}

HRESULT CRepeatItem::GetItemElement(IHTMLElement** element)
{
    if (!element) return E_POINTER;
    *element = ComPtr<IHTMLElement>(htmlElement()).detach();
    // With no element, *element is null and the call fails.
    return *element ? S_OK : E_FAIL;
}

// Listens for the focus moving into the item, fills the item with its
// repeater's prototype, then binds it to the node its repeat gave it before
// it was ready.
HRESULT CRepeatItem::OnDocumentReady()
{
    if (IHTMLElement* element = htmlElement(); element && !focusSink_) {
        focusSink_ = MakeObject<ServerObject<CRepeatItemFocusSink>>(*this);
        // If connecting fails, the sink is dropped and the item works without focus tracking.
        if (FAILED(focusSink_->Connect(element))) focusSink_.reset();
    }
    XFormsContextBase::OnDocumentReady();
    IHTMLElement* element = htmlElement();
    if (!element) return S_OK;
    ComPtr<IXFormsAbstractRepeater> repeater;
    bool first = true;
    element_lookup::WalkXFormsElements(element, [&](IHTMLElement* ancestor) {
        // The walk starts at the item's own element, which is skipped. Returning false once a
        // repeater is found ends the walk at the nearest one.
        if (std::exchange(first, false)) return true;
        repeater = ComPtr<IHTMLElement>(ancestor).query<IXFormsAbstractRepeater>();
        return !repeater;
    });
    BStr prototype;
    // Without a repeater or a prototype, the content already written stays.
    if (repeater && SUCCEEDED(repeater->GetPrototype(&prototype))) element->put_innerHTML(prototype);
    filled_ = true;
    RegisterNode();
    StaticChange();
    // True only if the repeat gave a node before ready; otherwise SetContext registers it later.
    rendered_ = static_cast<bool>(contextNode());
    RefreshStateClasses();
    // This lets the repeater's render pass count the item among those that reported.
    if (repeater) repeater->ChildRendered();
    return S_OK;
}

void CRepeatItem::OnFocusIn(IHTMLElement* focused)
{
    ComPtr<IHTMLElement> nearest;
    for (ComPtr<IHTMLElement> walk(focused); walk && !nearest; walk = element_lookup::ParentOf(walk.get()))
        if (walk.query<IXFormsRepeatItem>()) nearest = walk;
    // A focus-in inside a nested repeat's item reaches this sink too. The nearest-item test leaves
    // that event to the inner item.
    if (!nearest || !SameIdentity(nearest.get(), htmlElement())) return;
    // The repeat is taken to be the direct parent of the item's element.
    ComPtr<IXFormsRepeat> repeat = element_lookup::ParentOf(htmlElement()).query<IXFormsRepeat>();
    ComPtr<IXFormsIndex> index;
    if (!repeat || FAILED(repeat->GetIndexObject(index.put())) || !index) return;
    index->SelectRepeatItem(this);
}

void CRepeatItem::StopListening()
{
    if (!focusSink_) return;
    focusSink_->Disconnect();
    focusSink_.reset();
}

HRESULT CRepeatItem::PreRelease()
{
    // Disconnecting first keeps the sink from calling OnFocusIn on an item that is being torn
    // down.
    StopListening();
    return XFormsContextBase::PreRelease();
}

HRESULT CRepeatItem::OnDetach()
{
    StopListening();
    return XFormsContextBase::OnDetach();
}

bool CRepeatItem::ApplyStateClasses(std::string& classes) const
{
    const bool changed = XFormsContextBase::ApplyStateClasses(classes);
    // Add is evaluated on the left so that it runs even when the base already reported a change.
    return repeat_class_tokens::Add(classes, repeat_class_tokens::kRepeatItem) || changed;
}
