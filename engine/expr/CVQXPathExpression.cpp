#include "engine/expr/CVQXPathExpression.h"

#include "common/ServerObject.h"
#include "engine/expr/CVQXPathExpressionCtx.h"
#include "engine/expr/EngineNamespaces.h"
#include "platform/com/CEnumUnknown.h"
#include "platform/com/ErrorInfo.h"
#include "platform/os/DebugOutput.h"
#include "platform/os/ScopedNumericLocale.h"
#include "platform/xml/IXMLDOMNodeList.h"

HRESULT CVQXPathExpression::evaluate(IUnknown* contextNode, long contextPosition, long contextSize,
                                     Variant* result)
{
    return RunEvaluation(contextNode, contextPosition, contextSize, result, false);
}

HRESULT CVQXPathExpression::analyze(IUnknown* contextNode, long contextPosition, long contextSize,
                                    Variant* result)
{
    if (running_) return error_info::Fail(E_FAIL, "The expression is already being evaluated");
    releaseResult();
    return RunEvaluation(contextNode, contextPosition, contextSize, result, true);
}

HRESULT CVQXPathExpression::get_expression(BStr* expression)
{
    if (!expression) return E_POINTER;
    *expression = BStr(expression_.str());
    return S_OK;
}

HRESULT CVQXPathExpression::releaseResult()
{
    predicates_.clear();
    exprsteps_.clear();
    all_.clear();
    return S_OK;
}

HRESULT CVQXPathExpression::get_predicates(IEnumUnknown** nodes) { return EnumerateSet(predicates_, nodes); }

HRESULT CVQXPathExpression::get_exprsteps(IEnumUnknown** nodes) { return EnumerateSet(exprsteps_, nodes); }

HRESULT CVQXPathExpression::get_all(IEnumUnknown** nodes) { return EnumerateSet(all_, nodes); }

// The enumerator holds its own references, so it stays valid whatever the
// expression does next.
HRESULT CVQXPathExpression::EnumerateSet(const NodeSet& set, IEnumUnknown** nodes)
{
    if (!nodes) return E_POINTER;
    std::vector<ComPtr<IUnknown>> snapshot;
    snapshot.reserve(set.size());
    for (const auto& entry : set) snapshot.push_back(entry.second);
    *nodes = ComPtr<IEnumUnknown>(MakeObject<CEnumUnknown>(std::move(snapshot))).detach();
    return S_OK;
}

HRESULT CVQXPathExpression::get_indexUsage(VARIANT_BOOL* usesIndex)
{
    if (!usesIndex) return E_POINTER;
    *usesIndex = ToVariantBool(usesIndex_);
    return S_OK;
}

HRESULT CVQXPathExpression::get_functionUsage(VARIANT_BOOL* usesNow)
{
    if (!usesNow) return E_POINTER;
    *usesNow = ToVariantBool(usesNow_);
    return S_OK;
}

HRESULT CVQXPathExpression::get_stylesheet(IDispatch** stylesheet)
{
    if (!stylesheet) return E_POINTER;
    *stylesheet = nullptr;
    if (!processor_) return E_FAIL;
    ComPtr<IXSLTemplate> owner;
    HRESULT hr = processor_->get_ownerTemplate(owner.put());
    if (FAILED(hr)) return hr;
    ComPtr<IXMLDOMNode> document;
    hr = owner->get_stylesheet(document.put());
    if (FAILED(hr)) return hr;
    *stylesheet = ComPtr<IDispatch>(document).detach();
    return S_OK;
}

void CVQXPathExpression::SetUsage(bool usesNow, bool usesIndex)
{
    usesNow_ = usesNow;
    usesIndex_ = usesIndex;
}

HRESULT CVQXPathExpression::Collect(IDispatch* nodes, IUnknown** resultSet, bool predicate)
{
    if (!nodes) {
        // A path that yields no node set at all cannot happen in a compiled
        // expression; note it for developers and let the analysis go on.
        debug_output::Write("Collect: a dependency path gave no node set\n");
        return S_OK;
    }
    if (resultSet) *resultSet = IdentityOf(nodes).detach();
    auto list = ComPtr<IDispatch>(nodes).query<IXMLDOMNodeList>();
    if (!list) return S_OK;
    long length = 0;
    list->get_length(&length);
    NodeSet& target = predicate ? predicates_ : exprsteps_;
    for (long index = 0; index < length; ++index) {
        ComPtr<IXMLDOMNode> node;
        if (list->get_item(index, node.put()) != S_OK) continue;
        ComPtr<IUnknown> identity = IdentityOf(node);
        if (target.emplace(identity.get(), identity).second) all_.emplace(identity.get(), identity);
    }
    return S_OK;
}

