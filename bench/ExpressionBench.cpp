// Compile, evaluate and analyze through the engine, beside libxml2's own
// compiled XPath evaluation of the same expression on the same document.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <malloc.h>

#include <string>

#include "engine/expr/IVQXPathEvaluator.h"
#include "platform/com/ClassTable.h"
#include "platform/xml/dom/IXMLDOMDocument.h"
#include "platform/xml/dom/XPathCoreFunctions.h"
#include "platform/xml/dom/XmlNodeBridge.h"

namespace {

struct NamedExpression {
    const char* name;
    const char* text;
};

const NamedExpression kExpressions[] = {
    {"path", "/root/item[500]"},
    {"predicate_path", "/root/item[. > 990]"},
    {"sum_1000", "sum(/root/item)"},
    {"arithmetic", "(3 + 4) * 2 div 7 - 10 mod 3"},
    // The same sum over a value read from the document: evaluated every time.
    {"arithmetic_on_node", "(string-length(name(/root)) + 3) * 2 div 7 - 10 mod 3"},
    {"strings", "concat(substring('abcdef', 2, 3), translate('abc', 'b', 'B'), string-length('hello'))"},
    // Number and text conversions over values read from the document.
    {"conversions",
     "concat(/root/item[1] div 3, substring('abcdef', /root/item[2]), round(/root/item[3]), "
     "string-length(number(/root/item[4]) * 1000000))"},
};

// A document of 1,000 item elements with numbers as their text.
std::string ThousandNodeDocument()
{
    std::string xml = "<root>";
    for (int i = 0; i < 1000; ++i) xml += "<item>" + std::to_string(i) + ".5</item>";
    return xml + "</root>";
}

struct Fixture {
    ComPtr<IVQXPathEvaluator> evaluator;
    ComPtr<IXMLDOMDocument> document;
    ComPtr<IUnknown> root;
    xmlDocPtr libxmlDocument = nullptr;

    Fixture()
    {
        CreateInstance(kVQXPathEvaluatorProgId, evaluator);
        CreateInstance("Msxml2.DOMDocument.4.0", document);
        VARIANT_BOOL loaded = VARIANT_FALSE;
        std::string xml = ThousandNodeDocument();
        document->loadXML(BStr(xml), &loaded);
        root = IdentityOf(document);
        libxmlDocument = reinterpret_cast<xmlDocPtr>(xml_bridge::NodeOf(root.get()));
    }
};

Fixture& TheFixture()
{
    static Fixture fixture;
    return fixture;
}

void Compile(benchmark::State& state, const char* text)
{
    Fixture& fixture = TheFixture();
    for (auto _ : state) {
        ComPtr<IVQXPathExpression> compiled;
        if (fixture.evaluator->createExpression(BStr(text), nullptr, ANY_TYPE, compiled.put()) != S_OK)
            state.SkipWithError("compilation failed");
        benchmark::DoNotOptimize(compiled.get());
    }
}

void Evaluate(benchmark::State& state, const char* text)
{
    Fixture& fixture = TheFixture();
    ComPtr<IVQXPathExpression> compiled;
    fixture.evaluator->createExpression(BStr(text), nullptr, ANY_TYPE, compiled.put());
    for (auto _ : state) {
        Variant result;
        if (compiled->evaluate(fixture.root.get(), 0, 1, &result) != S_OK)
            state.SkipWithError("evaluation failed");
        benchmark::DoNotOptimize(result);
    }
}

void Analyze(benchmark::State& state, const char* text)
{
    Fixture& fixture = TheFixture();
    ComPtr<IVQXPathAnalyzer> analyzer;
    fixture.evaluator->createAnalyzer(BStr(text), nullptr, ANY_TYPE, analyzer.put());
    for (auto _ : state) {
        Variant result;
        if (analyzer->analyze(fixture.root.get(), 0, 1, &result) != S_OK)
            state.SkipWithError("analysis failed");
        benchmark::DoNotOptimize(result);
    }
}

void RunLibxml2(benchmark::State& state, const char* text, bool productConversions)
{
    Fixture& fixture = TheFixture();
    xmlXPathCompExprPtr compiled = xmlXPathCompile(reinterpret_cast<const xmlChar*>(text));
    xmlXPathContextPtr context = xmlXPathNewContext(fixture.libxmlDocument);
    context->node = reinterpret_cast<xmlNodePtr>(fixture.libxmlDocument);
    if (productConversions) xpath_core_functions::Install(context);
    for (auto _ : state) {
        xmlXPathObjectPtr result = xmlXPathCompiledEval(compiled, context);
        benchmark::DoNotOptimize(result);
        xmlXPathFreeObject(result);
    }
    xmlXPathFreeContext(context);
    xmlXPathFreeCompExpr(compiled);
}

void Libxml2(benchmark::State& state, const char* text)
{
    RunLibxml2(state, text, false);
}

// libxml2's evaluation with the product's number and text conversions in
// place of its own: what the conversions cost by themselves.
void Libxml2ProductConversions(benchmark::State& state, const char* text)
{
    RunLibxml2(state, text, true);
}

// Heap held by one compiled expression (processor, stylesheet, objects).
void MemoryPerExpression(benchmark::State& state)
{
    Fixture& fixture = TheFixture();
    constexpr int kCount = 200;
    double bytes = 0;
    for (auto _ : state) {
        std::vector<ComPtr<IVQXPathExpression>> kept(kCount);
        std::size_t before = mallinfo2().uordblks;
        for (auto& compiled : kept)
            fixture.evaluator->createExpression(BStr("/root/item[. > 990]"), nullptr, ANY_TYPE,
                                                compiled.put());
        bytes = double(mallinfo2().uordblks - before) / kCount;
    }
    state.counters["bytes_per_expression"] = bytes;
}

void RegisterAll()
{
    for (const NamedExpression& expression : kExpressions) {
        std::string name = expression.name;
        benchmark::RegisterBenchmark(("compile/" + name).c_str(), Compile, expression.text);
        benchmark::RegisterBenchmark(("evaluate/" + name).c_str(), Evaluate, expression.text);
        benchmark::RegisterBenchmark(("analyze/" + name).c_str(), Analyze, expression.text);
        benchmark::RegisterBenchmark(("libxml2/" + name).c_str(), Libxml2, expression.text);
        benchmark::RegisterBenchmark(("libxml2_product_conversions/" + name).c_str(),
                                     Libxml2ProductConversions, expression.text);
    }
    benchmark::RegisterBenchmark("memory/compiled_expression", MemoryPerExpression)->Iterations(1);
}

}  // namespace

int main(int argc, char** argv)
{
    RegisterAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
