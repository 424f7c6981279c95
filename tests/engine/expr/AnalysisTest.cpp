/*
 * Tests the XPath analyzer, which evaluates an expression while collecting the nodes it depends
 * on, kept as path steps (exprsteps), predicate nodes, and all of them together. The fixture loads
 * one small document, creates an analyzer through the evaluator with a result type, and analyzes
 * it with r as the context. Set reads one of the analyzer's collections through the getter it is
 * given, and Nodes selects the expected nodes with XPath so the two can be compared.
 * InstrumentationShapes checks the text branch built for each expression, in which every collected
 * piece is wrapped in an xsl:value-of call to AxisStepsVal or PredicateVal under the engine's
 * context prefix. A final test calls Collect with a null node set.
 */
#include <gtest/gtest.h>

#include "engine/expr/CVQXPathExpression.h"
#include "engine/expr/EngineNamespaces.h"
#include "platform/com/ErrorInfo.h"
#include "platform/os/DebugOutput.h"
#include "tests/engine/expr/ExpressionTestSupport.h"

using namespace expr_test;

namespace {

const std::string P = engine_namespaces::kContextPrefix;
// The step added for typed results, which read the string value of the iterated nodes and so
// depend on all of their descendants.
const std::string Descendants = P + ":AxisStepsVal(descendant-or-self::node())";

class AnalysisTest : public ::testing::Test {
protected:
    ComPtr<IVQXPathEvaluator> evaluator = NewEvaluator();
    ComPtr<IXMLDOMDocument> document =
        LoadXml("<r><a><b>2</b><c>x</c></a><a><b>0</b><c>y<d/></c></a><e/></r>");
    ComPtr<IXMLDOMNode> root = Element("r");

    ComPtr<IXMLDOMNode> Element(const char* path)
    {
        ComPtr<IXMLDOMNode> node;
        document->selectSingleNode(BStr(path), node.put());
        return node;
    }

    // Failures are non-fatal expectations that carry the error text. With no analyzer, the null
    // pointer is returned and analyze is not called.
    ComPtr<IVQXPathAnalyzer> Analyze(const std::string& expression, VQXPathResultType type)
    {
        ComPtr<IVQXPathAnalyzer> analyzer;
        EXPECT_EQ(evaluator->createAnalyzer(BStr(expression), nullptr, type, analyzer.put()), S_OK)
            << expression << ": " << error_info::Take();
        if (!analyzer) return analyzer;
        Variant result;
        EXPECT_EQ(analyzer->analyze(IdentityOf(root).get(), 0, 1, &result), S_OK) << expression;
        return analyzer;
    }

