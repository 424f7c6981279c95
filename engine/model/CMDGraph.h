/*
 * Declares the dependency-graph object that holds one model's computed expressions and per-node
 * states and answers questions about them over a COM dispatch interface. Expressions enter through
 * the insert methods, which all go to insertMip with an mdg::MipKind. Changed nodes are marked,
 * and recalculate computes the affected vertices through compute and its per-kind helpers.
 * updateState records each state change in states_ and in the changed_ set. While a rebuild or
 * recalculation runs, busy_ stays set through BusyScope, and marks made meanwhile collect in
 * deferredMarks_ until applyDeferredMarks takes them up.
 */
#pragma once
#include <string>
#include <vector>

#include "engine/model/IMDGraph.h"
#include "engine/model/MDGInheritedStates.h"
#include "engine/model/MDGNodeSet.h"
#include "engine/model/MDGNodeStates.h"
#include "engine/model/MDGraphData.h"
#include "platform/com/ComObject.h"
#include "platform/com/DispatchTable.h"

// The master dependency graph of one model ("MDGObject.MDGraph"). It owns
// the model's evaluator and datatype layer; without a datatype layer every
// node is untyped and fits.
//
// While rebuild or recalculate runs (page script may call back from an
// expression), the calls that change the graph's structure are refused and
// marks wait for the next recalculation.
class CMDGraph : public DispatchObject<CMDGraph, ComObject<IMDGraph>> {
public:
    CMDGraph();

    HRESULT evaluate(const BStr& expression, IUnknown* contextNode, int resultType,
                     IVQXPathNSResolver* namespaceContext, int contextSize, int contextPosition,
                     Variant* result) override;
    // The five insert methods share one signature and differ only in the kind of property they
    // add; insertMip takes that kind plus the context node, position and size, but no resolver.
    HRESULT insertCalculate(IUnknown* expression, IVQXPathNSResolver* resolver, IUnknown* contextNode,
                            int contextPosition, int contextSize) override;
    HRESULT insertReadonly(IUnknown* expression, IVQXPathNSResolver* resolver, IUnknown* contextNode,
                           int contextPosition, int contextSize) override;
    HRESULT insertConstraint(IUnknown* expression, IVQXPathNSResolver* resolver, IUnknown* contextNode,
                             int contextPosition, int contextSize) override;
    HRESULT insertRequired(IUnknown* expression, IVQXPathNSResolver* resolver, IUnknown* contextNode,
                           int contextPosition, int contextSize) override;
    HRESULT insertRelevant(IUnknown* expression, IVQXPathNSResolver* resolver, IUnknown* contextNode,
                           int contextPosition, int contextSize) override;
    HRESULT markNodeAsChanged(IUnknown* contextNode) override;
    HRESULT rebuild() override;
    HRESULT recalculate(IEnumUnknown** changedNodes) override;
    HRESULT clear() override;
    HRESULT clearDispatchFlags() override;
    HRESULT setNodeValue(IUnknown* contextNode, const Variant& value) override;
    HRESULT setNodeValueAndMark(IUnknown* contextNode, const Variant& value) override;
    HRESULT getNodeValue(IUnknown* contextNode, Variant* value) override;
    HRESULT isValid(IUnknown* contextNode, VARIANT_BOOL* valid) override;
    // Each is/shouldDispatch pair reads one node: the plain form gives the state, and the
    // shouldDispatch form gives the dispatch bit that updateState raises when that state changes.
    HRESULT shouldDispatchValid(IUnknown* contextNode, VARIANT_BOOL* dispatch) override;
    HRESULT isReadonly(IUnknown* contextNode, VARIANT_BOOL* readonly) override;
    HRESULT shouldDispatchReadonly(IUnknown* contextNode, VARIANT_BOOL* dispatch) override;
    HRESULT isRelevant(IUnknown* contextNode, VARIANT_BOOL* relevant) override;
    HRESULT shouldDispatchRelevant(IUnknown* contextNode, VARIANT_BOOL* dispatch) override;
    HRESULT isRequired(IUnknown* contextNode, VARIANT_BOOL* required) override;
    HRESULT shouldDispatchRequired(IUnknown* contextNode, VARIANT_BOOL* dispatch) override;
    HRESULT shouldDispatchValueChanged(IUnknown* contextNode, VARIANT_BOOL* dispatch) override;
    HRESULT hasCalculate(IUnknown* contextNode, VARIANT_BOOL* has) override;
    HRESULT pruneInstance(IUnknown* contextNode, const BStr& namespaceDecls,
                          IUnknown** prunedInstance) override;
    HRESULT get_SchemaHandler(IXFormsSchemaCache** schemaCache) override;
    HRESULT get_Evaluator(IVQXPathEvaluator** evaluator) override;
    HRESULT get_loops(BStr* description) override;
    HRESULT get_graphviz(BStr* dot) override;

