// The cost of evaluating an expression through the XSLT processor, beside
// libxml2's own evaluation of the same expression, on a 1,000-node document.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>

#include <string>

#include "platform/com/ClassTable.h"
#include "platform/com/ComObject.h"
#include "platform/com/DispatchTable.h"
#include "platform/xml/dom/IXMLDOMDocument.h"
#include "platform/xml/dom/XmlNodeBridge.h"
#include "platform/xml/xslt/IXSLProcessor.h"

namespace {

// The namespace that the stylesheet binds to the prefix P, and also the name that addObject
// registers the sink under. Both must be the same text for P:Result to reach the sink.
constexpr const char* kResultURI = "urn:bench:result";

// Receives the value of the expression, as the engine's result object does.
class CResultSink : public DispatchObject<CResultSink, ComObject<IDispatch>> {
public:
    // The table has one member, id 1, named Result. The stylesheet's call P:Result(...) lands in
    // this lambda with the expression's value as its first argument.
    static const DispatchTable<CResultSink>& Members()
    {
        static const DispatchTable<CResultSink> table{
            {1, "Result",
             [](CResultSink& self, std::uint16_t, const DispatchArguments& arguments, Variant* result) {
                 // A call with no arguments leaves last empty. The call itself returns an empty
                 // Variant.
                 self.last = arguments.empty() ? Variant() : arguments[0];
                 *result = Variant();
                 return S_OK;
             }},
        };
        return table;
    }
    Variant last;
};

// 999 item elements under root make 1,000 elements. Ids run from 1, so item[500] has id 500.
std::string ThousandNodeDocument()
{
    std::string xml = "<root>";
    for (int i = 1; i <= 999; ++i) xml += "<item id='" + std::to_string(i) + "'/>";
    return xml + "</root>";
}

ComPtr<IXMLDOMDocument> LoadDocument(const std::string& xml)
{
    ComPtr<IXMLDOMDocument> document;
    CreateInstance("Msxml2.DOMDocument.4.0", document);
    VARIANT_BOOL loaded = VARIANT_FALSE;
    document->loadXML(xml, &loaded);
    return document;
}

void LibxmlEvaluation(benchmark::State& state, const char* expression)
{
    ComPtr<IXMLDOMDocument> document = LoadDocument(ThousandNodeDocument());
    // Both benchmarks read the libxml2 tree under a DOM document, so they evaluate on the same
    // kind of tree. Compiling happens once, outside the timed loop.
    auto* tree = reinterpret_cast<xmlDocPtr>(xml_bridge::NodeOf(document.get()));
    xmlXPathContextPtr context = xmlXPathNewContext(tree);
    xmlXPathCompExprPtr compiled = xmlXPathCtxtCompile(context, BAD_CAST expression);
    for (auto _ : state) {
        // Each evaluation starts from the document node.
        context->node = reinterpret_cast<xmlNodePtr>(tree);
        xmlXPathObjectPtr value = xmlXPathCompiledEval(compiled, context);
        benchmark::DoNotOptimize(value);
        // Freeing the result is part of each timed iteration.
        xmlXPathFreeObject(value);
    }
    xmlXPathFreeCompExpr(compiled);
    xmlXPathFreeContext(context);
}

void ProcessorEvaluation(benchmark::State& state, const char* expression)
{
    ComPtr<IXMLDOMDocument> document = LoadDocument(ThousandNodeDocument());
    // The template matches every node kind, including '/', and applies no further templates, so
    // one transform calls P:Result once, at the root. The expression is pasted inside double
    // quotes and must not contain one.
    std::string stylesheet =
        std::string(
            "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform' xmlns:P='") +
        kResultURI + "'><xsl:param name='analyze'/><xsl:template match='* | text() | @* | /'>" +
        "<xsl:value-of select=\"P:Result(" + expression + ")\"/></xsl:template></xsl:stylesheet>";
    ComPtr<IXMLDOMDocument> stylesheetDocument = LoadDocument(stylesheet);
    ComPtr<IXSLTemplate> stylesheetTemplate;
    CreateInstance("Msxml2.XSLTemplate.4.0", stylesheetTemplate);
    ComPtr<IXSLProcessor> processor;
    if (stylesheetTemplate->putref_stylesheet(stylesheetDocument.get()) != S_OK ||
        stylesheetTemplate->createProcessor(processor.put()) != S_OK) {
        state.SkipWithError("the stylesheet does not compile");
        return;
    }
    auto sink = MakeObject<CResultSink>();
    processor->addObject(sink.get(), kResultURI);
    processor->addParameter("analyze", Variant(false), "");
    processor->put_input(Variant(ComPtr<IDispatch>(document)));
    // Compiling the stylesheet and setting up the processor stay outside the loop, so each
    // iteration times one transform. The libxml2 case can be set against it to see the processor's
    // overhead.
    for (auto _ : state) {
        VARIANT_BOOL done = VARIANT_FALSE;
        if (processor->transform(&done) != S_OK) {
            state.SkipWithError("the transformation failed");
            return;
        }
        benchmark::DoNotOptimize(sink->last);
    }
}

}  // namespace

// Each expression runs through both paths: Count walks every item, and Attribute reaches one
// item's id.
BENCHMARK_CAPTURE(LibxmlEvaluation, Count, "count(//item)");
BENCHMARK_CAPTURE(ProcessorEvaluation, Count, "count(//item)");
BENCHMARK_CAPTURE(LibxmlEvaluation, Attribute, "/root/item[500]/@id");
BENCHMARK_CAPTURE(ProcessorEvaluation, Attribute, "/root/item[500]/@id");

BENCHMARK_MAIN();
