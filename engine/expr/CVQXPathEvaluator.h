#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/expr/IVQXPathEvaluator.h"
#include "engine/expr/XPathCompilationCache.h"
#include "platform/com/ComObject.h"
#include "platform/xml/dom/IXMLDOMDocument.h"
#include "platform/xml/xslt/IXSLProcessor.h"

// Compiles expressions into small stylesheets. One evaluator serves one
// model; it holds the stylesheet template and the function library that all
// its expressions share, and the compilations its live expressions share: a
// text compiled again in the same namespace context (the expressions of a
// repeat's items) gets a processor of the stylesheet already compiled.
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

    // The resolver's extension objects, script then model, null where it
    // serves none.
    using ResolverExtensions = std::array<ComPtr<IDispatch>, 2>;

    HRESULT LoadTemplate();
    HRESULT CreateExpressionObject(const BStr& expression, IVQXPathNSResolver* resolver,
                                   VQXPathResultType type, bool analyze, IVQXPathExpression** compiled);
    HRESULT CompileText(const BStr& expression, IVQXPathNSResolver* resolver, VQXPathResultType type,
                        bool analyze, unsigned extensionMask,
                        std::shared_ptr<const XPathSharedCompilation>& compilation);
    HRESULT CopyTemplate(ComPtr<IXMLDOMDocument>& stylesheet, ComPtr<IXMLDOMElement>& valueOf);
    HRESULT PrepareStylesheet(const BStr& expression, IXMLDOMDocument* stylesheet, IXMLDOMElement* valueOf,
                              IVQXPathNSResolver* resolver, VQXPathResultType type, Usage& usage,
                              bool analyze, std::vector<XPathSharedCompilation::PrefixBinding>& bindings);
    HRESULT AddAnalysisBranch(const std::string& selectText, IXMLDOMDocument* stylesheet,
                              IXMLDOMElement* templateElement, VQXPathResultType type);
    static ResolverExtensions LookUpExtensions(IVQXPathNSResolver* resolver);
    static unsigned MaskOf(const ResolverExtensions& extensions);
    HRESULT RegisterExtensions(IXSLProcessor* processor, const ResolverExtensions& extensions);

    ComPtr<IXMLDOMDocument> templateDocument_;
    bool templateLoaded_ = false;
    ComPtr<IDispatch> functions_;
    XPathCompilationCache compilations_;
};
