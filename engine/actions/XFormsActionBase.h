#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "engine/actions/IXFormsAction.h"
#include "engine/framework/XFormsContextBase.h"
#include "platform/com/Variant.h"

struct IXMLDOMNode;
struct IXMLDOMNodeList;
struct IXFormsModel;

// What every action keeps and does besides the context element's part: the
// run of its event (the XML Events attributes, then "if", "iterate" and
// "while" around its own work, inside one deferred update of its model),
// and the iteration that makes each node of "iterate" its context in turn.
class XFormsActionBase : public XFormsContextBase {
public:
    // The passes of "while" and the nodes of "iterate" one run may take
    // together; a run that would take more stops with a compute exception,
    // so that a condition that stays true never holds the page for ever.
    static constexpr int kMostLoopPasses = 10000;

protected:
    // The action's own work (IXFormsAction::PerformAction of the element).
    virtual HRESULT PerformAction(IDOMEventObject* event) = 0;

    // An iterating action is bound to its current node.
    HRESULT IsBound(VARIANT_BOOL* bound) override;
    // While an iteration runs, the context is the iteration's.
    HRESULT UpdateEvaluationContext() override;
    HRESULT HandleEvent(IDOMEventObject* event) override;
    // An action shows no state and raises no state events for its node.
    HRESULT DispatchEvents() override { return S_OK; }
    HRESULT RefreshStateClasses() override { return S_OK; }

    // The expression of an attribute, compiled at its first use into
    // `compiled`; empty when the attribute is absent or does not compile
    // (reported as an XPath error naming the attribute).
    ComPtr<IUnknown> CompiledAttribute(ComPtr<IUnknown>& compiled, const char* name, std::int32_t type);
    // Evaluates a compiled expression in `context`; nothing when that fails.
    static std::optional<Variant> EvaluateIn(IXFormsEvaluationContext* context, IUnknown* compiled);
    // A compute exception at the model naming the attribute and its text.
    void RaiseComputeError(const std::string& description, const char* attribute);
    // The operations a change of instance structure needs, asked of the
    // model: their events follow when the outermost action run ends.
    static void RequestRebuild(IXFormsModel* model);

    // The node-set of insert and delete ("bind" before "nodeset", evaluated
    // in `context`) and their "at" evaluated with its first node as context,
    // truncated toward zero (none when it is not a number). Nothing when
    // either attribute is missing or broken, or the node-set is empty.
    struct SelectedNodes {
        ComPtr<IXMLDOMNodeList> list;
        long length = 0;
        std::optional<long> at;
    };
    std::optional<SelectedNodes> SelectNodeset(IXFormsEvaluationContext* context, ComPtr<IUnknown>& nodeset,
                                               ComPtr<IUnknown>& at);
    // The instance element of the model whose document holds `node`.
    ComPtr<IHTMLElement> InstanceElementHolding(IXFormsModel* model, IXMLDOMNode* node);
    // Every repeat of the model keeps its index on the node a change moves:
    // after a node is inserted, before one is removed.
    enum class StructureChange { Inserted, Removing };
    void AdjustRepeatIndexes(IXFormsModel* model, StructureChange change, IXMLDOMNode* node);

    // Insert and delete are bound while they hold a context node.
    virtual bool boundByContextNode() const { return false; }

private:
    enum class Condition { True, False, Broken };
    enum class Step { Continue, Stop };

    HRESULT RunActionLoops(IDOMEventObject* event);
    Condition Evaluate(ComPtr<IUnknown>& compiled, const char* name);
    ComPtr<IXFormsEvaluationContext> InScopeContext();
    Step IterationStep(std::uint32_t pass);
    HRESULT RunHandlerOrAction(IDOMEventObject* event);
    void EndIteration();

    ComPtr<IXMLDOMNodeList> iterationList_;
    ComPtr<IUnknown> compiledIf_;
    ComPtr<IUnknown> compiledIterate_;
    ComPtr<IUnknown> compiledWhile_;
};
