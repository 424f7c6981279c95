/*
 * Runs an action element's child actions in document order: the children are collected first, then
 * each is handed the same event, through its listener when it has one.
 */
#include "engine/actions/CActionAction.h"

#include "common/ServerObject.h"
#include "platform/browser/IHTMLElementCollection.h"
#include "platform/com/ClassTable.h"

namespace {

// Registers the class's creator under its class id while the module is loaded and removes it at
// static teardown.
struct Registrar {
    Registrar() { class_table::Register(CLSID_ActionAction, {}, &ServerObject<CActionAction>::Create); }
    ~Registrar() { class_table::Unregister(CLSID_ActionAction); }
} registrar;

}  // namespace

// The children's results do not count: each child runs whatever its
// siblings did.
HRESULT CActionAction::Perform(IDOMEventObject* event)
{
    ComPtr<IDispatch> owner;
    GetModel(owner.put());
    ComPtr<IHTMLElementCollection> children;
    std::int32_t length = 0;
    if (!htmlElement() || FAILED(htmlElement()->get_children(children.put())) || !children ||
        FAILED(children->get_length(&length)))
        return S_OK;
    // The children are collected before any of them runs, so actions that add or remove children
    // do not change which ones run.
    std::vector<ComPtr<IXFormsAction>> actions;
    for (std::int32_t index = 0; index < length; ++index) {
        ComPtr<IDispatch> child;
        children->item(Variant(index), child.put());
        if (ComPtr<IXFormsAction> action = child.query<IXFormsAction>()) actions.push_back(action);
    }
    for (const ComPtr<IXFormsAction>& action : actions) {
        if (ComPtr<IDOMEventListener> listener = action.query<IDOMEventListener>())
            listener->handleEvent(event);
        else
            action->PerformAction(event);
    }
    return S_OK;
}
