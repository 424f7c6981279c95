#include "engine/actions/CInsert.h"

#include <algorithm>

#include "common/ServerObject.h"
#include "engine/framework/ElementLookup.h"
#include "engine/framework/EventSystemAccess.h"
#include "engine/model/IXFormsBind.h"
#include "engine/model/IXFormsModel.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ErrorInfo.h"
#include "platform/xml/dom/IXMLDOMNodeList.h"

namespace {

constexpr std::int32_t kAnyType = 0;

struct Registrar {
    Registrar() { class_table::Register(CLSID_Insert, {}, &ServerObject<CInsert>::Create); }
    ~Registrar() { class_table::Unregister(CLSID_Insert); }
} registrar;

}  // namespace

HRESULT CInsert::DynamicChange()
{
    CapturePrototype();
    return XFormsActionBase::DynamicChange();
}

// The prototype is a copy of the node-set's last node when the element
// first finds one, and stays as it was: later edits of that node do not
// change what insert adds.
void CInsert::CapturePrototype()
{
    if (prototype_ || !isReady()) return;
    ComPtr<IXFormsEvaluationContext> parent;
    if (FAILED(GetParentEvaluationContext(parent.put())) || !parent) return;
    ComPtr<IUnknown> expression = CompiledAttribute(compiledNodeset_, "nodeset", kAnyType);
    ComPtr<IXMLDOMNodeList> list;
    if (expression) {
        std::optional<Variant> value = EvaluateIn(parent.get(), expression.get());
        if (!value) {
            error_info::Take();
            RaiseComputeError("The node-set could not be evaluated", "nodeset");
            return;
        }
        if (value->type() == VT_DISPATCH && value->asDispatch())
            list = ComPtr<IDispatch>(value->asDispatch()).query<IXMLDOMNodeList>();
    } else if (const std::optional<std::string> bindId = attribute("bind")) {
        ComPtr<IHTMLElement> found;
        element_lookup::ResolveIdRef(htmlElement(), *bindId, &found);
        ComPtr<IDispatch> nodes;
        if (ComPtr<IXFormsBind> bind = found.query<IXFormsBind>();
            bind && SUCCEEDED(bind->get_nodelist(nodes.put())))
            list = nodes.query<IXMLDOMNodeList>();
    }
    long length = 0;
    if (!list || FAILED(list->get_length(&length)) || length == 0) return;
    ComPtr<IXMLDOMNode> last;
    list->get_item(length - 1, last.put());
    if (last) last->cloneNode(VARIANT_TRUE, prototype_.put());
}

// The copy goes right before or right after the node at "at" (clamped to
// the node-set), in that node's parent, so that siblings outside the
// node-set keep their places.
HRESULT CInsert::Perform(IDOMEventObject*)
{
    CapturePrototype();
    if (!prototype_) return S_OK;
    ComPtr<IXFormsEvaluationContext> parent;
    if (FAILED(GetParentEvaluationContext(parent.put())) || !parent) return S_OK;
    std::optional<SelectedNodes> selected = SelectNodeset(parent.get(), compiledNodeset_, compiledAt_);
    const std::optional<std::string> position = attribute("position");
    if (!selected || !position) return S_OK;
    // A position that is not a number inserts after the last node.
    const long at = std::clamp(selected->at.value_or(selected->length), 1L, selected->length);
    ComPtr<IXMLDOMNode> target;
    selected->list->get_item(at - 1, target.put());
    ComPtr<IXMLDOMNode> targetParent;
    if (!target || FAILED(target->get_parentNode(targetParent.put())) || !targetParent) return S_OK;
    Variant reference;
    if (*position == "before") {
        reference = Variant(ComPtr<IDispatch>(target));
    } else {
        ComPtr<IXMLDOMNode> next;
        if (SUCCEEDED(target->get_nextSibling(next.put())) && next)
            reference = Variant(ComPtr<IDispatch>(next));
    }
    ComPtr<IXMLDOMNode> copy;
    if (FAILED(prototype_->cloneNode(VARIANT_TRUE, copy.put())) || !copy) return S_OK;
    ComPtr<IXMLDOMNode> inserted;
    if (FAILED(targetParent->insertBefore(copy.get(), reference, inserted.put())) || !inserted) {
        error_info::Take();
        return S_OK;
    }
    ComPtr<IXFormsModel> owner = model();
    if (!owner) return S_OK;
    AdjustRepeatIndexes(owner.get(), StructureChange::Inserted, inserted.get());
    DispatchXFormsEvent(owner.get(), BStr("xforms-insert"), nullptr);
    RequestRebuild(owner.get());
    return S_OK;
}
