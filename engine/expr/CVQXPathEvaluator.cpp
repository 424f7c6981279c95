#include "engine/expr/CVQXPathEvaluator.h"

#include <map>

#include "common/ServerObject.h"
#include "engine/expr/CVQXPathExpression.h"
#include "engine/expr/CXFormsXPathFunctions.h"
#include "engine/expr/CXPathCompiler.h"
#include "engine/expr/EngineNamespaces.h"
#include "engine/expr/XPathConstantDetector.h"
#include "engine/expr/XPathErrorText.h"
#include "engine/expr/XPathSpan.h"
#include "engine/expr/XPathSpanInstrumenter.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ErrorInfo.h"
#include "platform/os/DebugOutput.h"
#include "platform/os/ModuleResources.h"

namespace {

using xpath_error_text::DescribeFault;
using xpath_error_text::Quoted;

constexpr const char* kXsltNamespace = "http://www.w3.org/1999/XSL/Transform";
constexpr int kTemplateResourceId = 208;
// The stem of the prefixes that stand for the page's in a stylesheet; the
// stylesheet declares no other prefix that starts with it.
constexpr const char* kPagePrefixStem = "vqp";
// The namespaces whose objects the resolver may serve, in the order of
// ResolverExtensions.
constexpr const char* kResolverExtensionNamespaces[] = {engine_namespaces::kScriptNamespace,
                                                        engine_namespaces::kModelNamespace};

// The conversion wrapped around the expression for a typed result.
const char* ConversionFor(VQXPathResultType type)
{
    switch (type) {
        case NUMBER_TYPE:
            return "number(";
        case STRING_TYPE:
            return "string(";
        case BOOLEAN_TYPE:
            return "boolean(";
        default:
            return nullptr;
    }
}

// Why an expression is not valid XPath, with where, when the engine's own
// parser can tell; otherwise the stylesheet engine's own reason (which
// speaks of the generated stylesheet, so it is kept out of the message).
std::string ExplainCompileFailure(const BStr& expression)
{
    CXPathCompiler compiler;
    if (compiler.Parse(expression.view()) || !compiler.lastError())
        return "The expression " + Quoted(expression.view(), 0) + " is not valid XPath";
    const XPathCompilerException& error = *compiler.lastError();
    return DescribeFault(error.message, expression.view(), error.position);
}

HRESULT SetUpDocument(IXMLDOMDocument* document, bool async)
{
    document->put_validateOnParse(VARIANT_FALSE);
    document->put_resolveExternals(VARIANT_FALSE);
    return document->put_async(ToVariantBool(async));
}

struct Registrar {
    Registrar()
    {
        class_table::Register(CLSID_VQXPathEvaluator,
                              {std::string(kVQXPathEvaluatorProgId) + ".1", kVQXPathEvaluatorProgId},
                              class_table::CreatorOf<CVQXPathEvaluator>());
    }
    ~Registrar() { class_table::Unregister(CLSID_VQXPathEvaluator); }
} registrar;

}  // namespace

std::string CVQXPathEvaluator::TemplateUrl()
{
    return module_resources::ResourceUrl(
        module_resources::ModulePathOf(reinterpret_cast<const void*>(&TemplateUrl)), "XML",
        kTemplateResourceId);
}

CVQXPathEvaluator::CVQXPathEvaluator()
{
    if (FAILED(LoadTemplate())) debug_output::Write("Expression template: " + error_info::Take() + "\n");
    functions_ = MakeObject<ServerObject<CXFormsXPathFunctions>>();
}

// The template is parsed once; every compilation copies it. A template that
// does not load makes every later compilation fail.
HRESULT CVQXPathEvaluator::LoadTemplate()
{
    HRESULT hr = CreateInstance("Msxml2.DOMDocument.4.0", templateDocument_);
    if (FAILED(hr)) return hr;
    SetUpDocument(templateDocument_.get(), false);
    VARIANT_BOOL loaded = VARIANT_FALSE;
    hr = templateDocument_->load(Variant(TemplateUrl()), &loaded);
    if (FAILED(hr)) return hr;
    templateLoaded_ = loaded != VARIANT_FALSE;
    return templateLoaded_ ? S_OK : E_FAIL;
}

HRESULT CVQXPathEvaluator::createExpression(const BStr& expression, IVQXPathNSResolver* resolver,
                                            VQXPathResultType type, IVQXPathExpression** compiled)
{
    return CreateExpressionObject(expression, resolver, type, false, compiled);
}

HRESULT CVQXPathEvaluator::createAnalyzer(const BStr& expression, IVQXPathNSResolver* resolver,
                                          VQXPathResultType type, IVQXPathAnalyzer** compiled)
{
    if (!compiled) return E_POINTER;
    *compiled = nullptr;
    ComPtr<IVQXPathExpression> expressionObject;
    HRESULT hr = CreateExpressionObject(expression, resolver, type, true, expressionObject.put());
    if (hr != S_OK) return E_FAIL;
    return expressionObject->QueryInterface(IVQXPathAnalyzer::iid, reinterpret_cast<void**>(compiled));
}

