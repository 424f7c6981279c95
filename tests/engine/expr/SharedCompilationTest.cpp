// Expressions of one text compiled in one namespace context share their
// compiled stylesheet; everything a run changes stays each expression's own.
#include <gtest/gtest.h>

#include <memory>

#include "engine/expr/EngineNamespaces.h"
#include "engine/expr/XPathCompilationCache.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/ErrorInfo.h"
#include "tests/engine/expr/ExpressionTestSupport.h"

using namespace expr_test;

namespace {

// Page script whose one function answers with the script's own name.
class CNamedScript : public DispatchObject<CNamedScript, ComObject<IDispatch>> {
public:
    explicit CNamedScript(std::string name) : name_(std::move(name)) {}

    static const DispatchTable<CNamedScript>& Members()
    {
        static const DispatchTable<CNamedScript> table{
            {1, "name", [](CNamedScript& self, std::uint16_t, const DispatchArguments&, Variant* result) {
                 *result = Variant(self.name_);
                 return S_OK;
             }}};
        return table;
    }

private:
    std::string name_;
};

// Page script that, called from one expression, analyzes another on a
// context of its own, once.
class CNestingScript : public DispatchObject<CNestingScript, ComObject<IDispatch>> {
public:
    ComPtr<IVQXPathAnalyzer> inner;
    ComPtr<IUnknown> innerContext;
    HRESULT innerOutcome = E_UNEXPECTED;
    Variant innerResult;

    static const DispatchTable<CNestingScript>& Members()
    {
        static const DispatchTable<CNestingScript> table{
            {1, "nest", [](CNestingScript& self, std::uint16_t, const DispatchArguments&, Variant* result) {
                 if (ComPtr<IVQXPathAnalyzer> inner = std::move(self.inner))
                     self.innerOutcome = inner->analyze(self.innerContext.get(), 0, 1, &self.innerResult);
                 *result = Variant(100.0);
                 return S_OK;
             }}};
        return table;
    }
};

class SharedCompilationTest : public ::testing::Test {
protected:
    ComPtr<IVQXPathEvaluator> evaluator = NewEvaluator();
    ComPtr<IXMLDOMDocument> document = LoadXml(
        "<r xmlns:p='urn:p' xmlns:o='urn:other'><a><b>2</b><c>x</c></a><a><b>5</b><b>1</b></a>"
        "<p:x>7</p:x><o:x>8</o:x><o:x>9</o:x></r>");
    ComPtr<TestResolver> resolver = MakeObject<TestResolver>();

    ComPtr<IUnknown> Node(const char* path)
    {
        ComPtr<IXMLDOMNode> node;
        document->selectSingleNode(BStr(path), node.put());
        EXPECT_TRUE(node) << path;
        return IdentityOf(node);
    }

    ComPtr<IVQXPathAnalyzer> Compile(const std::string& expression, VQXPathResultType type, bool analyzer,
                                     IVQXPathNSResolver* with)
    {
        ComPtr<IVQXPathAnalyzer> compiled;
        if (analyzer) {
            EXPECT_EQ(evaluator->createAnalyzer(BStr(expression), with, type, compiled.put()), S_OK)
                << expression << ": " << error_info::Take();
            return compiled;
        }
        ComPtr<IVQXPathExpression> plain;
        EXPECT_EQ(evaluator->createExpression(BStr(expression), with, type, plain.put()), S_OK)
            << expression << ": " << error_info::Take();
        return plain.query<IVQXPathAnalyzer>();
    }

    ComPtr<IVQXPathAnalyzer> Analyzer(const std::string& expression, IVQXPathNSResolver* with = nullptr)
    {
        return Compile(expression, ANY_TYPE, true, with ? with : resolver.get());
    }

    static ComPtr<IUnknown> StylesheetOf(IVQXPathAnalyzer* compiled)
    {
        ComPtr<IDispatch> stylesheet;
        EXPECT_EQ(compiled->get_stylesheet(stylesheet.put()), S_OK);
        return IdentityOf(stylesheet);
    }

    static std::vector<ComPtr<IUnknown>> Set(IVQXPathAnalyzer* analyzer,
                                             HRESULT (IVQXPathAnalyzer::*get)(IEnumUnknown**))
    {
        ComPtr<IEnumUnknown> nodes;
        (analyzer->*get)(nodes.put());
        return ReadAll(nodes.get());
    }

    std::vector<ComPtr<IUnknown>> Nodes(const char* path)
    {
        return Select(ComPtr<IXMLDOMNode>(document).get(), path);
    }

