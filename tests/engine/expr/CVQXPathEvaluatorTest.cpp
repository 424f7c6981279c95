#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <fstream>

#include "ExpressionTestSupport.h"
#include "engine/expr/EngineNamespaces.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/ErrorInfo.h"
#include "platform/xml/XmlNodeBridge.h"

using namespace expr_test;
using engine_namespaces::kContextPrefix;

namespace {

const std::string P = kContextPrefix;

class EvaluatorTest : public ::testing::Test {
protected:
    ComPtr<IVQXPathEvaluator> evaluator = NewEvaluator();
    ComPtr<IXMLDOMDocument> document =
        LoadXml("<r><a n='1'><b>2</b><c>x</c></a><a n='2'><b>0</b><c>y</c></a>"
                "<a n='3'/><a n='4'/><a n='5'/><p:x xmlns:p='urn:p'>7</p:x></r>");
    ComPtr<TestResolver> resolver = MakeObject<TestResolver>();

    ComPtr<IUnknown> Root() { return IdentityOf(document); }

    HRESULT Evaluate(const std::string& expression, VQXPathResultType type, Variant& result, long position = 0,
                     long size = 1)
    {
        return evaluator->evaluate(BStr(expression), resolver.get(), Root().get(), position, size, type, &result);
    }

    std::string EvaluateToText(const std::string& expression, long position = 0, long size = 1)
    {
        Variant result;
        EXPECT_EQ(Evaluate(expression, STRING_TYPE, result, position, size), S_OK) << expression;
        return result.type() == VT_BSTR ? result.asString().str() : "(not a string)";
    }

    ComPtr<IVQXPathAnalyzer> Analyzer(const std::string& expression, VQXPathResultType type)
    {
        ComPtr<IVQXPathAnalyzer> analyzer;
        EXPECT_EQ(evaluator->createAnalyzer(BStr(expression), resolver.get(), type, analyzer.put()), S_OK)
            << expression << ": " << error_info::Take();
        return analyzer;
    }
};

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
        ASSERT_TRUE(analyzer);
        EXPECT_EQ(SelectText(analyzer.get()), c.select);
    }
}

TEST_F(EvaluatorTest, ResultTypes)
{
    Variant result;
    ASSERT_EQ(Evaluate("count(r/a)", ANY_TYPE, result), S_OK);
    EXPECT_EQ(result, Variant(5.0));
    ASSERT_EQ(Evaluate("r/a[1]/b", NUMBER_TYPE, result), S_OK);
    EXPECT_EQ(result, Variant(2.0));
    ASSERT_EQ(Evaluate("r/a/c", STRING_TYPE, result), S_OK);
    EXPECT_EQ(result, Variant("x"));
    ASSERT_EQ(Evaluate("r/a[2]/b = 0", ANY_TYPE, result), S_OK);
    EXPECT_EQ(result, Variant(true));
    ASSERT_EQ(Evaluate("1 div 0", NUMBER_TYPE, result), S_OK);
    EXPECT_TRUE(std::isinf(result.asDouble()));
}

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
    for (const Case& c : cases) EXPECT_EQ(EvaluateToText(c.expression, 2, 5), c.expected) << c.expression;
    EXPECT_EQ(EvaluateToText("position()", 0, 5), "1");
}

TEST_F(EvaluatorTest, PrefixesOfNameTestsAreDeclaredFromTheResolver)
{
    resolver->prefixes["q"] = "urn:p";
    EXPECT_EQ(EvaluateToText("r/q:x"), "7");
    EXPECT_EQ(EvaluateToText("count(r/q:*)"), "1");
    ComPtr<IVQXPathExpression> compiled;
    EXPECT_EQ(evaluator->createExpression(BStr("r/unknown:x"), resolver.get(), ANY_TYPE, compiled.put()), E_FAIL);
    EXPECT_FALSE(compiled);
}

TEST_F(EvaluatorTest, CompilationErrorsFailWithEFail)
{
    for (const char* expression : {"'abc", "a:1", "1 +", "count(", "a[", "(a|b)[1", "nosuch(1)", "a::b", ""}) {
        ComPtr<IVQXPathAnalyzer> analyzer;
        EXPECT_EQ(evaluator->createAnalyzer(BStr(expression), resolver.get(), ANY_TYPE, analyzer.put()), E_FAIL)
            << expression;
        EXPECT_FALSE(analyzer);
    }
}