HRESULT CVQXPathEvaluator::evaluate(const BStr& expression, IVQXPathNSResolver* resolver,
                                    IUnknown* contextNode, long contextPosition, long contextSize,
                                    VQXPathResultType type, Variant* result)
{
    ComPtr<IVQXPathExpression> compiled;
    if (createExpression(expression, resolver, type, compiled.put()) != S_OK) return E_FAIL;
    return compiled->evaluate(contextNode, contextPosition, contextSize, result);
}

// A text already compiled in the same namespace context shares that
// compilation; otherwise it is compiled and offered to later expressions.
// Each expression gets its own processor, with the resolver's extension
// objects and a context object of its own.
HRESULT CVQXPathEvaluator::CreateExpressionObject(const BStr& expression, IVQXPathNSResolver* resolver,
                                                  VQXPathResultType type, bool analyze,
                                                  IVQXPathExpression** compiled)
{
    if (!compiled) return E_POINTER;
    *compiled = nullptr;
    ResolverExtensions extensions = LookUpExtensions(resolver);
    unsigned extensionMask = MaskOf(extensions);
    std::shared_ptr<const XPathSharedCompilation> compilation =
        compilations_.Find(expression.view(), type, analyze, extensionMask, resolver);
    if (!compilation) {
        if (HRESULT hr = CompileText(expression, resolver, type, analyze, extensionMask, compilation);
            hr != S_OK)
            return hr;
        compilations_.Add(compilation);
    }
    ComPtr<IXSLProcessor> processor;
    if (HRESULT hr = compilation->stylesheetTemplate->createProcessor(processor.put()); FAILED(hr)) return hr;
    if (HRESULT hr = RegisterExtensions(processor.get(), extensions); FAILED(hr)) return hr;
    auto expressionObject = MakeObject<ServerObject<CVQXPathExpression>>();
    if (HRESULT hr = expressionObject->SetProcessor(processor.get()); FAILED(hr)) return hr;
    expressionObject->SetCompilation(std::move(compilation));
    *compiled = ComPtr<IVQXPathExpression>(expressionObject).detach();
    return S_OK;
}

// Builds the stylesheet of the text from the template and has the XML layer
// compile it.
HRESULT CVQXPathEvaluator::CompileText(const BStr& expression, IVQXPathNSResolver* resolver,
                                       VQXPathResultType type, bool analyze, unsigned extensionMask,
                                       std::shared_ptr<const XPathSharedCompilation>& compilation)
{
    auto compiling = std::make_shared<XPathSharedCompilation>();
    ComPtr<IXMLDOMDocument> stylesheet;
    ComPtr<IXMLDOMElement> valueOf;
    if (HRESULT hr = CreateInstance("Msxml2.XSLTemplate.4.0", compiling->stylesheetTemplate); FAILED(hr))
        return hr;
    if (HRESULT hr = CopyTemplate(stylesheet, valueOf); FAILED(hr)) return hr;
    Usage usage;
    if (FAILED(PrepareStylesheet(expression, stylesheet.get(), valueOf.get(), resolver, type, usage, analyze,
                                 compiling->prefixBindings)))
        return E_FAIL;
    // The stylesheet engine rejects what is not valid XPath, an unknown
    // function and a prefix that no declaration covers.
    if (FAILED(compiling->stylesheetTemplate->putref_stylesheet(stylesheet.get()))) {
        debug_output::Write("Expression stylesheet refused: " + error_info::Take() + "\n");
        return error_info::Fail(E_FAIL, ExplainCompileFailure(expression));
    }
    compiling->expression = expression.str();
    compiling->type = type;
    compiling->analyze = analyze;
    compiling->extensionMask = extensionMask;
    compiling->usesNow = usage.now;
    compiling->usesIndex = usage.index;
    compiling->constant = XPathConstantDetector::IsConstant(expression.view());
    compilation = std::move(compiling);
    return S_OK;
}

HRESULT CVQXPathEvaluator::CopyTemplate(ComPtr<IXMLDOMDocument>& stylesheet, ComPtr<IXMLDOMElement>& valueOf)
{
    if (!templateLoaded_) return error_info::Fail(E_FAIL, "The expression template is not available");
    HRESULT hr = CreateInstance("Msxml2.FreeThreadedDOMDocument.4.0", stylesheet);
    if (FAILED(hr)) return hr;
    SetUpDocument(stylesheet.get(), false);
    hr = templateDocument_->save(Variant(ComPtr<IUnknown>(stylesheet.get())));
    if (FAILED(hr)) return hr;
    ComPtr<IXMLDOMNodeList> found;
    ComPtr<IXMLDOMNode> first;
    hr = stylesheet->getElementsByTagName(BStr("xsl:value-of"), found.put());
    if (SUCCEEDED(hr)) hr = found->get_item(0, first.put());
    valueOf = first.query<IXMLDOMElement>();
    if (!valueOf) return error_info::Fail(E_FAIL, "The expression template has no xsl:value-of");
    return S_OK;
}

