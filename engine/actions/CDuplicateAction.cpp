/*
 * Performs the duplicate action: finds an optional "before" child of the bound node, evaluates the
 * required "origin", and deep-copies its first node. Place puts the copy in the tree. Only after a
 * successful placement are repeat indexes adjusted, xforms-duplicate dispatched on the holding
 * instance and a rebuild requested. FirstNodeOf turns an evaluation result into its first node.
 */
#include "engine/actions/CDuplicateAction.h"

#include "common/ServerObject.h"
#include "engine/framework/EventSystemAccess.h"
#include "engine/framework/IDOMEventContextInfo.h"
#include "engine/model/IXFormsModel.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ErrorInfo.h"
#include "platform/xml/dom/IXMLDOMAttribute.h"
#include "platform/xml/dom/IXMLDOMElement.h"
#include "platform/xml/dom/IXMLDOMNodeList.h"

namespace {

// Passed as the expected type when "before" and "origin" are compiled.
constexpr std::int32_t kAnyType = 0;

struct Registrar {
    Registrar() { class_table::Register(CLSID_DuplicateAction, {}, &ServerObject<CDuplicateAction>::Create); }
    ~Registrar() { class_table::Unregister(CLSID_DuplicateAction); }
} registrar;

}  // namespace

HRESULT CDuplicateAction::Perform(IDOMEventObject*)
{
    resetReleaseCycle();
    UpdateEvaluationContext();
    ComPtr<IXMLDOMNode> parent = ComPtr<IUnknown>(contextNode()).query<IXMLDOMNode>();
    if (!isBound() || !parent) return S_OK;
    ComPtr<IXFormsModel> owner = model();
    if (!owner) return S_OK;
    // 1. "before": a child of the bound node, or none.
    ComPtr<IXMLDOMNode> before;
    if (attribute("before")) {
        ComPtr<IUnknown> expression = CompiledAttribute(compiledBefore_, "before", kAnyType);
        // A "before" that does not compile fails the action, unlike "origin", which just ends it.
        if (!expression) return E_FAIL;
        std::optional<Variant> value = EvaluateIn(contextSelf(), expression.get());
        if (!value || value->type() != VT_DISPATCH) {
            error_info::Take();
            RaiseComputeError("\"before\" gives no node-set", "before");
            return E_FAIL;
        }
        // An empty node-set leaves before null, so the copy goes at the end.
        if (ComPtr<IXMLDOMNode> first = FirstNodeOf(*value)) {
            ComPtr<IXMLDOMNode> firstParent;
            first->get_parentNode(firstParent.put());
            // When the first node is not a child of the bound node, the action ends with nothing
            // copied.
            if (!SameIdentity(firstParent.get(), parent.get())) return S_OK;
            before = first;
        }
    }
    // 2. "origin": the node to copy, in the parent's context.
    if (!attribute("origin")) {
        RaiseComputeError("duplicate needs an \"origin\"", "origin");
        return E_FAIL;
    }
    ComPtr<IXFormsEvaluationContext> parentContext;
    if (FAILED(GetParentEvaluationContext(parentContext.put())) || !parentContext) {
        RaiseComputeError("duplicate has no context for its \"origin\"", "origin");
        return E_FAIL;
    }
    ComPtr<IUnknown> origin = CompiledAttribute(compiledOrigin_, "origin", kAnyType);
    if (!origin) return S_OK;
    std::optional<Variant> originValue = EvaluateIn(parentContext.get(), origin.get());
    if (!originValue) {
        error_info::Take();
        return S_OK;
    }
    ComPtr<IXMLDOMNode> original = FirstNodeOf(*originValue);
    DOMNodeType originalType = NODE_INVALID;
    // Document nodes are not copied, and an empty origin also ends the action quietly.
    if (!original || FAILED(original->get_nodeType(&originalType)) || originalType == NODE_DOCUMENT)
        return S_OK;
    ComPtr<IXMLDOMNode> copy;
    // VARIANT_TRUE asks for a deep copy, with all descendants.
    if (FAILED(original->cloneNode(VARIANT_TRUE, copy.put())) || !copy) return S_OK;
    // 3. Place the copy.
    if (!Place(parent.get(), copy.get(), before.get())) return S_OK;
    // Repeat indexes are adjusted after insertion, once the copy is in the tree.
    AdjustRepeatIndexes(owner.get(), StructureChange::Inserted, copy.get());
    if (ComPtr<IHTMLElement> instance = InstanceElementHolding(owner.get(), parent.get())) {
        ComPtr<IDOMEventContextInfo> info;
        if (SUCCEEDED(CreateContextInfo(htmlElement(), info.put())) && info) {
            info->AddNode(BStr("parentnode"), parent.get());
            if (before) info->AddNode(BStr("beforenode"), before.get());
            info->AddNode(BStr("clonednode"), copy.get());
            info->AddNode(BStr("originnode"), original.get());
        }
        DispatchXFormsEvent(instance.get(), BStr("xforms-duplicate"), info.get());
    }
    // The rebuild is requested even when no instance element holds the parent.
    RequestRebuild(owner.get());
    return S_OK;
}

// An attribute copy onto an element is set as its attribute; any other copy
// goes before `before`, else at the end of the parent's children.
bool CDuplicateAction::Place(IXMLDOMNode* parent, IXMLDOMNode* copy, IXMLDOMNode* before)
{
    DOMNodeType parentType = NODE_INVALID;
    DOMNodeType copyType = NODE_INVALID;
    parent->get_nodeType(&parentType);
    copy->get_nodeType(&copyType);
    HRESULT hr = E_FAIL;
    // setAttributeNode swaps out an attribute of the same name, which is given back in replaced.
    if (parentType == NODE_ELEMENT && copyType == NODE_ATTRIBUTE) {
        ComPtr<IXMLDOMElement> element = ComPtr<IXMLDOMNode>(parent).query<IXMLDOMElement>();
        ComPtr<IXMLDOMAttribute> attributeNode = ComPtr<IXMLDOMNode>(copy).query<IXMLDOMAttribute>();
        ComPtr<IXMLDOMAttribute> replaced;
        if (element && attributeNode) hr = element->setAttributeNode(attributeNode.get(), replaced.put());
    } else {
        ComPtr<IXMLDOMNode> added;
        // An empty Variant makes insertBefore append the copy after the last child.
        hr = parent->insertBefore(copy, before ? Variant(ComPtr<IDispatch>(before)) : Variant(), added.put());
    }
    if (FAILED(hr)) error_info::Take();
    return SUCCEEDED(hr);
}

ComPtr<IXMLDOMNode> CDuplicateAction::FirstNodeOf(const Variant& value)
{
    // Anything but a non-null dispatch gives null, and so does a dispatch that is not a node list,
    // or an empty list.
    if (value.type() != VT_DISPATCH || !value.asDispatch()) return {};
    ComPtr<IXMLDOMNodeList> list = ComPtr<IDispatch>(value.asDispatch()).query<IXMLDOMNodeList>();
    ComPtr<IXMLDOMNode> first;
    if (list) list->get_item(0, first.put());
    return first;
}
