/*
 * Performs the destroy action: removes the bound node from its parent, then, when an instance
 * element holds that parent, dispatches xforms-destroy there with the parent and the removed node,
 * and asks the model to rebuild. Remove chooses how to remove the node by its kind.
 */
#include "engine/actions/CDestroyAction.h"

#include "common/ServerObject.h"
#include "engine/framework/EventSystemAccess.h"
#include "engine/framework/IDOMEventContextInfo.h"
#include "engine/model/IXFormsModel.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ErrorInfo.h"
#include "platform/xml/dom/IXMLDOMAttribute.h"
#include "platform/xml/dom/IXMLDOMElement.h"

namespace {

struct Registrar {
    Registrar() { class_table::Register(CLSID_DestroyAction, {}, &ServerObject<CDestroyAction>::Create); }
    ~Registrar() { class_table::Unregister(CLSID_DestroyAction); }
} registrar;

}  // namespace

HRESULT CDestroyAction::Perform(IDOMEventObject*)
{
    resetReleaseCycle();
    // The binding is re-evaluated before the context node is read, so the node removed is the
    // current one.
    UpdateEvaluationContext();
    ComPtr<IXMLDOMNode> node = ComPtr<IUnknown>(contextNode()).query<IXMLDOMNode>();
    if (!isBound() || !node) return S_OK;
    ComPtr<IXFormsModel> owner = model();
    if (!owner) return S_OK;
    ComPtr<IXMLDOMNode> parent = Remove(owner.get(), node.get());
    // No parent back means nothing was removed, so there is no event and no rebuild.
    if (!parent) return S_OK;
    if (ComPtr<IHTMLElement> instance = InstanceElementHolding(owner.get(), parent.get())) {
        ComPtr<IDOMEventContextInfo> info;
        // Without context info the event is still dispatched, with none attached.
        if (SUCCEEDED(CreateContextInfo(htmlElement(), info.put())) && info) {
            info->AddNode(BStr("parentnode"), parent.get());
            info->AddNode(BStr("deletednode"), node.get());
        }
        DispatchXFormsEvent(instance.get(), BStr("xforms-destroy"), info.get());
    }
    RequestRebuild(owner.get());
    return S_OK;
}

// Removes the node from its parent and gives that parent; nothing for a
// node without one, for text, entities and the kinds that cannot be removed.
ComPtr<IXMLDOMNode> CDestroyAction::Remove(IXFormsModel* owner, IXMLDOMNode* node)
{
    DOMNodeType type = NODE_INVALID;
    node->get_nodeType(&type);
    ComPtr<IXMLDOMNode> parent;
    // Node kinds outside both branches keep hr at E_FAIL and end on the failure path with nothing
    // returned.
    HRESULT hr = E_FAIL;
    if (type == NODE_ELEMENT || type == NODE_CDATA_SECTION || type == NODE_PROCESSING_INSTRUCTION ||
        type == NODE_COMMENT) {
        if (FAILED(node->get_parentNode(parent.put())) || !parent) return {};
        AdjustRepeatIndexes(owner, StructureChange::Removing, node);
        ComPtr<IXMLDOMNode> removed;
        hr = parent->removeChild(node, removed.put());
    } else if (type == NODE_ATTRIBUTE) {
        // An attribute's parentNode is null in the DOM, so its owner element is reached with the
        // ".." path.
        if (FAILED(node->selectSingleNode(BStr(".."), parent.put())) || !parent) return {};
        ComPtr<IXMLDOMElement> element = parent.query<IXMLDOMElement>();
        ComPtr<IXMLDOMAttribute> attributeNode = ComPtr<IXMLDOMNode>(node).query<IXMLDOMAttribute>();
        ComPtr<IXMLDOMAttribute> removed;
        if (element && attributeNode) hr = element->removeAttributeNode(attributeNode.get(), removed.put());
    }
    if (FAILED(hr)) {
        error_info::Take();
        return {};
    }
    return parent;
}
