#include "engine/actions/XFormsActionBase.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/controls/IXFormsRepeat.h"
#include "engine/framework/ElementLookup.h"
#include "engine/framework/XFormsExceptions.h"
#include "engine/model/IXFormsBind.h"
#include "engine/model/IXFormsInstance.h"
#include "engine/model/IXFormsModel.h"
#include "engine/model/IXFormsModelElements.h"
#include "platform/com/ErrorInfo.h"
#include "platform/xml/dom/IXMLDOMDocument.h"
#include "platform/xml/dom/IXMLDOMNodeList.h"

namespace {

constexpr std::int32_t kAnyType = 0;
constexpr std::int32_t kNumberType = 1;
constexpr std::int32_t kBooleanType = 3;
constexpr int kNodesetBindingFailed = 1212;

// A number from the page as a position: truncated toward zero, clamped to
// the range of a long first so that huge values and infinities stay in
// range; nothing for NaN.
std::optional<long> TruncatedPosition(double number)
{
    if (std::isnan(number)) return std::nullopt;
    constexpr double lowest = static_cast<double>(std::numeric_limits<std::int32_t>::min());
    constexpr double highest = static_cast<double>(std::numeric_limits<std::int32_t>::max());
    return static_cast<long>(std::trunc(std::clamp(number, lowest, highest)));
}

// The node list an evaluation handed back, or empty for any other value.
ComPtr<IXMLDOMNodeList> NodeListOf(const Variant& value)
{
    if (value.type() != VT_DISPATCH || !value.asDispatch()) return {};
    return ComPtr<IDispatch>(value.asDispatch()).query<IXMLDOMNodeList>();
}

// Keeps the model's deferred update open for as long as the run lasts, so
// that the rebuild, recalculate, revalidate and refresh the run asks for
// happen once, when the outermost run ends.
class DeferredUpdate {
public:
    explicit DeferredUpdate(ComPtr<IXFormsModel> model) : model_(std::move(model))
    {
        model_->DeferredAction(VARIANT_TRUE);
    }
    ~DeferredUpdate() { model_->DeferredAction(VARIANT_FALSE); }
    DeferredUpdate(const DeferredUpdate&) = delete;
    DeferredUpdate& operator=(const DeferredUpdate&) = delete;

private:
    ComPtr<IXFormsModel> model_;
};

}  // namespace

HRESULT XFormsActionBase::IsBound(VARIANT_BOOL* bound)
{
    if (!bound) return E_POINTER;
    if (iterationList_ || (boundByContextNode() && contextNode())) {
        *bound = VARIANT_TRUE;
        return S_OK;
    }
    return XFormsContextBase::IsBound(bound);
}

HRESULT XFormsActionBase::UpdateEvaluationContext()
{
    if (iterationList_) return S_OK;
    return XFormsContextBase::UpdateEvaluationContext();
}

// The event's flow changes whatever the filters say; a target that does not
// match, a missing model or a false "if" run nothing and open no deferred
// update.
HRESULT XFormsActionBase::HandleEvent(IDOMEventObject* event)
{
    if (!event) return E_POINTER;
    const ComPtr<IDOMEventObject> keepEvent(event);
    ApplyEventFlowAttributes(event);
    if (!TargetFilterPasses(event)) return E_FAIL;
    ComPtr<IXFormsModel> owner = model();
    if (!owner) return E_FAIL;
    if (Evaluate(compiledIf_, "if") != Condition::True) return E_FAIL;
    const ComPtr<IXFormsEvaluationContext> keepSelf(contextSelf());
    DeferredUpdate update(owner);
    return RunActionLoops(event);
}

// One pass per node of "iterate" (one pass without it), and within each
// pass the body again while "while" holds; the first failure ends the run.
HRESULT XFormsActionBase::RunActionLoops(IDOMEventObject* event)
{
    HRESULT result = S_OK;
    const bool repeats = attribute("while").has_value();
    int passes = 0;
    for (std::uint32_t step = 0; SUCCEEDED(result); ++step) {
        if (IterationStep(step) == Step::Stop) break;
        do {
            if (++passes > kMostLoopPasses) {
                RaiseComputeError("The action ran more than " + std::to_string(kMostLoopPasses) +
                                      " times in one run and was stopped",
                                  repeats ? "while" : "iterate");
                result = E_FAIL;
                break;
            }
            if (Evaluate(compiledWhile_, "while") != Condition::True) break;
            result = RunHandlerOrAction(event);
        } while (repeats && SUCCEEDED(result));
    }
    EndIteration();
    return result;
}

