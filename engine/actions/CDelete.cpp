/*
 * Performs the delete action: selects a node-set and its "at" position, removes that node from its
 * parent, then notifies the model and asks it to rebuild.
 */
#include "engine/actions/CDelete.h"

#include "common/ServerObject.h"
#include "engine/framework/EventSystemAccess.h"
#include "engine/model/IXFormsModel.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ErrorInfo.h"
#include "platform/xml/dom/IXMLDOMNode.h"
#include "platform/xml/dom/IXMLDOMNodeList.h"

namespace {

struct Registrar {
    Registrar() { class_table::Register(CLSID_Delete, {}, &ServerObject<CDelete>::Create); }
    ~Registrar() { class_table::Unregister(CLSID_Delete); }
} registrar;

}  // namespace

// No position clamping: an "at" outside the node-set deletes nothing. The
// notification and requests follow only a removal that happened.
HRESULT CDelete::Perform(IDOMEventObject*)
{
    ComPtr<IXFormsEvaluationContext> context;
    if (SUCCEEDED(GetEvaluationContext(context.put())) && context) RemoveSelectedNode(context.get());
    // The held context is cleared after each run, whether or not a node was removed.
    setContext(nullptr, 0, 0);
    return S_OK;
}

void CDelete::RemoveSelectedNode(IXFormsEvaluationContext* context)
{
    std::optional<SelectedNodes> selected = SelectNodeset(context, compiledNodeset_, compiledAt_);
    if (!selected || !selected->at) return;
    // "at" counts from 1: at=2 gives item 1, and at=0 gives -1, which returns before anything is
    // removed.
    const long index = *selected->at - 1;
    if (index < 0 || index >= selected->length) return;
    ComPtr<IXMLDOMNode> node;
    selected->list->get_item(index, node.put());
    ComPtr<IXMLDOMNode> parent;
    if (!node || FAILED(node->get_parentNode(parent.put())) || !parent) return;
    ComPtr<IXFormsModel> owner = model();
    if (!owner) return;
    // Repeat indexes are adjusted while the node is still in the tree.
    AdjustRepeatIndexes(owner.get(), StructureChange::Removing, node.get());
    ComPtr<IXMLDOMNode> removed;
    // On failure the error info is taken, and no event or rebuild follows.
    if (FAILED(parent->removeChild(node.get(), removed.put()))) {
        error_info::Take();
        return;
    }
    DispatchXFormsEvent(owner.get(), BStr("xforms-delete"), nullptr);
    RequestRebuild(owner.get());
}
