// The dependency graph on an order form of N rows: each row has a price, a
// quantity and a calculated line total, and a grand total sums the line
// totals. Measures the model's rebuild (MIP insertion and ordering), the
// first full recalculation, and the edit path of a form: one changed
// quantity and the recalculation that follows; and the graph's Graphviz form.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <string>

#include "engine/model/IMDGraph.h"
#include "platform/com/ClassTable.h"
#include "platform/xml/dom/IXMLDOMDocument.h"

namespace {

std::string OrderDocument(int rows)
{
    std::string xml = "<order>";
    for (int i = 0; i < rows; ++i)
        xml += "<row><price>" + std::to_string(i % 97 + 1) + ".25</price><quantity>" +
               std::to_string(i % 7 + 1) + "</quantity><total/></row>";
    return xml + "<grand/></order>";
}

std::vector<ComPtr<IXMLDOMNode>> Select(IXMLDOMDocument* document, const char* path)
{
    ComPtr<IXMLDOMNodeList> list;
    document->selectNodes(BStr(path), list.put());
    std::vector<ComPtr<IXMLDOMNode>> nodes;
    ComPtr<IXMLDOMNode> node;
    while (list->nextNode(node.put()) == S_OK && node) nodes.push_back(node);
    return nodes;
}

// One graph over one order; the binds' expressions are compiled once and
// shared by all the nodes of the bind, as a model shares them.
struct OrderForm {
    ComPtr<IMDGraph> graph;
    ComPtr<IXMLDOMDocument> document;
    ComPtr<IVQXPathAnalyzer> lineTotal, grandTotal;
    std::vector<ComPtr<IXMLDOMNode>> totals, quantities;
    ComPtr<IXMLDOMNode> grand;

    explicit OrderForm(int rows)
    {
        CreateInstance(kMDGraphProgId, graph);
        CreateInstance("Msxml2.DOMDocument.4.0", document);
        VARIANT_BOOL loaded = VARIANT_FALSE;
        document->loadXML(BStr(OrderDocument(rows)), &loaded);
        ComPtr<IVQXPathEvaluator> evaluator;
        graph->get_Evaluator(evaluator.put());
        evaluator->createAnalyzer(BStr("../price * ../quantity"), nullptr, STRING_TYPE, lineTotal.put());
        evaluator->createAnalyzer(BStr("sum(../row/total)"), nullptr, STRING_TYPE, grandTotal.put());
        totals = Select(document.get(), "/order/row/total");
        quantities = Select(document.get(), "/order/row/quantity");
        grand = Select(document.get(), "/order/grand").front();
    }

    void insertAll(bool withGrandTotal = true)
    {
        graph->clear();
        int size = static_cast<int>(totals.size());
        for (int i = 0; i < size; ++i)
            graph->insertCalculate(ComPtr<IUnknown>(lineTotal).get(), nullptr, totals[i].get(), i, size);
        if (withGrandTotal)
            graph->insertCalculate(ComPtr<IUnknown>(grandTotal).get(), nullptr, grand.get(), 0, 1);
    }

    void recalculate()
    {
        ComPtr<IEnumUnknown> changed;
        graph->recalculate(changed.put());
        graph->clearDispatchFlags();
    }

    void build(bool withGrandTotal = true)
    {
        insertAll(withGrandTotal);
        graph->rebuild();
        recalculate();
    }
};

void InsertMips(benchmark::State& state)
{
    OrderForm form(static_cast<int>(state.range(0)));
    for (auto _ : state) form.insertAll();
}

void Rebuild(benchmark::State& state)
{
    OrderForm form(static_cast<int>(state.range(0)));
    form.insertAll();
    for (auto _ : state) form.graph->rebuild();
}

void FirstRecalculation(benchmark::State& state)
{
    OrderForm form(static_cast<int>(state.range(0)));
    form.insertAll();
    for (auto _ : state) {
        state.PauseTiming();
        form.graph->rebuild();
        state.ResumeTiming();
        form.recalculate();
    }
}

// One quantity in the middle changes between two values, as a user types.
// Without the grand total only the line total is left to compute, which
// shows what the graph itself costs as the form grows.
void EditPath(benchmark::State& state)
{
    int rows = static_cast<int>(state.range(0));
    OrderForm form(rows);
    form.build(state.range(1) != 0);
    IXMLDOMNode* quantity = form.quantities[rows / 2].get();
    int turn = 0;
    for (auto _ : state) {
        form.graph->setNodeValueAndMark(quantity, Variant(std::to_string(++turn % 2 + 3)));
        form.recalculate();
    }
}

// What the graph holds per instance node (elements, attributes and text)
// once it is built and computed: vertices, maps, node states and the node
// objects it keeps alive. The document and the shared expressions exist
// before and are not counted.
void MemoryPerNode(benchmark::State& state)
{
    int rows = static_cast<int>(state.range(0));
    double perNode = 0;
    for (auto _ : state) {
        OrderForm form(rows);
        std::size_t before = mallinfo2().uordblks;
        form.build();
        std::size_t after = mallinfo2().uordblks;
        int instanceNodes = rows * 7 + 2;  // row, price, quantity, total and their texts; order, grand
        perNode = static_cast<double>(after - before) / instanceNodes;
    }
    state.counters["bytes_per_node"] = perNode;
}

// The graph in Graphviz form: every vertex is named by its node's path, so
// the time must grow with the rows, not with their square.
void Graphviz(benchmark::State& state)
{
    OrderForm form(static_cast<int>(state.range(0)));
    form.build();
    for (auto _ : state) {
        BStr dot;
        form.graph->get_graphviz(&dot);
        benchmark::DoNotOptimize(dot);
    }
}

BENCHMARK(Graphviz)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(InsertMips)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(Rebuild)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(FirstRecalculation)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(EditPath)
    ->ArgsProduct({{1000, 10000}, {1, 0}})
    ->ArgNames({"rows", "grand_total"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(MemoryPerNode)->Arg(1000)->Arg(10000)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