    // A single static table lists the members that late-bound callers reach through the dispatch
    // base class.
    static const DispatchTable<CMDGraph>& Members();

private:
    // Sets a flag for as long as a rebuild or recalculation runs.
    class BusyScope {
    public:
        // As a scope object, the flag drops on every exit from the enclosing block, including
        // early error returns and unwinding.
        explicit BusyScope(bool& busy) : busy_(busy) { busy_ = true; }
        ~BusyScope() { busy_ = false; }

    private:
        // A reference, so the scope must not outlive the graph that owns the flag.
        bool& busy_;
    };

    HRESULT refuseWhileBusy() const;
    HRESULT insertMip(mdg::MipKind kind, IUnknown* expression, IUnknown* contextNode, int contextPosition,
                      int contextSize);
    void markVertices(IXMLDOMNode* node, IUnknown* identity);
    void applyDeferredMarks();
    void dropStatesOfRemovedNodes();
    HRESULT setValue(IXMLDOMNode* node, const BStr& value, bool checkReadonly);

    void compute(mdg::MDGVertex& vertex);
    void computeCalculate(mdg::MDGVertex& vertex, const ComPtr<IUnknown>& identity);
    void computeConstraint(mdg::MDGVertex& vertex, const ComPtr<IUnknown>& identity);
    // ownBit names the node's own state bit, which is combined with what the node inherits through
    // inherited_.
    void computeInherited(mdg::MDGVertex& vertex, const ComPtr<IUnknown>& identity, std::uint32_t ownBit);
    void computeRequired(mdg::MDGVertex& vertex, const ComPtr<IUnknown>& identity);
    bool evaluateVertex(mdg::MDGVertex& vertex, Variant& result);
    bool evaluateBoolean(mdg::MDGVertex& vertex, bool& result);
    // Sets or clears a state bit; when that changes it, adds the dispatch bit
    // and the node to the changed set.
    void updateState(const ComPtr<IUnknown>& identity, std::uint32_t bit, bool on, std::uint32_t dispatchBit);

    // bits is a mask of state bits: one call serves all the is- and shouldDispatch- queries.
    HRESULT answerFlag(IUnknown* contextNode, VARIANT_BOOL* answer, std::uint32_t bits) const;
    bool fitsDatatype(IXMLDOMNode* node) const;

    ComPtr<IXFormsSchemaCache> schemas_;
    ComPtr<IVQXPathEvaluator> evaluator_;
    mdg::MDGraphData data_;
    mdg::MDGNodeStates states_;
    // inherited_ is built from states_, and members initialize in declaration order, so states_
    // must stay declared above it.
    mdg::MDGInheritedStates inherited_{states_};
    mdg::MDGNodeSet marked_;
    mdg::MDGNodeSet changed_;
    std::vector<ComPtr<IXMLDOMNode>> deferredMarks_;  // marked while busy
    std::vector<std::string> computeFailures_;
    std::string loops_;
    // Starts false, so a new graph accepts structural calls until a BusyScope raises it.
    bool busy_ = false;
};