// The context object keeps no state of its own: everything it reports lives
// in this expression and is set afresh by each evaluation, so the one object
// registered here serves every run of the processor.
HRESULT CVQXPathExpression::SetProcessor(IXSLProcessor* processor)
{
    processor_ = processor;
    if (!processor_) return E_POINTER;
    auto context = MakeObject<ServerObject<CVQXPathExpressionCtx>>(this);
    return processor_->addObject(ComPtr<IDispatch>(context).get(), BStr(engine_namespaces::kContextNamespace));
}

HRESULT CVQXPathExpression::RunEvaluation(IUnknown* contextNode, long contextPosition, long contextSize,
                                          Variant* result, bool analyze)
{
    if (!processor_) return S_FALSE;
    if (!contextNode) return error_info::Fail(E_INVALIDARG, "The expression was given no context node");
    // An extension function (page script) may try to evaluate this very
    // expression again while it runs; the processor cannot run twice at once.
    if (running_) return error_info::Fail(E_FAIL, "The expression is already being evaluated");
    if (constantValue_) {
        if (result) *result = *constantValue_;
        return S_OK;
    }
    running_ = true;
    contextPosition_ = contextPosition;
    contextSize_ = contextSize;
    processor_->reset();
    HRESULT hr = processor_->put_input(Variant(ComPtr<IUnknown>(contextNode)));
    if (SUCCEEDED(hr)) hr = Transform(analyze);
    running_ = false;
    if (hr != S_OK) {
        result_.clear();
        return S_FALSE;
    }
    if (constant_) constantValue_ = result_;
    if (result) *result = std::move(result_);
    result_.clear();
    return S_OK;
}

// One run of the stylesheet. Numbers are written and read with "." on this
// thread for the whole run, whatever the locale.
HRESULT CVQXPathExpression::Transform(bool analyze)
{
    ScopedNumericLocale numbersWithPoint;
    HRESULT hr = processor_->addParameter(BStr("analyze"), Variant(analyze), BStr(""));
    VARIANT_BOOL done = VARIANT_FALSE;
    if (SUCCEEDED(hr)) hr = processor_->transform(&done);
    if (SUCCEEDED(hr) && done) return S_OK;
    ReportFailedTransform();
    return S_FALSE;
}

// A failed run is a missing value to the caller; developers see why, with
// the stylesheet that failed.
void CVQXPathExpression::ReportFailedTransform()
{
    std::string reason = error_info::Take();
    ComPtr<IDispatch> stylesheet;
    BStr xml;
    if (SUCCEEDED(get_stylesheet(stylesheet.put())))
        stylesheet.query<IXMLDOMNode>()->get_xml(&xml);
    debug_output::Write("Evaluation failed: " + reason + "\n" + xml.str() + "\n");
    // Callers treat the failure as a missing value; one that wants to tell
    // why still finds the reason.
    error_info::Set(reason);
}

const DispatchTable<CVQXPathExpression>& CVQXPathExpression::Members()
{
    using Self = CVQXPathExpression;
    using dispatch::Getter;
    using dispatch::Method;
    // The context position and size may be left out: the first of one.
    static const DispatchTable<Self> table{
        {1, "evaluate", Method(&Self::evaluate, {Variant(0), Variant(1)})},
        {2, "expression", Getter(&Self::get_expression)},
        {3, "analyze", Method(&Self::analyze, {Variant(0), Variant(1)})},
        {4, "releaseResult", Method(&Self::releaseResult)},
        {5, "predicates", Getter(&Self::get_predicates)},
        {6, "exprsteps", Getter(&Self::get_exprsteps)},
        {7, "all", Getter(&Self::get_all)},
        {8, "indexUsage", Getter(&Self::get_indexUsage)},
        {9, "functionUsage", Getter(&Self::get_functionUsage)},
        {10, "stylesheet", Getter(&Self::get_stylesheet)},
    };
    return table;
}
