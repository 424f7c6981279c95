#pragma once
#include <string>

#include "engine/expr/IVQXPathEvaluator.h"
#include "platform/com/ComObject.h"
#include "platform/xml/dom/IXMLDOMDocument.h"
#include "platform/xml/xslt/IXSLProcessor.h"

// Compiles expressions into small stylesheets. One evaluator serves one
// model; it holds the stylesheet template and the function library that all
// its expressions share.
class CVQXPathEvaluator : public ComObject<IVQXPathEvaluator> {
public:
    CVQXPathEvaluator();

    HRESULT createExpression(const BStr& expression, IVQXPathNSResolver* resolver, VQXPathResultType type,
                             IVQXPathExpression** compiled) override;
    HRESULT createAnalyzer(const BStr& expression, IVQXPathNSResolver* resolver, VQXPathResultType type,
                           IVQXPathAnalyzer** compiled) override;
    HRESULT evaluate(const BStr& expression, IVQXPathNSResolver* resolver, IUnknown* contextNode,
                     long contextPosition, long contextSize, VQXPathResultType type,
                     Variant* result) override;

    // The res: URL of the stylesheet template inside this library.
    static std::string TemplateUrl();

private:
    struct Usage {
        bool now = false;
        bool index = false;
    };

    HRESULT LoadTemplate();
    HRESULT CreateExpressionObject(const BStr& expression, IVQXPathNSResolver* resolver,
                                   VQXPathResultType type, bool analyze, IVQXPathExpression** compiled);
    HRESULT CopyTemplate(ComPtr<IXMLDOMDocument>& stylesheet, ComPtr<IXMLDOMElement>& valueOf);
    HRESULT PrepareStylesheet(const BStr& expression, IXMLDOMDocument* stylesheet, IXMLDOMElement* valueOf,
                              IVQXPathNSResolver* resolver, VQXPathResultType type, Usage& usage,
                              bool analyze);
    HRESULT AddAnalysisBranch(const std::string& selectText, IXMLDOMDocument* stylesheet,
                              IXMLDOMElement* templateElement, VQXPathResultType type);
    HRESULT RegisterExtensions(IXSLProcessor* processor, IVQXPathNSResolver* resolver);

    ComPtr<IXMLDOMDocument> templateDocument_;
    bool templateLoaded_ = false;
    ComPtr<IDispatch> functions_;
};