// A missing attribute holds; one that does not compile is broken, which
// runs nothing (a guard that cannot be read must not let its action run).
XFormsActionBase::Condition XFormsActionBase::Evaluate(ComPtr<IUnknown>& compiled, const char* name)
{
    if (!compiled && !attribute(name)) return Condition::True;
    ComPtr<IUnknown> expression = CompiledAttribute(compiled, name, kBooleanType);
    if (!expression) return Condition::Broken;
    ComPtr<IXFormsEvaluationContext> context = InScopeContext();
    if (!context) return Condition::False;
    std::optional<Variant> value = EvaluateIn(context.get(), expression.get());
    if (!value) {
        error_info::Take();
        return Condition::False;
    }
    Variant truth;
    if (FAILED(value->changeType(VT_BOOL, truth))) return Condition::False;
    return truth.asBool() ? Condition::True : Condition::False;
}

// "if", "while" and "iterate" read the data around the action, not the
// node it binds: the context its own binding is evaluated in, or the
// iteration's node while an iteration runs.
ComPtr<IXFormsEvaluationContext> XFormsActionBase::InScopeContext()
{
    ComPtr<IXFormsEvaluationContext> context;
    if (iterationList_)
        context = contextSelf();
    else if (FAILED(GetParentEvaluationContext(context.put())))
        context.reset();
    return context;
}

// Step 0 evaluates "iterate" and makes its first node the context; each
// later step reads the list's length again (the body may have changed it)
// and moves to the next node.
XFormsActionBase::Step XFormsActionBase::IterationStep(std::uint32_t pass)
{
    if (pass == 0) {
        if (!compiledIterate_ && !attribute("iterate")) return Step::Continue;
        ComPtr<IUnknown> expression = CompiledAttribute(compiledIterate_, "iterate", kAnyType);
        if (!expression) return Step::Stop;
        ComPtr<IXFormsEvaluationContext> context = InScopeContext();
        if (!context) return Step::Stop;
        std::optional<Variant> value = EvaluateIn(context.get(), expression.get());
        if (!value) {
            error_info::Take();
            return Step::Stop;
        }
        ComPtr<IXMLDOMNodeList> list = NodeListOf(*value);
        if (!list) return Step::Continue;
        iterationList_ = std::move(list);
    } else if (!iterationList_) {
        return Step::Stop;
    }
    long length = 0;
    iterationList_->get_length(&length);
    if (static_cast<long>(pass) >= length) {
        EndIteration();
        return Step::Stop;
    }
    ComPtr<IXMLDOMNode> node;
    iterationList_->get_item(static_cast<long>(pass), node.put());
    setContext(IdentityOf(node.get()), static_cast<std::uint32_t>(length), pass);
    return Step::Continue;
}

// "handler" runs script or passes the event to another element; one that
// names nothing that can run does nothing. Without it the action does its
// own work.
HRESULT XFormsActionBase::RunHandlerOrAction(IDOMEventObject* event)
{
    if (const std::optional<std::string> handler = xmlEventsAttribute("handler"))
        return RunHandler(*handler, event).value_or(S_OK);
    return PerformAction(event);
}

// After an iteration the element binds by its own attributes again.
void XFormsActionBase::EndIteration()
{
    if (!iterationList_) return;
    iterationList_.reset();
    setContext(nullptr, 0, 0);
    resetReleaseCycle();
}

ComPtr<IUnknown> XFormsActionBase::CompiledAttribute(ComPtr<IUnknown>& compiled, const char* name,
                                                     std::int32_t type)
{
    if (compiled) return compiled;
    const std::optional<std::string> text = attribute(name);
    if (!text) return {};
    if (FAILED(CompileExpression(BStr(*text), type, compiled.put())) || !compiled) {
        compiled.reset();
        xforms_exceptions::ReportXPathError(contextSelf(), htmlElement(), name, *text);
    }
    return compiled;
}

std::optional<Variant> XFormsActionBase::EvaluateIn(IXFormsEvaluationContext* context, IUnknown* compiled)
{
    Variant value;
    if (!context || FAILED(context->EvalExpression(compiled, &value))) return std::nullopt;
    return value;
}

