/*
 * Checks the order in which the dependency graph computes its MIPs and the rules it keeps while
 * building and computing. Each test loads an instance, inserts MIPs on node paths, builds, and
 * then reads back values, states or the graph's own reports. The tests cover calculations that are
 * inserted before the nodes they read, loops, a second MIP of one kind on a node, bad insert
 * arguments, how much a recalculation revisits, `now()`, calls into the graph made during a
 * computation, and the Graphviz dump. The `GraphOrdering` fixture can attach a `GraphScript` under
 * the `js` prefix, so that expressions count their evaluations or call back into the graph.
 */
#include <vector>

#include "engine/expr/EngineNamespaces.h"
#include "platform/com/ErrorInfo.h"
#include "tests/engine/model/GraphScript.h"
#include "tests/engine/model/GraphTestSupport.h"

namespace graph_test {
namespace {

using mdg::MipKind;

// One calculate MIP: the path of the node it is bound to, and the expression it computes.
struct Calculation {
    std::string path;
    std::string expression;
};

// One table row: the document to load, the calculations to insert, and the node values expected
// after `Build`.
struct OrderingCase {
    std::string name;
    std::string xml;
    std::vector<Calculation> calculations;  // in insertion order
    std::vector<std::pair<std::string, std::string>> expectedValues;
};

class GraphOrdering : public GraphTest {
protected:
    // Must run before any `js:` expression is inserted, because insertion already analyzes the
    // expression through the resolver. It maps the `js` prefix to the script namespace and that
    // namespace to the `GraphScript`. The script gets the graph so that `meddle()` can call back
    // into it.
    void UseScript()
    {
        script = MakeObject<GraphScript>();
        script->graph = graph;
        resolver->prefixes["js"] = engine_namespaces::kScriptNamespace;
        resolver->extensions[engine_namespaces::kScriptNamespace] = ComPtr<IDispatch>(script);
    }
    void TearDown() override
    {
        // Without this reset, the graph and the script would keep each other alive after the test.
        if (script) script->graph.reset();  // the graph holds the script through its expressions
    }

