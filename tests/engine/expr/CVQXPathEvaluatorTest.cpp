/*
 * Runs an XPath evaluator against a small DOM document through a fixture that compiles or
 * evaluates expressions with a test resolver, using the document root as the context node and a
 * caller-supplied context position and size. The tests check four areas: the rewritten select text
 * an analyzer reports, typed results and node identity, how prefixes, extension scripts and engine
 * functions are resolved, and the HRESULTs and error-info messages for compile-time and run-time
 * failures. Each test gets a fresh evaluator, document and resolver from the fixture's member
 * initializers. Tests that reassign document or resolver before evaluating are seen by Evaluate,
 * because it reads those members at each call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <fstream>

#include "engine/expr/EngineNamespaces.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/ErrorInfo.h"
#include "platform/xml/dom/XmlNodeBridge.h"
#include "tests/engine/expr/ExpressionTestSupport.h"

using namespace expr_test;
using engine_namespaces::kContextPrefix;

namespace {

// Kept as a std::string so that expected select text can be assembled with operator+.
const std::string P = kContextPrefix;

class EvaluatorTest : public ::testing::Test {
protected:
    // Built anew for every test by the member initializer, so analyzers or failures from one test
    // never reach another.
    ComPtr<IVQXPathEvaluator> evaluator = NewEvaluator();
    // There are five a elements with n from 1 to 5, so count(r/a) and r/a[last()]/@n both give 5.
    // Only the first two a elements have children: their b values are 2 and 0 and their c texts
    // are x and y. The p:x element in urn:p holds 7 and is the target of the prefix tests.
    ComPtr<IXMLDOMDocument> document = LoadXml(
        "<r><a n='1'><b>2</b><c>x</c></a><a n='2'><b>0</b><c>y</c></a>"
        "<a n='3'/><a n='4'/><a n='5'/><p:x xmlns:p='urn:p'>7</p:x></r>");
    // Tests fill its prefixes and extensions maps before they compile, and those maps are what the
    // evaluator resolves page prefixes and script namespaces against.
    ComPtr<TestResolver> resolver = MakeObject<TestResolver>();

    // Built at each call rather than stored, so a test that assigns a new document evaluates
    // against that document.
    ComPtr<IUnknown> Root() { return IdentityOf(document); }

    // Position is zero-based on input: the position test passes 2 and expects position() to report
    // 3.
    HRESULT Evaluate(const std::string& expression, VQXPathResultType type, Variant& result,
                     long position = 0, long size = 1)
    {
        return evaluator->evaluate(BStr(expression), resolver.get(), Root().get(), position, size, type,
                                   &result);
    }

    // Uses EXPECT rather than ASSERT so one failing case in a loop does not stop the others. A
    // non-string result becomes a marker text, so it fails the comparison instead of being read as
    // a BSTR.
    std::string EvaluateToText(const std::string& expression, long position = 0, long size = 1)
    {
        Variant result;
        EXPECT_EQ(Evaluate(expression, STRING_TYPE, result, position, size), S_OK) << expression;
        return result.type() == VT_BSTR ? result.asString().str() : "(not a string)";
    }

    // On failure, the streamed error_info::Take() consumes the pending error message, and the
    // returned analyzer is null, which callers check with ASSERT_TRUE.
    ComPtr<IVQXPathAnalyzer> Analyzer(const std::string& expression, VQXPathResultType type)
    {
        ComPtr<IVQXPathAnalyzer> analyzer;
        EXPECT_EQ(evaluator->createAnalyzer(BStr(expression), resolver.get(), type, analyzer.put()), S_OK)
            << expression << ": " << error_info::Take();
        return analyzer;
    }
};

// Typed results wrap the expression in a conversion call inside the Result call, for example
// number(a) for NUMBER_TYPE. ANY_TYPE and FIRST_ORDERED_NODE_TYPE leave it bare. A top-level
// position() is rewritten to the context call, while last() inside a predicate is left alone.
TEST_F(EvaluatorTest, SelectTextWrapsTheRewrittenExpressionInTheResultCall)
{
    struct Case {
        std::string expression;
        VQXPathResultType type;
        std::string select;
    };
    const std::vector<Case> cases{
        {"a", NUMBER_TYPE, P + ":Result(number(a))"},
        {"count(x)", ANY_TYPE, P + ":Result(count(x))"},
        {"a", STRING_TYPE, P + ":Result(string(a))"},
        {"a", BOOLEAN_TYPE, P + ":Result(boolean(a))"},
        {"a", FIRST_ORDERED_NODE_TYPE, P + ":Result(a)"},
        {"a[last()]", ANY_TYPE, P + ":Result(a[last()])"},
        {"a | position()", ANY_TYPE, P + ":Result(a | " + P + ":ContextPosition())"},
    };
    for (const Case& c : cases) {
        auto analyzer = Analyzer(c.expression, c.type);
        // Stops the test at the first case that fails to compile, before SelectText is given a
        // null analyzer.
        ASSERT_TRUE(analyzer);
        EXPECT_EQ(SelectText(analyzer.get()), c.select);
    }
}

TEST_F(EvaluatorTest, ResultTypes)
{
    Variant result;
    // With the default size 1, count(r/a) still counts the document's five a elements.
    ASSERT_EQ(Evaluate("count(r/a)", ANY_TYPE, result), S_OK);
    EXPECT_EQ(result, Variant(5.0));
    // NUMBER_TYPE converts the first b node's text, so the result is 2. In the same way,
    // STRING_TYPE of r/a/c takes only the first node's text, x.
    ASSERT_EQ(Evaluate("r/a[1]/b", NUMBER_TYPE, result), S_OK);
    EXPECT_EQ(result, Variant(2.0));
    ASSERT_EQ(Evaluate("r/a/c", STRING_TYPE, result), S_OK);
    EXPECT_EQ(result, Variant("x"));
    ASSERT_EQ(Evaluate("r/a[2]/b = 0", ANY_TYPE, result), S_OK);
    EXPECT_EQ(result, Variant(true));
    // Compared with isinf, because the test only needs to know that division by zero yields an
    // infinity rather than a failure.
    ASSERT_EQ(Evaluate("1 div 0", NUMBER_TYPE, result), S_OK);
    EXPECT_TRUE(std::isinf(result.asDouble()));
}

// Identity pointers of the listed nodes are compared with those Select finds directly, so the list
// has to hand back the document's own nodes.
TEST_F(EvaluatorTest, NodeSetResultsAreTheDocumentsOwnNodes)
{
    Variant result;
    ASSERT_EQ(Evaluate("r/a/b", ANY_TYPE, result), S_OK);
    ASSERT_EQ(result.type(), VT_DISPATCH);
    auto list = ComPtr<IDispatch>(result.asDispatch()).query<IXMLDOMNodeList>();
    ASSERT_TRUE(list);
    std::vector<ComPtr<IUnknown>> reached;
    long length = 0;
    list->get_length(&length);
    for (long index = 0; index < length; ++index) {
        ComPtr<IXMLDOMNode> node;
        list->get_item(index, node.put());
        reached.push_back(IdentityOf(node));
    }
    // Sorting by address makes the comparison independent of the order in which the list yields
    // its items.
    std::sort(reached.begin(), reached.end(), [](auto& a, auto& b) { return a.get() < b.get(); });
    EXPECT_EQ(reached, Select(document.get(), "r/a/b"));
}

TEST_F(EvaluatorTest, PositionAndLastAtTheTopReportTheCallersContext)
{
    struct Case {
        std::string expression;
        std::string expected;
    };
    // Context position 2 (reported as 3) of a context of size 5.
    const std::vector<Case> cases{
        {"position()", "3"},
        {"last()", "5"},
        {"position() = last()", "false"},
        {"concat('x', position())", "x3"},
        {"count(r/a) = last()", "true"},
        {"r/a[last()]/@n", "5"},
        {"r/a[position() = last()]/@n", "5"},
    };
    // With position 2 and size 5: position() is 3, last() is 5, and count(r/a) = last() is true
    // because both sides are 5. Inside a predicate, last() refers to the step's own five a nodes,
    // so both predicate forms pick n='5'.
    for (const Case& c : cases) EXPECT_EQ(EvaluateToText(c.expression, 2, 5), c.expected) << c.expression;
    EXPECT_EQ(EvaluateToText("position()", 0, 5), "1");
}

TEST_F(EvaluatorTest, PrefixesOfNameTestsAreDeclaredFromTheResolver)
{
    // q is bound to the same URI as the document's p, so r/q:x matches p:x because names are
    // compared by namespace URI, not by prefix.
    resolver->prefixes["q"] = "urn:p";
    EXPECT_EQ(EvaluateToText("r/q:x"), "7");
    EXPECT_EQ(EvaluateToText("count(r/q:*)"), "1");
    ComPtr<IVQXPathExpression> compiled;
    // A prefix the resolver does not know fails at compile time and leaves the out pointer null.
    EXPECT_EQ(evaluator->createExpression(BStr("r/unknown:x"), resolver.get(), ANY_TYPE, compiled.put()),
              E_FAIL);
    EXPECT_FALSE(compiled);
}

TEST_F(EvaluatorTest, CompilationErrorsFailWithEFail)
{
    // The inputs cover an unterminated literal, a bad name test, truncated operators and calls, an
    // unknown function, an unknown axis and the empty expression; each must give E_FAIL and no
    // analyzer.
    for (const char* expression :
         {"'abc", "a:1", "1 +", "count(", "a[", "(a|b)[1", "nosuch(1)", "a::b", ""}) {
        ComPtr<IVQXPathAnalyzer> analyzer;
        EXPECT_EQ(evaluator->createAnalyzer(BStr(expression), resolver.get(), ANY_TYPE, analyzer.put()),
                  E_FAIL)
            << expression;
        EXPECT_FALSE(analyzer);
    }
}

// Page script whose function fails.
class CFailingScript : public DispatchObject<CFailingScript, ComObject<IDispatch>> {
public:
    // The table is a function-local static, built once and shared by every instance. Dispatch id
    // 1, named broken, returns E_FAIL whatever its arguments are.
    static const DispatchTable<CFailingScript>& Members()
    {
        static const DispatchTable<CFailingScript> table{
            {1, "broken",
             [](CFailingScript&, std::uint16_t, const DispatchArguments&, Variant*) { return E_FAIL; }}};
        return table;
    }
};

TEST_F(EvaluatorTest, ARunTimeFailureLeavesTheResultUntouched)
{
    auto script = MakeObject<CFailingScript>();
    resolver->prefixes["js"] = engine_namespaces::kScriptNamespace;
    resolver->extensions[engine_namespaces::kScriptNamespace] = ComPtr<IDispatch>(script);
    Variant result("kept");
    // A script function that fails, and a type error.
    EXPECT_EQ(Evaluate("js:broken(r/a)", ANY_TYPE, result), S_FALSE);
    EXPECT_EQ(result, Variant("kept"));
    // count(1) compiles but fails when run, because its argument is not a node-set.
    EXPECT_EQ(Evaluate("count(1)", ANY_TYPE, result), S_FALSE);
    EXPECT_EQ(result, Variant("kept"));
    // The expression still works afterwards.
    EXPECT_EQ(Evaluate("count(r/a)", ANY_TYPE, result), S_OK);
}

TEST_F(EvaluatorTest, ConstantExpressionsKeepTheirValue)
{
    struct Case {
        std::string expression;
        VQXPathResultType type;
        Variant expected;
    };
    const std::vector<Case> cases{
        {"(3 + 4) * 2", ANY_TYPE, Variant(14.0)},
        {"concat('a', 'b')", STRING_TYPE, Variant("ab")},
        {"'x'", BOOLEAN_TYPE, Variant(true)},
        {"'2.5'", NUMBER_TYPE, Variant(2.5)},
    };
    for (const Case& c : cases) {
        ComPtr<IVQXPathExpression> compiled;
        ASSERT_EQ(evaluator->createExpression(BStr(c.expression), resolver.get(), c.type, compiled.put()),
                  S_OK);
        for (long position : {0, 3}) {
            Variant result;
            EXPECT_EQ(compiled->evaluate(Root().get(), position, 5, &result), S_OK) << c.expression;
            EXPECT_EQ(result, c.expected) << c.expression;
        }
    }
    // A failure is not kept as a value: it fails every time.
    ComPtr<IVQXPathExpression> failing;
    // seconds() compiles but fails on each of the two runs, which shows that a failed run does not
    // leave a cached value for the next one.
    ASSERT_EQ(evaluator->createExpression(BStr("seconds()"), resolver.get(), ANY_TYPE, failing.put()), S_OK);
    for (int run = 0; run < 2; ++run) {
        Variant result("kept");
        EXPECT_EQ(failing->evaluate(Root().get(), 0, 1, &result), S_FALSE);
        EXPECT_EQ(result, Variant("kept"));
    }
}

TEST_F(EvaluatorTest, ANullContextNodeIsRefused)
{
    ComPtr<IVQXPathExpression> compiled;
    ASSERT_EQ(evaluator->createExpression(BStr("1"), resolver.get(), ANY_TYPE, compiled.put()), S_OK);
    Variant result("kept");
    // Only checks that the result is not S_OK; the exact failure code is left open.
    EXPECT_FALSE(compiled->evaluate(nullptr, 0, 1, &result) == S_OK);
    EXPECT_EQ(result, Variant("kept"));
}

TEST_F(EvaluatorTest, ExpressionsCannotReadDocuments)
{
    const std::string secret = "/etc/hostname";
    // Each form of document(), including the empty-URI call, must be refused when compiled.
    const std::vector<std::string> hostile{"document('file://" + secret + "')",
                                           "string(document('" + secret + "'))", "count(document(''))"};
    for (const std::string& expression : hostile) {
        ComPtr<IVQXPathExpression> compiled;
        EXPECT_EQ(evaluator->createExpression(BStr(expression), resolver.get(), ANY_TYPE, compiled.put()),
                  E_FAIL)
            << expression;
    }
    // After the refusals, the evaluator must still evaluate ordinary expressions.
    EXPECT_EQ(EvaluateToText("count(r/a)"), "5");
}

TEST_F(EvaluatorTest, NumbersUseAPointWhateverTheLocale)
{
    const char* before = std::setlocale(LC_ALL, nullptr);
    // Copied into a std::string because a later setlocale call may overwrite the buffer it
    // returned.
    std::string saved = before ? before : "C";
    bool switched = false;
    // The || short-circuits, so once one locale name is accepted, no further setlocale call is
    // made.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "da_DK.UTF-8", "fr_FR.UTF-8"})
        switched = switched || std::setlocale(LC_ALL, name) != nullptr;
    if (!switched) GTEST_SKIP() << "no locale with a decimal comma is installed";
    // Confirms that the chosen locale really uses a comma; otherwise the point checks below would
    // prove nothing.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    EXPECT_EQ(EvaluateToText("1.5 + 1"), "2.5");
    EXPECT_EQ(EvaluateToText("string(7 div 2)"), "3.5");
    Variant result;
    ASSERT_EQ(Evaluate("number('2.25') * 2", NUMBER_TYPE, result), S_OK);
    EXPECT_EQ(result, Variant(4.5));
    // Nothing of the process locale changed, during or after.
    EXPECT_STREQ(std::localeconv()->decimal_point, ",");
    // Restores the locale captured at the start so later tests run under it.
    std::setlocale(LC_ALL, saved.c_str());
}

// Page script reached from an expression may try to evaluate the running
// expression again.
class CReentrantScript : public DispatchObject<CReentrantScript, ComObject<IDispatch>> {
public:
    // The test sets this member and the context member after compiling. The script then runs this
    // same expression from inside its own evaluation.
    ComPtr<IVQXPathExpression> expression;
    ComPtr<IUnknown> context;
    // Records the HRESULT of the nested call so the test can inspect it after the outer call
    // returns.
    HRESULT nestedResult = S_OK;

    static const DispatchTable<CReentrantScript>& Members()
    {
        static const DispatchTable<CReentrantScript> table{
            {1, "reenter",
             [](CReentrantScript& self, std::uint16_t, const DispatchArguments&, Variant* result) {
                 Variant nested;
                 // Evaluates the running expression again from inside the script callback.
                 // Whatever that call returns, the function answers 1.0 and S_OK.
                 self.nestedResult = self.expression->evaluate(self.context.get(), 0, 1, &nested);
                 *result = Variant(1.0);
                 return S_OK;
             }}};
        return table;
    }
};

TEST_F(EvaluatorTest, ANestedEvaluationOfTheRunningExpressionFailsCleanly)
{
    auto script = MakeObject<CReentrantScript>();
    resolver->prefixes["js"] = engine_namespaces::kScriptNamespace;
    resolver->extensions[engine_namespaces::kScriptNamespace] = ComPtr<IDispatch>(script);
    ComPtr<IVQXPathExpression> compiled;
    ASSERT_EQ(
        evaluator->createExpression(BStr("js:reenter() + 1"), resolver.get(), NUMBER_TYPE, compiled.put()),
        S_OK);
    script->expression = compiled;
    script->context = Root();
    Variant result;
    // The outer evaluation still succeeds with 1 + 1 = 2, although the nested call was refused.
    EXPECT_EQ(compiled->evaluate(Root().get(), 0, 1, &result), S_OK);
    EXPECT_EQ(result, Variant(2.0));
    EXPECT_NE(script->nestedResult, S_OK);
    // Drops the script's reference to the compiled expression before the fixture is torn down.
    script->expression.reset();
}

TEST_F(EvaluatorTest, UsageFlagsReportNowAndIndex)
{
    auto plain = Analyzer("count(a)", ANY_TYPE);
    // Both flags start as VARIANT_TRUE, so a getter that wrote nothing would fail the false
    // checks.
    VARIANT_BOOL usesNow = VARIANT_TRUE, usesIndex = VARIANT_TRUE;
    plain->get_functionUsage(&usesNow);
    plain->get_indexUsage(&usesIndex);
    EXPECT_EQ(usesNow, VARIANT_FALSE);
    EXPECT_EQ(usesIndex, VARIANT_FALSE);
    // Compiled, not run: the library and the model are not there to call.
    auto both = Analyzer("concat(now(), index('r'))", ANY_TYPE);
    both->get_functionUsage(&usesNow);
    both->get_indexUsage(&usesIndex);
    EXPECT_EQ(usesNow, VARIANT_TRUE);
    EXPECT_EQ(usesIndex, VARIANT_TRUE);
}

TEST_F(EvaluatorTest, TheTemplateDeclaresTheEnginesPrefixes)
{
    auto analyzer = Analyzer("1", ANY_TYPE);
    ComPtr<IDispatch> stylesheet;
    analyzer->get_stylesheet(stylesheet.put());
    BStr xml;
    stylesheet.query<IXMLDOMNode>()->get_xml(&xml);
    for (auto [prefix, uri] :
         {std::pair{engine_namespaces::kFunctionsPrefix, engine_namespaces::kFunctionsNamespace},
          std::pair{engine_namespaces::kContextPrefix, engine_namespaces::kContextNamespace},
          std::pair{engine_namespaces::kModelPrefix, engine_namespaces::kModelNamespace}}) {
        // Searches the serialized stylesheet for each declaration written exactly as
        // xmlns:prefix="uri", with double quotes.
        EXPECT_NE(xml.str().find(std::string("xmlns:") + prefix + "=\"" + uri + "\""), std::string::npos)
            << xml.str();
    }
}

// Numbers become text and text becomes numbers by XPath's rules wherever the
// expression converts: in string results, in string(), concat() and the other
// string functions, and in number(), round(), sum(), floor() and substring().
TEST_F(EvaluatorTest, NumberAndStringConversionsFollowXPath)
{
    // Replaces the fixture's document. v holds a text with an exponent, w holds a decimal and a
    // lone minus sign, and n holds padded numbers.
    document = LoadXml("<r><v>1e3</v><v>2</v><w>2.5</w><w>-</w><n>3</n><n> 4.5 </n></r>");
    struct Case {
        std::string expression;
        std::string text;  // the string result
    };
    // Worked cases: XPath number syntax has no exponent or plus sign, so '1e3' and '+1' become
    // NaN, and sum(r/v) is NaN. Padding is allowed, so sum(r/n) is 3 + 4.5 = 7.5. round rounds
    // halves upwards, so round(-2.5) is -2. The length '1e1' is NaN, so the substring is empty.
    // The 1e21 product is written out in full digits.
    const std::vector<Case> cases{
        {"0.0000001", "0.0000001"},
        {"string(0.0000001)", "0.0000001"},
        {"string(123456789012)", "123456789012"},
        {"1000000 * 1000000 * 1000000 * 1000", "1000000000000000000000"},
        {"string(1 div 3)", "0.3333333333333333"},
        {"1 div 3", "0.3333333333333333"},
        {"0.1 + 0.2", "0.30000000000000004"},
        {"string(-0.000001)", "-0.000001"},
        {"string(-0)", "0"},
        {"string(0 div 0)", "NaN"},
        {"string(1 div 0)", "Infinity"},
        {"string(-1 div 0)", "-Infinity"},
        {"concat('x', 1 div 3, '|', 0.0000001)", "x0.3333333333333333|0.0000001"},
        {"concat(-0, 1 div 0)", "0Infinity"},
        {"translate(0.5, '.', ',')", "0,5"},
        {"contains(1 div 10000000, 'e')", "false"},
        {"substring-after(123456789012, '1234')", "56789012"},
        {"string-length(0.0000001)", "9"},
        {"normalize-space(1 div 4)", "0.25"},
        {"number('1e3')", "NaN"},
        {"number('-')", "NaN"},
        {"number(' -12.5 ')", "-12.5"},
        {"number('.5')", "0.5"},
        {"number('1.')", "1"},
        {"number('+1')", "NaN"},
        {"number(true())", "1"},
        {"number(r/n[2])", "4.5"},
        {"floor('1e3')", "NaN"},
        {"ceiling(' 2.1')", "3"},
        {"substring('abcdef', '2', '1e1')", ""},
        {"substring('abcdef', '2', '3')", "bcd"},
        {"round(0.49999999999999994)", "0"},
        {"round(2.5)", "3"},
        {"round(-2.5)", "-2"},
        {"round(-0.5)", "0"},
        {"round('1e3')", "NaN"},
        {"round(1 div 0)", "Infinity"},
        {"sum(r/v)", "NaN"},
        {"sum(r/n)", "7.5"},
        {"sum(r/w[1])", "2.5"},
        {"sum(r/w)", "NaN"},
    };
    for (const Case& c : cases) EXPECT_EQ(EvaluateToText(c.expression), c.text) << c.expression;

    // Signs of zero that text cannot show.
    Variant result;
    // round(-0.5) and round(-0.4) give negative zero, which string() shows as 0, so the sign is
    // read with signbit.
    ASSERT_EQ(Evaluate("round(-0.5)", NUMBER_TYPE, result), S_OK);
    EXPECT_TRUE(std::signbit(result.asDouble()));
    ASSERT_EQ(Evaluate("round(-0.4)", ANY_TYPE, result), S_OK);
    EXPECT_TRUE(std::signbit(result.asDouble()));
    ASSERT_EQ(Evaluate("round(0.4)", ANY_TYPE, result), S_OK);
    EXPECT_FALSE(std::signbit(result.asDouble()));
    // A string that is not a number still gives S_OK, with NaN as the value.
    ASSERT_EQ(Evaluate("number('-')", NUMBER_TYPE, result), S_OK);
    EXPECT_TRUE(std::isnan(result.asDouble()));
}

TEST_F(EvaluatorTest, StringLengthCountsCharactersOfLongStrings)
{
    // Two-, three- and four-byte characters, repeated far past any buffer.
    const std::string unit = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";  // a é € 😀
    std::string text;
    // Each unit has 4 characters in 10 bytes, so 250000 units make 1,000,000 characters in
    // 2,500,000 bytes. string-length must count characters, not bytes.
    for (int i = 0; i < 250000; ++i) text += unit;
    document = LoadXml("<r>" + text + "</r>");
    EXPECT_EQ(EvaluateToText("string-length(r)"), "1000000");
    EXPECT_EQ(EvaluateToText("string-length(concat(r, r))"), "2000000");
    Variant result;
    // With no argument, string-length uses the context node, here the document root, whose string
    // value is the whole text.
    ASSERT_EQ(Evaluate("string-length()", NUMBER_TYPE, result), S_OK);
    EXPECT_EQ(result.asDouble(), 1000000.0);
}

// The page's prefixes are written as the engine's own, so a page prefix that
// is also one of the stylesheet's cannot take its place.
TEST_F(EvaluatorTest, PagePrefixesCannotClashWithTheStylesheets)
{
    document = LoadXml("<r xmlns:o='urn:other'><o:a>1</o:a><o:a>2</o:a></r>");
    // xsl, the three engine prefixes, vqp1 and vqp2 are each bound in turn to the page's
    // namespace.
    const std::vector<std::string> clashing{"xsl",
                                            engine_namespaces::kContextPrefix,
                                            engine_namespaces::kFunctionsPrefix,
                                            engine_namespaces::kModelPrefix,
                                            "vqp1",
                                            "vqp2"};
    for (const std::string& prefix : clashing) {
        // A fresh resolver for each prefix, so bindings from the previous iteration cannot leak
        // into this one.
        resolver = MakeObject<TestResolver>();
        resolver->prefixes[prefix] = "urn:other";
        resolver->prefixes["second"] = "urn:other";
        EXPECT_EQ(EvaluateToText("1+1"), "2") << prefix;
        // Both prefixes must reach the two o:a elements, so the sum is 2 + 2 = 4.
        EXPECT_EQ(EvaluateToText("count(r/" + prefix + ":a) + count(r/second:*)"), "4") << prefix;
        // now() must still resolve to the engine's function even though the page has claimed one
        // of the engine's prefixes.
        EXPECT_EQ(EvaluateToText("now() = now()"), "true") << prefix;
    }
}

TEST_F(EvaluatorTest, EveryKindOfNodeCanBeTheContext)
{
    document = LoadXml("<?xml version='1.0'?><r xmlns:p='urn:p' a='v'><!--note--><?go there?>text</r>");
    struct Case {
        std::string context;
        std::string expression;
        std::string text;
    };
    // /r has three children (comment, processing instruction and text), so count(node()) is 3. The
    // document node has one child, r. For a comment, a processing instruction or an attribute, the
    // string value is its text.
    const std::vector<Case> cases{
        {"/r/comment()", "1+1", "2"},
        {"/r/comment()", "concat(name(..), ':', .)", "r:note"},
        {"/r/processing-instruction()", "concat(name(), '=', .)", "go=there"},
        {"/r/text()", "string(.)", "text"},
        {"/r/@a", "concat(name(..), '@', .)", "r@v"},
        {"/r", "count(node())", "3"},
        {"/", "count(node())", "1"},
    };
    for (const Case& c : cases) {
        ComPtr<IXMLDOMNode> context;
        ASSERT_EQ(document->selectSingleNode(BStr(c.context), context.put()), S_OK) << c.context;
        Variant result;
        ASSERT_EQ(evaluator->evaluate(BStr(c.expression), resolver.get(), IdentityOf(context).get(), 0, 1,
                                      STRING_TYPE, &result),
                  S_OK)
            << c.context << " " << c.expression << ": " << error_info::Take();
        EXPECT_EQ(result, Variant(c.text)) << c.context << " " << c.expression;
    }
    // A namespace node is refused with a reason, never an empty value.
    ComPtr<IXMLDOMNode> declaration;
    ASSERT_EQ(document->selectSingleNode(BStr("/r/namespace::p"), declaration.put()), S_OK);
    Variant result("kept");
    EXPECT_EQ(evaluator->evaluate(BStr("1+1"), resolver.get(), IdentityOf(declaration).get(), 0, 1, ANY_TYPE,
                                  &result),
              S_FALSE);
    EXPECT_EQ(result, Variant("kept"));
    // The whole error-info message is compared, so the namespace-node refusal must carry this
    // exact wording.
    EXPECT_EQ(error_info::Take(), "Evaluating \"1+1\" failed: a namespace node cannot be the context node");
}

TEST_F(EvaluatorTest, NamespaceNodesOfANodeSetResultAreReturned)
{
    document = LoadXml("<r xmlns:p='urn:p'><s xmlns:q='urn:q'/></r>");
    Variant result;
    ASSERT_EQ(Evaluate("r/s/namespace::*", ANY_TYPE, result), S_OK);
    auto list = ComPtr<IDispatch>(result.asDispatch()).query<IXMLDOMNodeList>();
    ASSERT_TRUE(list);
    long length = 0;
    list->get_length(&length);
    // The namespace axis also yields the predeclared xml namespace and the p namespace inherited
    // from r, besides s's own q.
    ASSERT_EQ(length, 3);  // xml, p and q
    std::vector<std::string> texts;
    for (long i = 0; i < length; ++i) {
        ComPtr<IXMLDOMNode> node;
        list->get_item(i, node.put());
        BStr text;
        node->get_text(&text);
        texts.push_back(text.str());
    }
    // Sorted because the XPath data model gives namespace nodes no fixed order.
    std::ranges::sort(texts);
    EXPECT_EQ(texts, (std::vector<std::string>{"http://www.w3.org/XML/1998/namespace", "urn:p", "urn:q"}));
}

// The XML declaration is a node to the DOM only.
TEST_F(EvaluatorTest, TheXmlDeclarationIsNoNodeToExpressions)
{
    document = LoadXml("<?xml version='1.0' encoding='UTF-8'?><!--c--><r/>");
    ComPtr<IXMLDOMNodeList> children;
    ASSERT_EQ(document->get_childNodes(children.put()), S_OK);
    long length = 0;
    children->get_length(&length);
    EXPECT_EQ(length, 3);  // the DOM still shows the declaration
    // Expressions see two children of the document: the comment and r. So name(/node()) is the
    // comment's empty name, r is /node()[2], and r's only preceding sibling is the comment.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"count(/node())", "2"},
        {"name(/node())", ""},
        {"count(/processing-instruction())", "0"},
        {"count(//processing-instruction('xml'))", "0"},
        {"name(/node()[2])", "r"},
        {"count(/r/preceding-sibling::node())", "1"},
    };
    for (const auto& [expression, text] : cases) EXPECT_EQ(EvaluateToText(expression), text) << expression;
    // Evaluating must not change the DOM: the declaration is still its first child afterwards.
    children->get_length(&length);
    EXPECT_EQ(length, 3);
    ComPtr<IXMLDOMNode> first;
    document->get_firstChild(first.put());
    BStr name;
    first->get_nodeName(&name);
    EXPECT_EQ(name.str(), "xml");
}

// Errors name the expression once, say where and why in the page's terms.
TEST_F(EvaluatorTest, ErrorsSpeakThePagesLanguage)
{
    struct Case {
        std::string expression;
        std::string message;
    };
    // Character positions are one-based; in "1 + generate-id(.)" the name starts at 5. The
    // XSLT-only functions are reported as unknown. An empty or blank expression gets a message
    // with no position. A truncated "1 +" points at 4, one past its end.
    const std::vector<Case> cases{
        {"foo(1)", "Unknown function foo() at character 1 of \"foo(1)\""},
        {"1 + generate-id(.)", "Unknown function generate-id() at character 5 of \"1 + generate-id(.)\""},
        {"format-number(1, '0')",
         "Unknown function format-number() at character 1 of \"format-number(1, '0')\""},
        {"key('k', 1)", "Unknown function key() at character 1 of \"key('k', 1)\""},
        {"last(1)", "The function last() takes no arguments at character 1 of \"last(1)\""},
        {"a[last(1)]", "The function last() takes no arguments at character 3 of \"a[last(1)]\""},
        {"$x", "Unknown variable $x (expressions have no variables) at character 1 of \"$x\""},
        {"r/nope:a", "Undeclared namespace prefix 'nope' at character 3 of \"r/nope:a\""},
        {"", "The expression is empty"},
        {"  ", "The expression is empty"},
        {"1 +", "Unexpected union token at character 4 of \"1 +\""},
    };
    for (const Case& c : cases) {
        ComPtr<IVQXPathExpression> compiled;
        EXPECT_EQ(evaluator->createExpression(BStr(c.expression), resolver.get(), ANY_TYPE, compiled.put()),
                  E_FAIL)
            << c.expression;
        EXPECT_EQ(error_info::Take(), c.message);
    }
    // A long expression is named once, in part, around the fault.
    std::string expression = "1";
    // The leading "1" is character 1 and the 2000 copies of " + 1" fill characters 2 to 8001. The
    // following " + foo(1)" then puts f at 8005.
    for (int i = 0; i < 2000; ++i) expression += " + 1";
    expression += " + foo(1)";
    for (int i = 0; i < 2000; ++i) expression += " + 1";
    ComPtr<IVQXPathExpression> compiled;
    EXPECT_EQ(evaluator->createExpression(BStr(expression), resolver.get(), ANY_TYPE, compiled.put()),
              E_FAIL);
    std::string message = error_info::Take();
    EXPECT_TRUE(message.starts_with("Unknown function foo() at character 8005 of \"...")) << message;
    EXPECT_NE(message.find("+ foo(1) +"), std::string::npos) << message;
    // The message carries an excerpt around the fault, not all 16,000-odd characters.
    EXPECT_LT(message.size(), 200u) << message;
}

// A run-time failure names the expression once, without the stylesheet.
TEST_F(EvaluatorTest, RunTimeErrorsNameTheExpressionNotTheStylesheet)
{
    auto script = MakeObject<CFailingScript>();
    resolver->prefixes["js"] = engine_namespaces::kScriptNamespace;
    resolver->extensions[engine_namespaces::kScriptNamespace] = ComPtr<IDispatch>(script);
    // The three cases are a failing script call, an instance() call, and count(1), whose argument
    // is not a node-set.
    for (const std::string expression : {"js:broken(r/a)", "instance('x')/a", "count(1)"}) {
        Variant result;
        EXPECT_EQ(Evaluate(expression, ANY_TYPE, result), S_FALSE) << expression;
        std::string message = error_info::Take();
        EXPECT_TRUE(message.starts_with("Evaluating \"" + expression + "\" failed: ")) << message;
        // Neither the res: prefix nor the model prefix may appear in the message.
        EXPECT_EQ(message.find("res:"), std::string::npos) << message;
        EXPECT_EQ(message.find(engine_namespaces::kModelPrefix), std::string::npos) << message;
        // Starts searching just past the first quoted copy of the expression, because the text
        // before that copy is 12 characters long. Any second copy of the expression fails the
        // check.
        EXPECT_EQ(message.find(expression, 12 + expression.size()), std::string::npos) << message;
    }
}

}  // namespace