    static Variant Run(IVQXPathExpression* compiled, IUnknown* context)
    {
        Variant result;
        EXPECT_EQ(compiled->evaluate(context, 0, 1, &result), S_OK) << error_info::Take();
        return result;
    }
};

// The expressions of a repeat's items: one compiled stylesheet, each run
// against its own item with its own result and dependencies.
TEST_F(SharedCompilationTest, ExpressionsOfOneTextRunIndependently)
{
    auto first = Analyzer("sum(b) + count(c)");
    auto second = Analyzer("sum(b) + count(c)");
    EXPECT_EQ(StylesheetOf(first.get()), StylesheetOf(second.get()));
    BStr text;
    EXPECT_EQ(second->get_expression(&text), S_OK);
    EXPECT_EQ(text.str(), "sum(b) + count(c)");

    Variant firstResult, secondResult;
    EXPECT_EQ(first->analyze(Node("r/a[1]").get(), 0, 1, &firstResult), S_OK);
    EXPECT_EQ(second->analyze(Node("r/a[2]").get(), 0, 1, &secondResult), S_OK);
    EXPECT_EQ(firstResult, Variant(3.0));
    EXPECT_EQ(secondResult, Variant(6.0));
    EXPECT_EQ(Set(first.get(), &IVQXPathAnalyzer::get_all), Nodes("r/a[1]/b | r/a[1]/c"));
    EXPECT_EQ(Set(second.get(), &IVQXPathAnalyzer::get_all), Nodes("r/a[2]/b"));

    // Releasing one expression's sets, or the expression itself, leaves the
    // other's sets and its stylesheet as they were.
    first->releaseResult();
    EXPECT_EQ(Set(second.get(), &IVQXPathAnalyzer::get_all), Nodes("r/a[2]/b"));
    first.reset();
    EXPECT_EQ(Run(second.get(), Node("r/a[1]").get()), Variant(3.0));
    EXPECT_EQ(Set(second.get(), &IVQXPathAnalyzer::get_all), Nodes("r/a[2]/b"));
}

// A page prefix means what the resolver of each expression says: resolvers
// that bind it elsewhere (or a resolver that has rebound it since) get a
// stylesheet of their own; one that does not bind it fails as it always did.
TEST_F(SharedCompilationTest, PrefixesMeanWhatEachResolverSays)
{
    resolver->prefixes["q"] = "urn:p";
    auto elsewhere = MakeObject<TestResolver>();
    elsewhere->prefixes["q"] = "urn:other";
    auto alike = MakeObject<TestResolver>();
    alike->prefixes["q"] = "urn:p";
    alike->prefixes["unused"] = "urn:unused";
    const std::string text = "count(r/q:x) * 10 + sum(r/q:x)";

    auto inP = Analyzer(text);
    auto inOther = Analyzer(text, elsewhere.get());
    auto inPAgain = Analyzer(text, alike.get());
    EXPECT_EQ(Run(inP.get(), Node("/").get()), Variant(17.0));
    EXPECT_EQ(Run(inOther.get(), Node("/").get()), Variant(37.0));
    EXPECT_EQ(Run(inPAgain.get(), Node("/").get()), Variant(17.0));
    EXPECT_NE(StylesheetOf(inP.get()), StylesheetOf(inOther.get()));
    EXPECT_EQ(StylesheetOf(inP.get()), StylesheetOf(inPAgain.get()));

    resolver->prefixes["q"] = "urn:other";
    auto rebound = Analyzer(text);
    EXPECT_EQ(Run(rebound.get(), Node("/").get()), Variant(37.0));
    EXPECT_EQ(Run(inP.get(), Node("/").get()), Variant(17.0));

    auto unbound = MakeObject<TestResolver>();
    for (IVQXPathNSResolver* without :
         {static_cast<IVQXPathNSResolver*>(unbound.get()), static_cast<IVQXPathNSResolver*>(nullptr)}) {
        ComPtr<IVQXPathAnalyzer> refused;
        EXPECT_EQ(evaluator->createAnalyzer(BStr(text), without, ANY_TYPE, refused.put()), E_FAIL);
        EXPECT_EQ(error_info::Take(), "Undeclared namespace prefix 'q' at character 9 of \"" + text + "\"");
        EXPECT_FALSE(refused);
    }
}

// Extension objects are the resolver's: a shared stylesheet calls the
// script of the expression's own resolver, and a resolver without script
// fails as it does when nothing else is compiled.
TEST_F(SharedCompilationTest, EachExpressionCallsItsOwnResolversScript)
{
    auto makeResolver = [](const char* scriptName) {
        auto made = MakeObject<TestResolver>();
        made->prefixes["js"] = engine_namespaces::kScriptNamespace;
        if (scriptName)
            made->extensions[engine_namespaces::kScriptNamespace] =
                ComPtr<IDispatch>(MakeObject<CNamedScript>(scriptName));
        return made;
    };
    auto one = makeResolver("one");
    auto two = makeResolver("two");
    auto none = makeResolver(nullptr);
    const std::string text = "concat(js:name(), '!')";

    auto failingAlone = Analyzer(text, none.get());
    Variant kept("kept");
    EXPECT_EQ(failingAlone->evaluate(Node("/").get(), 0, 1, &kept), S_FALSE);
    const std::string aloneFailure = error_info::Take();
    EXPECT_FALSE(aloneFailure.empty());
    failingAlone.reset();

    auto fromOne = Analyzer(text, one.get());
    auto fromTwo = Analyzer(text, two.get());
    auto fromNone = Analyzer(text, none.get());
    EXPECT_EQ(Run(fromOne.get(), Node("/").get()), Variant("one!"));
    EXPECT_EQ(Run(fromTwo.get(), Node("/").get()), Variant("two!"));
    EXPECT_EQ(fromNone->evaluate(Node("/").get(), 0, 1, &kept), S_FALSE);
    EXPECT_EQ(kept, Variant("kept"));
    EXPECT_EQ(error_info::Take(), aloneFailure);
    EXPECT_EQ(Run(fromOne.get(), Node("/").get()), Variant("one!"));
}

// The same text as analyzer and as plain expression, and under each result
// type, is compiled for what it is; a constant keeps the value of its own
// meaning.
TEST_F(SharedCompilationTest, AnalyzersTypesAndConstantsKeepTheirMeaning)
{
    auto plain = Compile("r/a/b", ANY_TYPE, false, resolver.get());
    auto analyzer = Compile("r/a/b", ANY_TYPE, true, resolver.get());
    auto plainAgain = Compile("r/a/b", ANY_TYPE, false, resolver.get());
    EXPECT_EQ(AnalysisBranch(plain.get()), "(no analysis branch)");
    EXPECT_NE(AnalysisBranch(analyzer.get()), "(no analysis branch)");
    EXPECT_EQ(AnalysisBranch(plainAgain.get()), "(no analysis branch)");
    Variant ignored;
    EXPECT_EQ(plain->analyze(Node("/").get(), 0, 1, &ignored), S_OK);
    EXPECT_EQ(analyzer->analyze(Node("/").get(), 0, 1, &ignored), S_OK);
    EXPECT_TRUE(Set(plain.get(), &IVQXPathAnalyzer::get_all).empty());
    EXPECT_EQ(Set(analyzer.get(), &IVQXPathAnalyzer::get_all), Nodes("r/a/b"));

    // Every meaning of a text lives at once; each keeps its own value.
    struct Case {
        std::string text;
        VQXPathResultType type;
        Variant expected;
    };
    const std::vector<Case> cases{
        {"'2.5'", NUMBER_TYPE, Variant(2.5)},          {"'2.5'", STRING_TYPE, Variant("2.5")},
        {"'2.5'", BOOLEAN_TYPE, Variant(true)},        {"'2.5'", ANY_TYPE, Variant("2.5")},
        {"'0'", BOOLEAN_TYPE, Variant(true)},          {"'0'", NUMBER_TYPE, Variant(0.0)},
        {"r/a[2]/b div 2", NUMBER_TYPE, Variant(2.5)}, {"r/a[2]/b div 2", STRING_TYPE, Variant("2.5")},
    };
    std::vector<ComPtr<IVQXPathAnalyzer>> compiled;
    for (const Case& c : cases) compiled.push_back(Compile(c.text, c.type, false, resolver.get()));
    for (int round = 0; round < 2; ++round) {
        for (std::size_t index = 0; index < cases.size(); ++index)
            EXPECT_EQ(Run(compiled[index].get(), Node("/").get()), cases[index].expected)
                << cases[index].text << " as type " << cases[index].type;
    }
}

// An expression whose run calls page script that analyzes another
// expression of the same text: both runs finish with their own results and
// dependencies; the running expression itself still cannot be re-entered.
TEST_F(SharedCompilationTest, ExpressionsOfOneTextRunInsideEachOther)
{
    auto script = MakeObject<CNestingScript>();
    resolver->prefixes["js"] = engine_namespaces::kScriptNamespace;
    resolver->extensions[engine_namespaces::kScriptNamespace] = ComPtr<IDispatch>(script);
    const std::string text = "js:nest() + sum(b)";
    auto outer = Analyzer(text);
    auto inner = Analyzer(text);
    ASSERT_EQ(StylesheetOf(outer.get()), StylesheetOf(inner.get()));

    for (int round = 0; round < 2; ++round) {
        script->inner = inner;
        script->innerContext = Node("r/a[2]");
        script->innerOutcome = E_UNEXPECTED;
        Variant outerResult;
        EXPECT_EQ(outer->analyze(Node("r/a[1]").get(), 0, 1, &outerResult), S_OK) << error_info::Take();
        EXPECT_EQ(outerResult, Variant(102.0));
        EXPECT_EQ(script->innerOutcome, S_OK);
        EXPECT_EQ(script->innerResult, Variant(106.0));
        EXPECT_EQ(Set(outer.get(), &IVQXPathAnalyzer::get_all), Nodes("r/a[1]/b"));
        EXPECT_EQ(Set(inner.get(), &IVQXPathAnalyzer::get_all), Nodes("r/a[2]/b"));
    }

    script->inner = outer;
    script->innerContext = Node("r/a[2]");
    Variant outerResult;
    EXPECT_EQ(outer->analyze(Node("r/a[1]").get(), 0, 1, &outerResult), S_OK);
    EXPECT_EQ(outerResult, Variant(102.0));
    EXPECT_EQ(script->innerOutcome, E_FAIL);
    EXPECT_EQ(Set(outer.get(), &IVQXPathAnalyzer::get_all), Nodes("r/a[1]/b"));
}

// A resolver that compiles on the same evaluator while it answers (a page's
// model running script) leaves the compilations it looks through intact.
class CCompilingResolver : public TestResolver {
public:
    IVQXPathEvaluator* evaluator = nullptr;
    std::vector<ComPtr<IVQXPathExpression>> compiledMeanwhile;