    ComPtr<GraphScript> script;
};

TEST_F(GraphOrdering, CalculationsRunAfterWhatTheyRead)
{
    // Each dependent calculation is inserted before the one it reads, so the values come out right
    // only if `Build` orders by reads. For example, the chain gives b = 1 + 1 = 2 and c = 2 * 2 =
    // 4, and the rows give 2*3 = 6 and 4*5 = 20, with a total of 26.
    const std::vector<OrderingCase> cases{
        {"chain inserted backwards",
         "<d><a>1</a><b/><c/></d>",
         {{"/d/c", "../b * 2"}, {"/d/b", "../a + 1"}},
         {{"/d/b", "2"}, {"/d/c", "4"}}},
        {"sum of calculated rows",
         "<d><r><p>2</p><q>3</q><t/></r><r><p>4</p><q>5</q><t/></r><total/></d>",
         {{"/d/total", "sum(../r/t)"}, {"/d/r/t", "../p * ../q"}},
         {{"/d/r[1]/t", "6"}, {"/d/r[2]/t", "20"}, {"/d/total", "26"}}},
        {"a calculate reading its own node is no loop",
         "<d><a>1</a></d>",
         {{"/d/a", ". + 1"}},
         {{"/d/a", "2"}}},
        {"context position and size reach the expression",
         "<d><i/><i/><i/></d>",
         {{"/d/i", "concat(position(), '/', last())"}},
         {{"/d/i[1]", "1/3"}, {"/d/i[3]", "3/3"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the previous case's MIPs, so that each case starts from an empty graph.
        ASSERT_EQ(graph->clear(), S_OK);
        Load(c.xml);
        for (const auto& calculation : c.calculations)
            ASSERT_EQ(Insert(MipKind::Calculate, calculation.path, calculation.expression), S_OK);
        Build();
        for (const auto& [path, value] : c.expectedValues) EXPECT_EQ(Value(path), value) << path;
    }
}

// The calculates of a and b read each other and form a loop. The relevant on c depends on that
// loop, but nothing depends on c. The calculate on e reads nothing.
TEST_F(GraphOrdering, LoopsAreRefusedAndTheirMipsNamed)
{
    Load("<d><a>1</a><b>2</b><c/><e/></d>");
    ASSERT_EQ(Insert(MipKind::Calculate, "/d/a", "../b + 1"), S_OK);
    ASSERT_EQ(Insert(MipKind::Calculate, "/d/b", "../a + 1"), S_OK);
    ASSERT_EQ(Insert(MipKind::Relevant, "/d/c", "../a > 0"), S_OK);  // after the loop, not on it
    ASSERT_EQ(Insert(MipKind::Calculate, "/d/e", "'free'"), S_OK);
    // Cleared first so that `Take` returns only what `rebuild` reports.
    error_info::Clear();
    EXPECT_EQ(graph->rebuild(), E_FAIL);
    EXPECT_EQ(error_info::Take(), "There are loops in the master dependency graph");
    BStr loops;
    ASSERT_EQ(graph->get_loops(&loops), S_OK);
    // Only the two calculates that form the cycle are named; the relevant on c, which depends on
    // them, is not.
    EXPECT_EQ(loops.str(), "calculate of /d/a, calculate of /d/b");
    // What could be ordered is still computed.
    Recalculate();
    // e is outside the loop and is computed. a keeps its loaded value of 1, because the looped
    // calculate does not run.
    EXPECT_EQ(Value("/d/e"), "free");
    EXPECT_EQ(Value("/d/a"), "1");
}

TEST_F(GraphOrdering, ASecondMipOfOneKindOnANodeIsRefusedAndTheFirstKept)
{
    // The first expression gives `answerOfFirst`; the second would flip it. So the query shows
    // which MIP the node kept, for example constraint `false()` makes `isValid` false, where
    // `true()` would make it true.
    struct Case {
        MipKind kind;
        std::string first, second;
        HRESULT (IMDGraph::*query)(IUnknown*, VARIANT_BOOL*);
        bool answerOfFirst;
    };
    const std::vector<Case> cases{
        {MipKind::Calculate, "'first'", "'second'", &IMDGraph::hasCalculate, true},
        {MipKind::Readonly, "true()", "false()", &IMDGraph::isReadonly, true},
        {MipKind::Constraint, "false()", "true()", &IMDGraph::isValid, false},
        {MipKind::Required, "true()", "false()", &IMDGraph::isRequired, true},
        {MipKind::Relevant, "false()", "true()", &IMDGraph::isRelevant, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(mdg::MDGVertex::NameOf(c.kind));
        ASSERT_EQ(graph->clear(), S_OK);
        Load("<d><a>x</a></d>");
        ASSERT_EQ(Insert(c.kind, "/d/a", c.first), S_OK);
        error_info::Clear();
        EXPECT_EQ(Insert(c.kind, "/d/a", c.second), E_FAIL);
        EXPECT_EQ(error_info::Take(), "A node can only have the type of MIP applied once");
        Build();
        EXPECT_EQ(Ask(c.query, "/d/a"), c.answerOfFirst);
        // `hasCalculate` is true for either expression, so for calculate the value shows that the
        // first one stayed.
        if (c.kind == MipKind::Calculate) {
            EXPECT_EQ(Value("/d/a"), "first");
        }
    }
}

// Each call fails: the first has no analyzer, the second no node, and the third passes the
// document where the analyzer belongs.
TEST_F(GraphOrdering, InsertNeedsANodeAndAnAnalyzer)
{
    Load("<d><a/></d>");
    auto analyzer = Analyzer("1", STRING_TYPE);
    auto plain = ComPtr<IUnknown>(Node("/d/a"));
    EXPECT_EQ(graph->insertCalculate(nullptr, nullptr, plain.get(), 0, 1), E_FAIL);
    EXPECT_EQ(graph->insertCalculate(ComPtr<IUnknown>(analyzer).get(), nullptr, nullptr, 0, 1), E_FAIL);
    EXPECT_EQ(graph->insertCalculate(ComPtr<IUnknown>(document).get(), nullptr, plain.get(), 0, 1), E_FAIL);
}

// `tick` returns 1, so each t equals its q and s/t equals their sum: 1 + 2 = 3. Setting r[1]/q to
// 5 re-runs only the expressions that read it, directly or through r[1]/t, which gives 5 + 2 = 7.
// The second calculate and the relevant do not read it, so they are not re-evaluated.
TEST_F(GraphOrdering, ARecalculationVisitsOnlyWhatTheChangeReaches)
{
    UseScript();
    Load("<d><r><q>1</q><t/></r><r><q>2</q><t/></r><s><q>3</q><t/></s></d>");
    ASSERT_EQ(Insert(MipKind::Calculate, "/d/r[1]/t", "js:tick('first') * ../q"), S_OK);
    ASSERT_EQ(Insert(MipKind::Calculate, "/d/r[2]/t", "js:tick('second') * ../q"), S_OK);
    ASSERT_EQ(Insert(MipKind::Calculate, "/d/s/t", "js:tick('sum') * sum(../../r/t)"), S_OK);
    ASSERT_EQ(Insert(MipKind::Relevant, "/d/r[2]", "js:tick('relevant') and q > 0"), S_OK);
    script->ticks.clear();  // insertion analyzed each expression once
    Build();
    EXPECT_EQ(script->ticks,
              (std::map<std::string, int>{{"first", 1}, {"second", 1}, {"sum", 1}, {"relevant", 1}}));
    EXPECT_EQ(Value("/d/s/t"), "3");

    script->ticks.clear();
    ASSERT_EQ(Set("/d/r[1]/q", "5"), S_OK);
    // The changed set holds the node that was written, plus each node whose calculation was
    // re-run.
    EXPECT_EQ(Recalculate(), (std::set<std::string>{"/d/r[1]/q", "/d/r[1]/t", "/d/s/t"}));
    EXPECT_EQ(script->ticks, (std::map<std::string, int>{{"first", 1}, {"sum", 1}}));
    EXPECT_EQ(Value("/d/s/t"), "7");

    script->ticks.clear();
    // With no node marked as changed, nothing is evaluated.
    EXPECT_EQ(Recalculate(), std::set<std::string>{});
    EXPECT_TRUE(script->ticks.empty());
}

// `substring(now(), 1, 0)` is always empty, so it adds no text. It only makes the expression call
// `now()`. That expression runs at the build and again in both recalculations (3 times), while the
// plain one runs only at the build.
TEST_F(GraphOrdering, ExpressionsCallingNowAreComputedByEveryRecalculation)
{
    UseScript();
    Load("<d><a>1</a><stamp/><plain/></d>");
    ASSERT_EQ(Insert(MipKind::Calculate, "/d/stamp", "concat(js:tick('now'), substring(now(), 1, 0))"), S_OK);
    ASSERT_EQ(Insert(MipKind::Calculate, "/d/plain", "js:tick('plain') + ../a"), S_OK);
    script->ticks.clear();
    Build();
    Recalculate();
    Recalculate();
    EXPECT_EQ(script->ticks, (std::map<std::string, int>{{"now", 3}, {"plain", 1}}));
}

// `meddle()` runs inside b's calculate during `Build` and records the answer of each call. The
// structural calls are refused, but marking a node as changed is accepted.
TEST_F(GraphOrdering, TheGraphCannotBeChangedWhileItComputes)
{
    UseScript();
    Load("<d><a>1</a><b/><c/></d>");
    // `insertCalculate` inside `meddle` gets this node with a null analyzer, and
    // `markNodeAsChanged` marks it.
    script->nodeToMark = Identity("/d/a");
    ASSERT_EQ(Insert(MipKind::Calculate, "/d/b", "js:meddle() + ../a"), S_OK);
    ASSERT_EQ(Insert(MipKind::Calculate, "/d/c", "../a * 10"), S_OK);
    script->meddled.clear();  // insertion ran it once, outside any computation
    Build();
    EXPECT_EQ(script->meddled, (std::map<std::string, HRESULT>{{"rebuild", E_FAIL},
                                                               {"recalculate", E_FAIL},
                                                               {"clear", E_FAIL},
                                                               {"insertCalculate", E_FAIL},
                                                               {"markNodeAsChanged", S_OK}}));
    // The refused calls do not stop the computation: b = 1 (from `meddle`) + a (1) = 2.
    EXPECT_EQ(Value("/d/b"), "2");
    // The mark made during the computation is handled by the next one.
    EXPECT_EQ(Recalculate(), (std::set<std::string>{"/d/a"}));
}

// v0 is b's calculate, made by the insert. v1 stands for /d/a, which that expression reads. The
// edge runs from what is read to what reads it.
TEST_F(GraphOrdering, TheGraphvizFormShowsVerticesAndEdges)
{
    Load("<d><a>1</a><b/></d>");
    ASSERT_EQ(Insert(MipKind::Calculate, "/d/b", "../a + 1"), S_OK);
    BStr dot;
    ASSERT_EQ(graph->get_graphviz(&dot), S_OK);
    EXPECT_EQ(dot.str(),
              "digraph mdg {\n"
              "  v0 [label=\"/d/b calculate\"];\n"
              "  v1 [label=\"/d/a calculate\"];\n"
              "  v1 -> v0;\n"
              "}\n");
}

}  // namespace
}  // namespace graph_test
