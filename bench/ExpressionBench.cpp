// Compile, evaluate and analyze through the engine, beside libxml2's own
// compiled XPath evaluation of the same expression on the same document.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <malloc.h>

#include <string>
#include <vector>

#include "engine/expr/EngineNamespaces.h"
#include "engine/expr/IVQXPathEvaluator.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ComObject.h"
#include "platform/com/DispatchTable.h"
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

// The model's part as a form's expressions see it: a page prefix and the
// extension objects the compiler asks for.
class BenchExtension : public DispatchObject<BenchExtension, ComObject<IDispatch>> {
public:
    static const DispatchTable<BenchExtension>& Members()
    {
        static const DispatchTable<BenchExtension> table{};
        return table;
    }
};

class BenchResolver : public ComObject<IVQXPathNSResolver> {
public:
    HRESULT lookupNamespaceURI(const BStr& prefix, BStr* namespaceURI) override
    {
        if (prefix.str() != "bench") return S_FALSE;
        *namespaceURI = BStr("urn:bench");
        return S_OK;
    }
    HRESULT attachAllNamespaces(IUnknown*) override { return S_OK; }
    HRESULT lookupExtension(const BStr& namespaceURI, IDispatch** extension) override
    {
        if (namespaceURI.str() != engine_namespaces::kModelNamespace &&
            namespaceURI.str() != engine_namespaces::kScriptNamespace)
            return S_FALSE;
        *extension = ComPtr<IDispatch>(extension_).detach();
        return S_OK;
    }

private:
    ComPtr<BenchExtension> extension_ = MakeObject<BenchExtension>();
};

struct Fixture {
    ComPtr<IVQXPathEvaluator> evaluator;
    ComPtr<IVQXPathNSResolver> resolver = MakeObject<BenchResolver>();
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

HRESULT CreateCompiled(const std::string& text, bool analyzer, ComPtr<IVQXPathExpression>& compiled)
{
    Fixture& fixture = TheFixture();
    if (!analyzer)
        return fixture.evaluator->createExpression(BStr(text), fixture.resolver.get(), ANY_TYPE,
                                                   compiled.put());
    ComPtr<IVQXPathAnalyzer> compiledAnalyzer;
    HRESULT hr = fixture.evaluator->createAnalyzer(BStr(text), fixture.resolver.get(), ANY_TYPE,
                                                   compiledAnalyzer.put());
    compiled = compiledAnalyzer;
    return hr;
}

// A first compile: no other expression of the text is alive.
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

// Compiles of a text through the model's resolver, the first (no other
// expression of the text alive) or a repeated one (the expressions of a
// repeat's items: one of the same text stays alive throughout).
void CompileWithResolver(benchmark::State& state, const char* text, bool analyzer, bool repeated)
{
    ComPtr<IVQXPathExpression> first;
    if (repeated && CreateCompiled(text, analyzer, first) != S_OK) state.SkipWithError("compilation failed");
    for (auto _ : state) {
        ComPtr<IVQXPathExpression> compiled;
        if (CreateCompiled(text, analyzer, compiled) != S_OK) state.SkipWithError("compilation failed");
        benchmark::DoNotOptimize(compiled.get());
    }
}

void CompileFirst(benchmark::State& state, const char* text)
{
    CompileWithResolver(state, text, false, false);
}

void CompileRepeat(benchmark::State& state, const char* text)
{
    CompileWithResolver(state, text, false, true);
}

void CompileAnalyzerFirst(benchmark::State& state, const char* text)
{
    CompileWithResolver(state, text, true, false);
}

void CompileAnalyzerRepeat(benchmark::State& state, const char* text)
{
    CompileWithResolver(state, text, true, true);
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

// Heap in use: the arenas' allocated bytes and the blocks mapped apart.
std::size_t HeapInUse()
{
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Heap held per expression by kCount analyzers (what the model compiles),
// as a form's repeat makes them: each of its own text (first compiles), or
// all of one text of which one already lives (repeated compiles); with
// `evaluated`, after one evaluation of each (what a run keeps: the
// processor's transformation context).
void MemoryPerAnalyzer(benchmark::State& state, bool repeated, bool evaluated)
{
    Fixture& fixture = TheFixture();
    constexpr int kCount = 500;
    const std::string repeatedText = "/root/item[. > 990]";
    double bytes = 0;
    for (auto _ : state) {
        ComPtr<IVQXPathExpression> first;
        if (repeated) CreateCompiled(repeatedText, true, first);
        std::vector<ComPtr<IVQXPathExpression>> kept(kCount);
        std::size_t before = HeapInUse();
        for (int index = 0; index < kCount; ++index) {
            std::string text = repeated ? repeatedText : "/root/item[. > " + std::to_string(index) + "]";
            if (CreateCompiled(text, true, kept[index]) != S_OK) state.SkipWithError("compilation failed");
            Variant result;
            if (evaluated && kept[index]->evaluate(fixture.root.get(), 0, 1, &result) != S_OK)
                state.SkipWithError("evaluation failed");
        }
        bytes = (double(HeapInUse()) - double(before)) / kCount;
    }
    state.counters["bytes_per_expression"] = bytes;
}

void RegisterAll()
{
    for (const NamedExpression& expression : kExpressions) {
        std::string name = expression.name;
        benchmark::RegisterBenchmark(("compile/" + name).c_str(), Compile, expression.text);
        benchmark::RegisterBenchmark(("compile_first/" + name).c_str(), CompileFirst, expression.text);
        benchmark::RegisterBenchmark(("compile_repeat/" + name).c_str(), CompileRepeat, expression.text);
        benchmark::RegisterBenchmark(("compile_analyzer_first/" + name).c_str(), CompileAnalyzerFirst,
                                     expression.text);
        benchmark::RegisterBenchmark(("compile_analyzer_repeat/" + name).c_str(), CompileAnalyzerRepeat,
                                     expression.text);
        benchmark::RegisterBenchmark(("evaluate/" + name).c_str(), Evaluate, expression.text);
        benchmark::RegisterBenchmark(("analyze/" + name).c_str(), Analyze, expression.text);
        benchmark::RegisterBenchmark(("libxml2/" + name).c_str(), Libxml2, expression.text);
        benchmark::RegisterBenchmark(("libxml2_product_conversions/" + name).c_str(),
                                     Libxml2ProductConversions, expression.text);
    }
    benchmark::RegisterBenchmark("memory/compiled_expression", MemoryPerExpression)->Iterations(1);
    struct MemoryCase {
        const char* name;
        bool repeated;
        bool evaluated;
    };
    for (const MemoryCase& memory :
         {MemoryCase{"memory/first_compile", false, false}, MemoryCase{"memory/repeat_compile", true, false},
          MemoryCase{"memory/first_compile_evaluated", false, true},
          MemoryCase{"memory/repeat_compile_evaluated", true, true}})
        benchmark::RegisterBenchmark(memory.name, MemoryPerAnalyzer, memory.repeated, memory.evaluated)
            ->Iterations(1);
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