    // Calls the getter through a member pointer, so one helper serves get_all, get_exprsteps and
    // get_predicates.
    static std::vector<ComPtr<IUnknown>> Set(IVQXPathAnalyzer* analyzer,
                                             HRESULT (IVQXPathAnalyzer::*get)(IEnumUnknown**))
    {
        ComPtr<IEnumUnknown> nodes;
        (analyzer->*get)(nodes.put());
        return ReadAll(nodes.get());
    }
    std::vector<ComPtr<IUnknown>> Nodes(const char* path) { return Select(root.get(), path); }
};

TEST_F(AnalysisTest, InstrumentationShapes)
{
    struct Case {
        std::string expression;
        VQXPathResultType type;
        std::string branch;
    };
    const std::vector<Case> cases{
        {"a/b", ANY_TYPE, "xsl:value-of " + P + ":AxisStepsVal(a/b)\n"},
        {"a[b]", ANY_TYPE, "xsl:for-each a\n  xsl:value-of " + P + ":PredicateVal(b)\n"},
        {"a[b]", BOOLEAN_TYPE,
         "xsl:for-each a\n  xsl:value-of " + P + ":PredicateVal(b)\n  xsl:value-of " + Descendants + "\n" +
             "xsl:value-of " + P + ":AxisStepsVal(boolean(a[b]))\n"},
        // The worked example: the path split by its predicate is iterated.
        {"a[b > 1]/c", NUMBER_TYPE,
         "xsl:for-each a\n  xsl:value-of " + P + ":AxisStepsVal(c)\n  xsl:value-of " + P +
             ":PredicateVal(1)\n  xsl:value-of " + Descendants + "\n  xsl:value-of " + P +
             ":PredicateVal(b )\n" + "xsl:value-of " + P + ":AxisStepsVal(number(a[b > 1]/c))\n"},
        // The path in the argument is a sibling of the call's span; spans end
        // where the next token starts, blanks included.
        {"count(x) > 0", ANY_TYPE,
         "xsl:value-of " + P + ":AxisStepsVal(0)\nxsl:value-of " + P + ":AxisStepsVal(x)\nxsl:value-of " + P +
             ":AxisStepsVal(count(x) )\n"},
        {"1 + 2", ANY_TYPE,
         "xsl:value-of " + P + ":AxisStepsVal(2)\nxsl:value-of " + P + ":AxisStepsVal(1 )\n"},
    };
    for (const Case& c : cases) {
        ComPtr<IVQXPathAnalyzer> analyzer;
        ASSERT_EQ(evaluator->createAnalyzer(BStr(c.expression), nullptr, c.type, analyzer.put()), S_OK)
            << c.expression;
        // Compares only the instrumented text; nothing is analyzed against the document.
        EXPECT_EQ(AnalysisBranch(analyzer.get()), c.branch) << c.expression;
    }
}

TEST_F(AnalysisTest, PathsAreCollectedAsWholes)
{
    auto analyzer = Analyze("a/b", ANY_TYPE);
    EXPECT_EQ(Set(analyzer.get(), &IVQXPathAnalyzer::get_exprsteps), Nodes("a/b"));
    EXPECT_EQ(Set(analyzer.get(), &IVQXPathAnalyzer::get_all), Nodes("a/b"));
    EXPECT_TRUE(Set(analyzer.get(), &IVQXPathAnalyzer::get_predicates).empty());
}

TEST_F(AnalysisTest, PredicatePathsAreCollectedAsPredicates)
{
    auto untyped = Analyze("a[b]", ANY_TYPE);
    EXPECT_EQ(Set(untyped.get(), &IVQXPathAnalyzer::get_predicates), Nodes("a/b"));
    EXPECT_TRUE(Set(untyped.get(), &IVQXPathAnalyzer::get_exprsteps).empty());

    // A typed expression reads the string value of the iterated nodes.
    auto typed = Analyze("a[b]", BOOLEAN_TYPE);
    // A typed result collects the descendants-or-self of every a, matching the Descendants step in
    // its instrumentation.
    EXPECT_EQ(Set(typed.get(), &IVQXPathAnalyzer::get_exprsteps), Nodes("a/descendant-or-self::node()"));
}

TEST_F(AnalysisTest, TheWorkedExampleCollectsPathsPredicatesAndDescendants)
{
    auto analyzer = Analyze("a[b > 1]/c", NUMBER_TYPE);
    // b > 1 reads a/b as a predicate, the path goes on to c of both a, and number() adds all
    // descendants of a. So exprsteps is those descendants plus a/c, predicates is a/b, and all is
    // the descendants plus a/b.
    auto expectedSteps = Nodes("a/descendant-or-self::node() | a/c");
    EXPECT_EQ(Set(analyzer.get(), &IVQXPathAnalyzer::get_exprsteps), expectedSteps);
    EXPECT_EQ(Set(analyzer.get(), &IVQXPathAnalyzer::get_predicates), Nodes("a/b"));
    EXPECT_EQ(Set(analyzer.get(), &IVQXPathAnalyzer::get_all), Nodes("a/descendant-or-self::node() | a/b"));
}

TEST_F(AnalysisTest, ParenthesisedPathsWithPredicatesAreAnalyzed)
{
    auto analyzer = Analyze("(a|e)[1]/c", ANY_TYPE);
    ASSERT_TRUE(analyzer);
    auto all = Set(analyzer.get(), &IVQXPathAnalyzer::get_all);
    // Only membership is checked, so the collection may hold further nodes.
    for (const auto& node : Nodes("a | e | a/c"))
        EXPECT_NE(std::find(all.begin(), all.end(), node), all.end());
}

TEST_F(AnalysisTest, EachAnalysisCollectsAfresh)
{
    auto analyzer = Analyze("a/c", ANY_TYPE);
    ComPtr<IEnumUnknown> before;
    analyzer->get_all(before.put());
    // Another context reaches other nodes; the old enumerator keeps its own.
    Variant result;
    // From the second a, a/c matches nothing, so the sets are empty, while the enumerator taken
    // earlier still yields the 2 c nodes found from r.
    ASSERT_EQ(analyzer->analyze(IdentityOf(Element("r/a[2]")).get(), 0, 1, &result), S_OK);
    EXPECT_TRUE(Set(analyzer.get(), &IVQXPathAnalyzer::get_all).empty());
    EXPECT_EQ(ReadAll(before.get()).size(), 2u);
    ASSERT_EQ(analyzer->analyze(IdentityOf(root).get(), 0, 1, &result), S_OK);
    // releaseResult also empties the collected sets.
    analyzer->releaseResult();
    EXPECT_TRUE(Set(analyzer.get(), &IVQXPathAnalyzer::get_all).empty());
}

TEST_F(AnalysisTest, AnExpressionWithoutPathsDependsOnNothing)
{
    auto analyzer = Analyze("1 + 2", NUMBER_TYPE);
    EXPECT_TRUE(Set(analyzer.get(), &IVQXPathAnalyzer::get_all).empty());
    EXPECT_TRUE(Set(analyzer.get(), &IVQXPathAnalyzer::get_predicates).empty());
    EXPECT_TRUE(Set(analyzer.get(), &IVQXPathAnalyzer::get_exprsteps).empty());
}

TEST_F(AnalysisTest, PlainEvaluationLeavesTheSetsAlone)
{
    auto analyzer = Analyze("a/b", ANY_TYPE);
    Variant result;
    // evaluate from e, where a/b finds nothing, leaves the sets from the earlier analyze in place.
    ASSERT_EQ(analyzer->evaluate(IdentityOf(Element("r/e")).get(), 0, 1, &result), S_OK);
    EXPECT_EQ(Set(analyzer.get(), &IVQXPathAnalyzer::get_all), Nodes("a/b"));
}

}  // namespace

namespace {

TEST(Collect, ANullNodeSetIsNotedAndTheAnalysisGoesOn)
{
    std::string noted;
    // Sends debug output into noted; the previous sink is put back at the end.
    auto previous = debug_output::SetSink([&](std::string_view text) { noted += text; });
    auto expression = MakeObject<CVQXPathExpression>();
    ComPtr<IUnknown> resultSet;
    // With a null node set, Collect still returns S_OK and leaves resultSet null, and the note it
    // writes names Collect.
    EXPECT_EQ(expression->Collect(nullptr, resultSet.put(), true), S_OK);
    EXPECT_FALSE(resultSet);
    EXPECT_NE(noted.find("Collect"), std::string::npos);
    debug_output::SetSink(previous);
}

}  // namespace
