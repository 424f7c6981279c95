#pragma once
#include <map>
#include <memory>
#include <optional>

#include "engine/expr/IVQXPathAnalyzer.h"
#include "engine/expr/XPathSharedCompilation.h"
#include "platform/com/ComObject.h"
#include "platform/com/DispatchTable.h"
#include "platform/xml/xslt/IXSLProcessor.h"

// A compiled expression: its stylesheet processor, ready to run against any
// context node, and for analyzers the node sets of the last analysis. The
// compiled stylesheet, text and usage come from the compilation it shares
// with the other expressions of its text; what a run changes is its own.
class CVQXPathExpression : public DispatchObject<CVQXPathExpression, ComObject<IVQXPathAnalyzer>> {
public:
    // IVQXPathExpression
    HRESULT evaluate(IUnknown* contextNode, long contextPosition, long contextSize, Variant* result) override;
    HRESULT get_expression(BStr* expression) override;

    // IVQXPathAnalyzer
    HRESULT analyze(IUnknown* contextNode, long contextPosition, long contextSize, Variant* result) override;
    HRESULT releaseResult() override;
    HRESULT get_predicates(IEnumUnknown** nodes) override;
    HRESULT get_exprsteps(IEnumUnknown** nodes) override;
    HRESULT get_all(IEnumUnknown** nodes) override;
    HRESULT get_indexUsage(VARIANT_BOOL* usesIndex) override;
    HRESULT get_functionUsage(VARIANT_BOOL* usesNow) override;
    HRESULT get_stylesheet(IDispatch** stylesheet) override;

    // Records the nodes of a node list as predicate or path dependencies;
    // hands the list back as `resultSet` when asked.
    HRESULT Collect(IDispatch* nodes, IUnknown** resultSet, bool predicate);
    // Holds the processor and registers the context object on it.
    HRESULT SetProcessor(IXSLProcessor* processor);
    // The text, usage and constancy of the compilation the processor runs.
    // A constant expression keeps its first value and runs no more.
    void SetCompilation(std::shared_ptr<const XPathSharedCompilation> compilation)
    {
        compilation_ = std::move(compilation);
    }

    // Read and written by the context object during a run.
    long contextPosition() const { return contextPosition_; }
    long contextSize() const { return contextSize_; }
    void storeResult(const Variant& value)
    {
        result_ = value;
        resultStored_ = true;
    }

    static const DispatchTable<CVQXPathExpression>& Members();

private:
    // Nodes keyed by their identity, each held once.
    using NodeSet = std::map<IUnknown*, ComPtr<IUnknown>>;

    HRESULT RunEvaluation(IUnknown* contextNode, long contextPosition, long contextSize, Variant* result,
                          bool analyze);
    HRESULT Transform(bool analyze);
    void ReportFailedTransform();
    void ReportUnusableContext(IUnknown* contextNode);
    std::string_view ExpressionText() const;
    static HRESULT EnumerateSet(const NodeSet& set, IEnumUnknown** nodes);

    ComPtr<IXSLProcessor> processor_;
    std::shared_ptr<const XPathSharedCompilation> compilation_;
    Variant result_;
    bool resultStored_ = false;  // whether the run reached the Result call
    long contextPosition_ = 0;
    long contextSize_ = 1;
    NodeSet predicates_;
    NodeSet exprsteps_;
    NodeSet all_;
    bool running_ = false;
    std::optional<Variant> constantValue_;
};