void XFormsActionBase::RaiseComputeError(const std::string& description, const char* attributeName)
{
    xforms_exceptions::RaiseXFormsException(
        contextSelf(), htmlElement(), xforms_exceptions::kComputeException, 104,
        {description, attributeName, attribute(attributeName).value_or("")});
}

void XFormsActionBase::RequestRebuild(IXFormsModel* model)
{
    model->RequestUpdates(IXFormsModel::kRebuild | IXFormsModel::kRecalculate | IXFormsModel::kRevalidate |
                          IXFormsModel::kRefresh);
}

std::optional<XFormsActionBase::SelectedNodes> XFormsActionBase::SelectNodeset(
    IXFormsEvaluationContext* context, ComPtr<IUnknown>& nodeset, ComPtr<IUnknown>& at)
{
    CompiledAttribute(nodeset, "nodeset", kAnyType);
    CompiledAttribute(at, "at", kNumberType);
    const std::optional<std::string> bindId = nodeset ? std::nullopt : attribute("bind");
    if ((!nodeset && !bindId) || !at) return std::nullopt;
    SelectedNodes selected;
    if (bindId) {
        ComPtr<IHTMLElement> found;
        element_lookup::ResolveIdRef(htmlElement(), *bindId, &found);
        ComPtr<IXFormsBind> bind = found.query<IXFormsBind>();
        ComPtr<IDispatch> nodes;
        if (!bind || FAILED(bind->get_nodelist(nodes.put())) || !nodes) return std::nullopt;
        selected.list = nodes.query<IXMLDOMNodeList>();
    } else {
        std::optional<Variant> value = EvaluateIn(context, nodeset.get());
        if (!value) {
            error_info::Take();
            xforms_exceptions::RaiseXFormsException(contextSelf(), htmlElement(),
                                                    xforms_exceptions::kComputeException,
                                                    kNodesetBindingFailed, {});
            return std::nullopt;
        }
        selected.list = NodeListOf(*value);
    }
    if (!selected.list) return std::nullopt;
    selected.list->get_length(&selected.length);
    if (selected.length <= 0) return std::nullopt;
    ComPtr<IXMLDOMNode> first;
    selected.list->get_item(0, first.put());
    setContext(IdentityOf(first.get()), static_cast<std::uint32_t>(selected.length), 0);
    Variant position;
    if (SUCCEEDED(EvalExpression(at.get(), &position))) {
        Variant number;
        if (SUCCEEDED(position.changeType(VT_R8, number))) selected.at = TruncatedPosition(number.asDouble());
    } else {
        error_info::Take();
    }
    return selected;
}

// Every repeat of the model, from the list the model keeps, in document
// order.
void XFormsActionBase::AdjustRepeatIndexes(IXFormsModel* model, StructureChange change, IXMLDOMNode* node)
{
    if (!model || !node) return;
    ComPtr<IXFormsModelElements> table = ComPtr<IXFormsModel>(model).query<IXFormsModelElements>();
    std::vector<ComPtr<IXFormsRepeat>> repeats;
    if (!table || FAILED(table->GetRepeats(&repeats))) return;
    for (const ComPtr<IXFormsRepeat>& repeat : repeats) {
        VARIANT_BOOL skipChildren = VARIANT_FALSE;
        if (change == StructureChange::Inserted)
            repeat->AdjustIndexAfterInsert(node, &skipChildren);
        else
            repeat->AdjustIndexBeforeDelete(node, &skipChildren);
    }
}

ComPtr<IHTMLElement> XFormsActionBase::InstanceElementHolding(IXFormsModel* model, IXMLDOMNode* node)
{
    ComPtr<IXMLDOMDocument> document;
    if (!model || !node || FAILED(node->get_ownerDocument(document.put())) || !document) return {};
    ComPtr<IHTMLElement> holding;
    element_lookup::ForEachElementOfPage(htmlElement(), [&](IHTMLElement* element) {
        if (holding) return;
        ComPtr<IXFormsInstance> instance = ComPtr<IHTMLElement>(element).query<IXFormsInstance>();
        ComPtr<IDispatch> owner;
        if (!instance || FAILED(instance->GetModel(owner.put())) || !SameIdentity(owner.get(), model)) return;
        ComPtr<IDispatch> instanceDocument;
        if (SUCCEEDED(instance->GetDocument(instanceDocument.put())) &&
            SameIdentity(instanceDocument.get(), document.get()))
            holding = element;
    });
    return holding;
}
