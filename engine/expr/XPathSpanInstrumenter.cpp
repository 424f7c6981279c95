#include "engine/expr/XPathSpanInstrumenter.h"

#include "engine/expr/EngineNamespaces.h"
#include "engine/expr/XPathSpan.h"

namespace {

constexpr const char* kXsltNamespace = "http://www.w3.org/1999/XSL/Transform";

bool HasContinuationChild(const XPathSpan& span)
{
    for (const XPathSpan* child = span.firstChild.get(); child; child = child->nextSibling.get())
        if (child->kind == XPathSpan::Kind::Continuation) return true;
    return false;
}

std::string ContextCall(const char* member, std::string_view argument)
{
    std::string call = engine_namespaces::kContextPrefix;
    call += ':';
    call += member;
    call += '(';
    call += argument;
    call += ')';
    return call;
}

}  // namespace

XPathSpanInstrumenter::XPathSpanInstrumenter(std::string_view selectText, VQXPathResultType resultType,
                                             IXMLDOMDocument* stylesheet)
    : selectText_(selectText), resultType_(resultType), stylesheet_(stylesheet)
{
}

HRESULT XPathSpanInstrumenter::InstrumentSpans(XPathSpan* first, IXMLDOMElement* parentElement)
{
    for (XPathSpan* span = first; span; span = span->nextSibling.get()) {
        HRESULT hr = InstrumentSpan(*span, parentElement);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

HRESULT XPathSpanInstrumenter::InstrumentSpan(XPathSpan& span, IXMLDOMElement* parentElement)
{
    // Empty spans collect nothing; the span of the whole select text is the
    // call that hands back the result.
    if (span.start >= span.end) return S_OK;
    if (span.start == 0 && span.end == static_cast<long>(selectText_.size())) return S_OK;

    if (!span.firstChild) {
        HRESULT hr = AppendInstruction(parentElement, "xsl:value-of", CallText(span));
        if (FAILED(hr)) return hr;
        return AddDescendantCall(span, parentElement, resultType_ != ANY_TYPE);
    }
    ComPtr<IXMLDOMElement> forEach;
    HRESULT hr = AppendInstruction(parentElement, "xsl:for-each", CallText(span), &forEach);
    if (SUCCEEDED(hr)) hr = InstrumentSpans(span.firstChild.get(), forEach.get());
    if (FAILED(hr)) return hr;
    bool typed = resultType_ == NUMBER_TYPE || resultType_ == STRING_TYPE || resultType_ == BOOLEAN_TYPE;
    return AddDescendantCall(span, forEach.get(), typed);
}

// The select of the instruction that collects a span's nodes.
std::string XPathSpanInstrumenter::CallText(const XPathSpan& span) const
{
    std::string_view text = selectText_.substr(span.start, span.end - span.start);
    // A continuation starts with the "/" after its predicates: the path
    // after them is evaluated relative to each node of the split path.
    if (span.kind == XPathSpan::Kind::Continuation) text.remove_prefix(1);
    bool hasChildren = span.firstChild != nullptr;
    if (span.inPredicate) return ContextCall(hasChildren ? "Predicate" : "PredicateVal", text);
    if (!hasChildren) return ContextCall("AxisStepsVal", text);
    if (HasContinuationChild(span)) return std::string(text);
    return ContextCall("AxisSteps", text);
}

// A typed expression reads the string value of the nodes its paths reach, so
// every descendant of those nodes is a dependency too: added once per
// enclosing span.
HRESULT XPathSpanInstrumenter::AddDescendantCall(XPathSpan& span, IXMLDOMElement* parentElement,
                                                 bool typeCalls)
{
    if (span.kind == XPathSpan::Kind::Continuation || !typeCalls) return S_OK;
    XPathSpan* enclosing = span.parent;
    if (!enclosing || enclosing->marked || !enclosing->parent) return S_OK;
    enclosing->marked = true;
    return AppendInstruction(parentElement, "xsl:value-of",
                             ContextCall("AxisStepsVal", "descendant-or-self::node()"));
}

HRESULT XPathSpanInstrumenter::AppendInstruction(IXMLDOMElement* parentElement, const char* name,
                                                 const std::string& select, ComPtr<IXMLDOMElement>* created)
{
    ComPtr<IXMLDOMNode> node;
    HRESULT hr = stylesheet_->createNode(Variant(static_cast<std::int32_t>(NODE_ELEMENT)), BStr(name),
                                         BStr(kXsltNamespace), node.put());
    if (FAILED(hr)) return hr;
    auto element = node.query<IXMLDOMElement>();
    if (!element) return E_FAIL;
    hr = element->setAttribute(BStr("select"), Variant(select));
    if (SUCCEEDED(hr)) hr = parentElement->appendChild(node.get(), nullptr);
    if (SUCCEEDED(hr) && created) *created = element;
    return hr;
}