    HRESULT lookupNamespaceURI(const BStr& prefix, BStr* namespaceURI) override
    {
        for (int index = 0; evaluator && index < 200; ++index) {
            ComPtr<IVQXPathExpression> compiled;
            std::string text = "count(r/a) + " + std::to_string(compiledMeanwhile.size());
            if (evaluator->createExpression(BStr(text), nullptr, ANY_TYPE, compiled.put()) == S_OK)
                compiledMeanwhile.push_back(compiled);
            if (index % 2 == 0) compiledMeanwhile.pop_back();
        }
        return TestResolver::lookupNamespaceURI(prefix, namespaceURI);
    }
};

TEST_F(SharedCompilationTest, AResolverMayCompileWhileItAnswers)
{
    auto compiling = MakeObject<CCompilingResolver>();
    compiling->prefixes["q"] = "urn:other";
    const std::string text = "count(r/q:x)";
    std::vector<ComPtr<IVQXPathAnalyzer>> kept;
    for (int round = 0; round < 4; ++round) {
        kept.push_back(Analyzer(text, compiling.get()));
        compiling->evaluator = evaluator.get();
        ASSERT_TRUE(kept.back());
        EXPECT_EQ(Run(kept.back().get(), Node("/").get()), Variant(2.0));
    }
    EXPECT_EQ(StylesheetOf(kept.front().get()), StylesheetOf(kept.back().get()));
}

// The cache holds compilations only while expressions use them: texts that
// come and go leave it within a bound, and it never hands out a compilation
// whose expressions are gone.
TEST(XPathCompilationCache, StaysBoundedAsTextsComeAndGo)
{
    auto compilationOf = [](int index) {
        auto compilation = std::make_shared<XPathSharedCompilation>();
        compilation->expression = "item[" + std::to_string(index) + "]";
        return std::shared_ptr<const XPathSharedCompilation>(compilation);
    };
    XPathCompilationCache cache;
    std::vector<std::shared_ptr<const XPathSharedCompilation>> live;
    std::size_t mostEntries = 0;
    for (int index = 0; index < 20000; ++index) {
        auto compilation = compilationOf(index);
        cache.Add(compilation);
        // One in a hundred stays in use, as a form's long-lived bindings.
        if (index % 100 == 0) live.push_back(compilation);
        mostEntries = std::max(mostEntries, cache.entryCount());
    }
    EXPECT_LE(mostEntries, 2 * live.size() + 128);
    for (const auto& compilation : live)
        EXPECT_EQ(cache.Find(compilation->expression, ANY_TYPE, false, 0, nullptr), compilation);
    EXPECT_EQ(cache.Find("item[1]", ANY_TYPE, false, 0, nullptr), nullptr);

    // The same text compiled again and again while none of it lives keeps
    // one entry.
    XPathCompilationCache again;
    for (int round = 0; round < 1000; ++round) again.Add(compilationOf(7));
    EXPECT_EQ(again.entryCount(), 1u);
    EXPECT_EQ(again.Find("item[7]", ANY_TYPE, false, 0, nullptr), nullptr);
}

}  // namespace
