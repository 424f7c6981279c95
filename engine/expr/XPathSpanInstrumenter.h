#pragma once
#include <string>
#include <string_view>

#include "engine/expr/VQXPathResultType.h"
#include "platform/com/ComPtr.h"
#include "platform/xml/dom/IXMLDOMDocument.h"

struct XPathSpan;

// Builds the analysis branch of an analyzer's stylesheet from the spans of
// its select text: every path is evaluated again and its nodes handed to the
// context object, as predicate or path dependencies. A path split by
// predicates is iterated, so that the paths inside the predicates and after
// them are collected relative to each of its nodes.
class XPathSpanInstrumenter {
public:
    XPathSpanInstrumenter(std::string_view selectText, VQXPathResultType resultType,
                          IXMLDOMDocument* stylesheet);

    // Instruments the span list that starts at `first` under `parentElement`.
    HRESULT InstrumentSpans(XPathSpan* first, IXMLDOMElement* parentElement);

private:
    HRESULT InstrumentSpan(XPathSpan& span, IXMLDOMElement* parentElement);
    std::string CallText(const XPathSpan& span) const;
    HRESULT AppendInstruction(IXMLDOMElement* parentElement, const char* name, const std::string& select,
                              ComPtr<IXMLDOMElement>* created = nullptr);
    HRESULT AddDescendantCall(XPathSpan& span, IXMLDOMElement* parentElement, bool typeCalls);

    std::string_view selectText_;
    VQXPathResultType resultType_;
    IXMLDOMDocument* stylesheet_;  // the analyzer's stylesheet document, alive for the call
};