// Writes the select text: the rewritten expression, converted to the asked
// type, handed to the context object's Result.
HRESULT CVQXPathEvaluator::PrepareStylesheet(const BStr& expression, IXMLDOMDocument* stylesheet,
                                             IXMLDOMElement* valueOf, IVQXPathNSResolver* resolver,
                                             VQXPathResultType type, Usage& usage, bool analyze,
                                             std::vector<XPathSharedCompilation::PrefixBinding>& bindings)
{
    if (expression.view().find_first_not_of(" \t\r\n") == std::string_view::npos)
        return error_info::Fail(E_FAIL, "The expression is empty");
    std::string select = std::string(engine_namespaces::kContextPrefix) + ":Result(";
    const char* conversion = ConversionFor(type);
    if (conversion) select += conversion;
    ComPtr<IXMLDOMNode> templateNode;
    valueOf->get_parentNode(templateNode.put());
    auto templateElement = templateNode.query<IXMLDOMElement>();
    if (!templateElement) return E_FAIL;
    // The page's prefixes are written as prefixes of the engine's choosing,
    // declared on the template, so that none of them can stand for another
    // namespace than the page meant nor hide one of the stylesheet's own.
    std::map<std::string, std::string, std::less<>> generatedPrefixes;
    auto mapPrefix = [&](std::string_view prefix) -> std::string {
        if (auto known = generatedPrefixes.find(prefix); known != generatedPrefixes.end())
            return known->second;
        BStr uri;
        if (!resolver || resolver->lookupNamespaceURI(BStr(prefix), &uri) != S_OK) return {};
        std::string generated = kPagePrefixStem + std::to_string(generatedPrefixes.size() + 1);
        templateElement->setAttribute(BStr("xmlns:" + generated), Variant(uri));
        bindings.emplace_back(std::string(prefix), uri.str());
        return generatedPrefixes.emplace(std::string(prefix), generated).first->second;
    };
    CXPathCompiler::RewriteError rewriteError;
    if (!CXPathCompiler::Rewrite(expression.view(), mapPrefix, select, usage.now, usage.index, &rewriteError))
        return error_info::Fail(
            E_FAIL, DescribeFault(rewriteError.message, expression.view(), rewriteError.position));
    select += conversion ? "))" : ")";

    HRESULT hr = valueOf->setAttribute(BStr("select"), Variant(select));
    if (FAILED(hr) || !analyze) return hr;
    return AddAnalysisBranch(select, stylesheet, templateElement.get(), type);
}

// For analyzers: an xsl:if on $analyze, after the value-of, that collects the
// nodes of every path of the select text.
HRESULT CVQXPathEvaluator::AddAnalysisBranch(const std::string& selectText, IXMLDOMDocument* stylesheet,
                                             IXMLDOMElement* templateElement, VQXPathResultType type)
{
    ComPtr<IXMLDOMNode> node;
    HRESULT hr = stylesheet->createNode(Variant(static_cast<std::int32_t>(NODE_ELEMENT)), BStr("xsl:if"),
                                        BStr(kXsltNamespace), node.put());
    auto analysisBranch = node.query<IXMLDOMElement>();
    if (FAILED(hr)) return hr;
    if (!analysisBranch) return E_FAIL;
    analysisBranch->setAttribute(BStr("test"), Variant("$analyze"));
    hr = templateElement->appendChild(node.get(), nullptr);
    if (FAILED(hr)) return hr;
    CXPathCompiler compiler;
    std::unique_ptr<XPathSpan> root = compiler.Parse(selectText);
    if (!root)
        return error_info::Fail(E_FAIL,
                                compiler.lastError() ? compiler.lastError()->message : "Syntax error");
    XPathSpanInstrumenter instrumenter(selectText, type, stylesheet);
    return instrumenter.InstrumentSpans(root->firstChild.get(), analysisBranch.get());
}

CVQXPathEvaluator::ResolverExtensions CVQXPathEvaluator::LookUpExtensions(IVQXPathNSResolver* resolver)
{
    ResolverExtensions extensions;
    if (!resolver) return extensions;
    for (std::size_t index = 0; index < extensions.size(); ++index) {
        if (resolver->lookupExtension(BStr(kResolverExtensionNamespaces[index]), extensions[index].put()) !=
            S_OK)
            extensions[index].reset();
    }
    return extensions;
}

unsigned CVQXPathEvaluator::MaskOf(const ResolverExtensions& extensions)
{
    unsigned mask = 0;
    for (std::size_t index = 0; index < extensions.size(); ++index)
        if (extensions[index]) mask |= 1u << index;
    return mask;
}

// The function library, then the resolver's script object and model.
HRESULT CVQXPathEvaluator::RegisterExtensions(IXSLProcessor* processor, const ResolverExtensions& extensions)
{
    HRESULT hr = processor->addObject(functions_.get(), BStr(engine_namespaces::kFunctionsNamespace));
    if (FAILED(hr)) return hr;
    for (std::size_t index = 0; index < extensions.size(); ++index) {
        if (extensions[index])
            processor->addObject(extensions[index].get(), BStr(kResolverExtensionNamespaces[index]));
    }
    return S_OK;
}