// Page script whose function fails.
class CFailingScript : public DispatchObject<CFailingScript, ComObject<IDispatch>> {
public:
    static const DispatchTable<CFailingScript>& Members()
    {
        static const DispatchTable<CFailingScript> table{
            {1, "broken", [](CFailingScript&, std::uint16_t, const DispatchArguments&, Variant*) { return E_FAIL; }}};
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
        ASSERT_EQ(evaluator->createExpression(BStr(c.expression), resolver.get(), c.type, compiled.put()), S_OK);
        for (long position : {0, 3}) {
            Variant result;
            EXPECT_EQ(compiled->evaluate(Root().get(), position, 5, &result), S_OK) << c.expression;
            EXPECT_EQ(result, c.expected) << c.expression;
        }
    }
    // A failure is not kept as a value: it fails every time.
    ComPtr<IVQXPathExpression> failing;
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
    EXPECT_FALSE(compiled->evaluate(nullptr, 0, 1, &result) == S_OK);
    EXPECT_EQ(result, Variant("kept"));
}

TEST_F(EvaluatorTest, ExpressionsCannotReadDocuments)
{
    const std::string secret = "/etc/hostname";
    const std::vector<std::string> hostile{"document('file://" + secret + "')",
                                           "string(document('" + secret + "'))", "count(document(''))"};
    for (const std::string& expression : hostile) {
        ComPtr<IVQXPathExpression> compiled;
        EXPECT_EQ(evaluator->createExpression(BStr(expression), resolver.get(), ANY_TYPE, compiled.put()), E_FAIL)
            << expression;
    }
    EXPECT_EQ(EvaluateToText("count(r/a)"), "5");
}

TEST_F(EvaluatorTest, NumbersUseAPointWhateverTheLocale)
{
    const char* before = std::setlocale(LC_ALL, nullptr);
    std::string saved = before ? before : "C";
    bool switched = false;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "da_DK.UTF-8", "fr_FR.UTF-8"})
        switched = switched || std::setlocale(LC_ALL, name) != nullptr;
    if (!switched) GTEST_SKIP() << "no locale with a decimal comma is installed";
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    EXPECT_EQ(EvaluateToText("1.5 + 1"), "2.5");
    EXPECT_EQ(EvaluateToText("string(7 div 2)"), "3.5");
    Variant result;
    ASSERT_EQ(Evaluate("number('2.25') * 2", NUMBER_TYPE, result), S_OK);
    EXPECT_EQ(result, Variant(4.5));
    // Nothing of the process locale changed, during or after.
    EXPECT_STREQ(std::localeconv()->decimal_point, ",");
    std::setlocale(LC_ALL, saved.c_str());
}

// Page script reached from an expression may try to evaluate the running
// expression again.
class CReentrantScript : public DispatchObject<CReentrantScript, ComObject<IDispatch>> {
public:
    ComPtr<IVQXPathExpression> expression;
    ComPtr<IUnknown> context;
    HRESULT nestedResult = S_OK;

    static const DispatchTable<CReentrantScript>& Members()
    {
        static const DispatchTable<CReentrantScript> table{
            {1, "reenter", [](CReentrantScript& self, std::uint16_t, const DispatchArguments&, Variant* result) {
                 Variant nested;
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
    ASSERT_EQ(evaluator->createExpression(BStr("js:reenter() + 1"), resolver.get(), NUMBER_TYPE, compiled.put()),
              S_OK);
    script->expression = compiled;
    script->context = Root();
    Variant result;
    EXPECT_EQ(compiled->evaluate(Root().get(), 0, 1, &result), S_OK);
    EXPECT_EQ(result, Variant(2.0));
    EXPECT_NE(script->nestedResult, S_OK);
    script->expression.reset();
}

TEST_F(EvaluatorTest, UsageFlagsReportNowAndIndex)
{
    auto plain = Analyzer("count(a)", ANY_TYPE);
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
    for (auto [prefix, uri] : {std::pair{engine_namespaces::kFunctionsPrefix, engine_namespaces::kFunctionsNamespace},
                               std::pair{engine_namespaces::kContextPrefix, engine_namespaces::kContextNamespace},
                               std::pair{engine_namespaces::kModelPrefix, engine_namespaces::kModelNamespace}}) {
        EXPECT_NE(xml.str().find(std::string("xmlns:") + prefix + "=\"" + uri + "\""), std::string::npos)
            << xml.str();
    }
}

}  // namespace
