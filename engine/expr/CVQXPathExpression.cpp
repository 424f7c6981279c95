#include "engine/expr/CVQXPathExpression.h"

#include <cctype>
#include <string_view>

#include "common/ServerObject.h"
#include "engine/expr/CVQXPathExpressionCtx.h"
#include "engine/expr/CXPathCompiler.h"
#include "engine/expr/EngineNamespaces.h"
#include "engine/expr/XPathErrorText.h"
#include "platform/com/CEnumUnknown.h"
#include "platform/com/ErrorInfo.h"
#include "platform/os/DebugOutput.h"
#include "platform/os/ScopedNumericLocale.h"
#include "platform/xml/dom/IXMLDOMNodeList.h"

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
    *expression = BStr(ExpressionText());
    return S_OK;
}

std::string_view CVQXPathExpression::ExpressionText() const
{
    return compilation_ ? std::string_view(compilation_->expression) : std::string_view();
}

HRESULT CVQXPathExpression::releaseResult()
{
    predicates_.clear();
    exprsteps_.clear();
    all_.clear();
    return S_OK;
}

HRESULT CVQXPathExpression::get_predicates(IEnumUnknown** nodes)
{
    return EnumerateSet(predicates_, nodes);
}

HRESULT CVQXPathExpression::get_exprsteps(IEnumUnknown** nodes)
{
    return EnumerateSet(exprsteps_, nodes);
}

HRESULT CVQXPathExpression::get_all(IEnumUnknown** nodes)
{
    return EnumerateSet(all_, nodes);
}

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
    *usesIndex = ToVariantBool(compilation_ && compilation_->usesIndex);
    return S_OK;
}

HRESULT CVQXPathExpression::get_functionUsage(VARIANT_BOOL* usesNow)
{
    if (!usesNow) return E_POINTER;
    *usesNow = ToVariantBool(compilation_ && compilation_->usesNow);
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
    return processor_->addObject(ComPtr<IDispatch>(context).get(),
                                 BStr(engine_namespaces::kContextNamespace));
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
    resultStored_ = false;
    contextPosition_ = contextPosition;
    contextSize_ = contextSize;
    processor_->reset();
    HRESULT hr = processor_->put_input(Variant(ComPtr<IUnknown>(contextNode)));
    if (FAILED(hr)) ReportUnusableContext(contextNode);
    if (SUCCEEDED(hr)) hr = Transform(analyze);
    running_ = false;
    if (hr == S_OK && !resultStored_) {
        // A run that never reached the result is a failure, never an empty
        // value.
        error_info::Set("Evaluating " + xpath_error_text::Quoted(ExpressionText()) + " gave no result");
        hr = S_FALSE;
    }
    if (hr != S_OK) {
        result_.clear();
        return S_FALSE;
    }
    if (compilation_ && compilation_->constant) constantValue_ = result_;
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

namespace {

std::string Trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '.'))
        text.remove_suffix(1);
    return std::string(text);
}

// Writes the page's names in place of the engine's own function names.
std::string WithPageNames(std::string text)
{
    for (std::size_t at = text.find('('); at != std::string::npos; at = text.find('(', at + 1)) {
        std::size_t start = at;
        while (start > 0 &&
               (std::isalnum(static_cast<unsigned char>(text[start - 1])) || text[start - 1] == '_'))
            --start;
        std::string_view page = CXPathCompiler::PageNameOf(std::string_view(text).substr(start, at - start));
        if (page.empty()) continue;
        text.replace(start, at - start, page);
        at = start + page.size();
    }
    return text;
}

// The stylesheet engine's account of a failed run, in the page's terms: the
// causes it names, without the generated stylesheet's file and line.
std::string PageTermsOf(std::string_view reason)
{
    constexpr std::string_view kTransformationFailed = "The transformation failed: ";
    constexpr std::string_view kXPathError = "XPath error: ";
    constexpr std::string_view kNotFoundStart = "xmlXPathCompOpEval: function ";
    constexpr std::string_view kNotFoundEnd = " not found";
    if (reason.starts_with(kTransformationFailed)) reason.remove_prefix(kTransformationFailed.size());
    std::string causes;
    std::string missingFunction;
    while (!reason.empty()) {
        std::size_t end = reason.find('\n');
        std::string line = Trimmed(reason.substr(0, end));
        reason.remove_prefix(end == std::string_view::npos ? reason.size() : end + 1);
        if (line.empty() || line.starts_with("runtime error: file ") ||
            line.starts_with("XPath evaluation returned no result") || line.starts_with("in expression:"))
            continue;
        if (line.starts_with(kNotFoundStart) && line.ends_with(kNotFoundEnd)) {
            missingFunction =
                line.substr(kNotFoundStart.size(), line.size() - kNotFoundStart.size() - kNotFoundEnd.size());
            continue;
        }
        if (line.starts_with(kXPathError)) line.erase(0, kXPathError.size());
        if (causes.find(line) != std::string::npos) continue;
        causes += (causes.empty() ? "" : "; ") + line;
    }
    if (!missingFunction.empty())
        return WithPageNames("the function " + missingFunction + "() is not available here");
    return WithPageNames(causes.empty() ? std::string("the expression could not be evaluated") : causes);
}

}  // namespace

// A failed run is a missing value to the caller; developers see why, with
// the stylesheet that failed.
void CVQXPathExpression::ReportFailedTransform()
{
    std::string reason = error_info::Take();
    ComPtr<IDispatch> stylesheet;
    BStr xml;
    if (SUCCEEDED(get_stylesheet(stylesheet.put()))) stylesheet.query<IXMLDOMNode>()->get_xml(&xml);
    debug_output::Write("Evaluation failed: " + reason + "\n" + xml.str() + "\n");
    // Callers treat the failure as a missing value; one that wants to tell
    // why still finds the reason.
    error_info::Set("Evaluating " + xpath_error_text::Quoted(ExpressionText()) +
                    " failed: " + PageTermsOf(reason));
}

// The stylesheet engine takes the nodes of the tree as input; a namespace
// node (a declaration to the DOM) is not one of them.
void CVQXPathExpression::ReportUnusableContext(IUnknown* contextNode)
{
    std::string reason = error_info::Take();
    auto node = ComPtr<IUnknown>(contextNode).query<IXMLDOMNode>();
    BStr name;
    if (node) node->get_nodeName(&name);
    if (name.str() == "xmlns" || name.str().starts_with("xmlns:"))
        reason = "a namespace node cannot be the context node";
    error_info::Set("Evaluating " + xpath_error_text::Quoted(ExpressionText()) + " failed: " + reason);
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
