/*
 * Drives the eval command in-process against a test catalog and checks its exit code and the text
 * it writes to each of its two streams. RunEval captures both streams in string streams, so every
 * check compares exact text. Each case passes the expression first, the XML file second and any
 * options after them. A node-set result prints one line per node and then a count line, which
 * LastLine picks out. A scalar result must be the whole output. Failures must return a non-zero
 * exit code, leave standard output empty and write one error line that starts with the command's
 * name.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "host/cli/EvalCommand.h"

namespace {

const std::string kCatalog = std::string(VQ_TEST_DATA) + "/catalog.xml";

struct Outcome {
    int exitCode;
    std::string out;
    std::string errors;
};

// Runs the command with the given arguments and returns its exit code and both captured streams,
// so no test writes to the process's real output.
Outcome RunEval(std::vector<std::string> arguments)
{
    std::ostringstream out, errors;
    int exitCode = EvalCommand::Run(arguments, out, errors);
    return {exitCode, out.str(), errors.str()};
}

// The last line of the output: where the result stands.
std::string LastLine(const std::string& out)
{
    // Strips trailing newlines and then keeps the text after the last remaining newline. For
    // "a\nb\n3 nodes\n" this gives "3 nodes". Text with no newline is returned whole, and empty
    // text gives an empty string.
    std::string trimmed = out.substr(0, out.find_last_not_of('\n') + 1);
    return trimmed.substr(trimmed.find_last_of('\n') + 1);
}

struct Case {
    std::string expression;
    std::string expected;
    // Extra options go after the expression and the file, in the order given here.
    std::vector<std::string> options = {};
};

TEST(EvalCommand, OrdinaryXPath)
{
    // The expected values follow XPath 1.0 rules. substring('12345', 1.5, 2.6) rounds the start to
    // 2 and the length to 3, so it takes characters 2 to 4, giving "234". round(-2.5) is -2
    // because halves round toward positive infinity. --context, --position and --size set the
    // node, position and size that the expression starts from.
    const std::vector<Case> cases{
        // Axes and abbreviations.
        {"count(//book)", "3"},
        {"name(//title[1]/..)", "book"},
        {"//book[2]/preceding-sibling::book/@id", "1 node"},
        {"count(//price/ancestor::*)", "4"},
        {"count(//book[1]/following-sibling::*)", "2"},
        {"count(//book[3]/preceding::title)", "2"},
        {"count(//book[1]/following::price)", "2"},
        {"count(/catalog/descendant::*)", "10"},
        {"count(/catalog/descendant-or-self::node()[self::price])", "3"},
        {"count(//book/attribute::*)", "5"},
        {"local-name(//book[1]/*[3])", "note"},
        {"count(//processing-instruction('review'))", "1"},
        {"count(//comment())", "1"},
        {"count(//x:note)", "1", {"--ns", "x=urn:extra"}},
        {"namespace-uri(//*[local-name() = 'note'])", "urn:extra"},
        // Predicates and unions.
        {"//book[price > 5]/title", "1 node"},
        {"string(//book[last()]/@id)", "b3"},
        {"string(//book[@xml:lang][position() = 2]/@id)", "b2"},
        {"count(//title | //price | //title)", "6"},
        {"string((//book/@id)[2])", "b2"},
        // Core functions.
        {"concat('a', 'b', 1)", "ab1"},
        {"starts-with('alpha', 'al')", "true"},
        {"contains('alpha', 'ph')", "true"},
        {"substring-before('1999/04/01', '/')", "1999"},
        {"substring-after('1999/04/01', '/')", "04/01"},
        {"substring('12345', 1.5, 2.6)", "234"},
        {"substring('12345', 0, 3)", "12"},
        {"string-length(normalize-space(//book[2]/title))", "10"},
        {"normalize-space(//book[2]/title)", "Beta Gamma"},
        {"translate('bar', 'abc', 'ABC')", "BAr"},
        {"boolean('')", "false"},
        {"not(0)", "true"},
        {"true() and false()", "false"},
        {"lang('en')", "true", {"--context", "//book[2]/title"}},
        {"lang('en')", "false", {"--context", "//book[3]"}},
        {"number('  12.5 ')", "12.5"},
        {"sum(//price)", "5.5"},
        {"floor(-7.5)", "-8"},
        {"ceiling(2.1)", "3"},
        {"round(2.5)", "3"},
        {"round(-2.5)", "-2"},
        {"id('b2')", "0 nodes"},
        {"string(count(//book))", "3"},
        // Number formatting and conversions.
        {"1 div 0", "Infinity"},
        {"-1 div 0", "-Infinity"},
        {"0 div 0", "NaN"},
        {"number('abc')", "NaN"},
        {"7.5 * 1", "7.5"},
        {"1 div 3", "0.3333333333333333"},
        {"1000000 * 1000000", "1000000000000"},
        {"0.1 + 0.2", "0.30000000000000004"},
        {"5 mod -3", "2"},
        {"-0", "0"},
        {"//price", "10", {"--type", "number"}},
        {"(//price)[2]", "2.5", {"--type", "string"}},
        {"//nothing", "false", {"--type", "boolean"}},
        {"'false'", "true", {"--type", "boolean"}},
        {"true()", "1", {"--type", "number"}},
        {"1 = 1", "true", {"--type", "string"}},
        // The caller's position and size at the top of the expression.
        {"position()", "2", {"--position", "2", "--size", "4"}},
        {"last()", "4", {"--position", "2", "--size", "4"}},
        {"position() = last()", "true", {"--position", "4", "--size", "4"}},
        {"concat(title, '#', position())",
         "  Beta   Gamma  #1",
         {"--context", "//book[2]", "--position", "1"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments{c.expression, kCatalog};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        Outcome outcome = RunEval(arguments);
        EXPECT_EQ(outcome.exitCode, 0) << c.expression << ": " << outcome.errors;
        std::string last = LastLine(outcome.out);
        // A node-set prints one path line per node before its count, so only the count line is
        // compared. Any other result must be the entire output plus one newline, so a stray extra
        // line fails the test.
        if (c.expected.ends_with(" node") || c.expected.ends_with(" nodes")) {
            EXPECT_EQ(last, c.expected) << c.expression;
        } else {
            EXPECT_EQ(outcome.out, c.expected + "\n") << c.expression;
        }
    }
}

TEST(EvalCommand, NodeSetsPrintOneLinePerNodeThenACount)
{
    Outcome outcome = RunEval({"//book/@id", kCatalog});
    EXPECT_EQ(outcome.exitCode, 0);
    // Each node line is its path, a tab and its string value. After them comes the count, with
    // "nodes" in the plural.
    EXPECT_EQ(outcome.out,
              "/catalog/book[1]/@id\tb1\n/catalog/book[2]/@id\tb2\n/catalog/book[3]/@id\tb3\n3 nodes\n");
}

TEST(EvalCommand, AnalyzePrintsTheDependencySets)
{
    // --analyze adds sections listing the nodes that the predicates and the expression's steps
    // depended on, each followed by its value.
    Outcome outcome = RunEval({"book[price > 5]/title", kCatalog, "--context", "/catalog", "--analyze"});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
    EXPECT_NE(outcome.out.find("predicates:\n"), std::string::npos);
    EXPECT_NE(outcome.out.find("  /catalog/book[3]/price\t-7\n"), std::string::npos) << outcome.out;
    std::size_t exprsteps = outcome.out.find("exprsteps:\n");
    ASSERT_NE(exprsteps, std::string::npos);
    // The search starts at the exprsteps heading, so the title must be listed under that section
    // and not just anywhere in the output.
    EXPECT_NE(outcome.out.find("  /catalog/book[1]/title\tAlpha\n", exprsteps), std::string::npos)
        << outcome.out;
    EXPECT_EQ(LastLine(outcome.out), "1 node");
}

TEST(EvalCommand, ErrorsAreOneLineAndExitNonZero)
{
    // Exit code 1 marks an expression that fails to compile or evaluate. Exit code 2 marks a bad
    // file, option or argument list, including a context path that selects nothing.
    const std::vector<std::pair<std::vector<std::string>, int>> cases{
        {{"1 +", kCatalog}, 1},
        {{"count(", kCatalog}, 1},
        {{"'open", kCatalog}, 1},
        {{"nosuchfunction()", kCatalog}, 1},
        {{"q:x", kCatalog}, 1},
        {{"count(1)", kCatalog}, 1},
        {{"1", "/nonexistent/file.xml"}, 2},
        {{"1", kCatalog, "--type", "text"}, 2},
        {{"1", kCatalog, "--position"}, 2},
        {{"1"}, 2},
        {{"1", kCatalog, "--context", "//nothing"}, 2},
    };
    for (const auto& [arguments, exitCode] : cases) {
        Outcome outcome = RunEval(arguments);
        EXPECT_EQ(outcome.exitCode, exitCode) << arguments[0];
        EXPECT_TRUE(outcome.out.empty()) << arguments[0];
        // Every error is exactly one line, whatever its cause.
        EXPECT_EQ(std::count(outcome.errors.begin(), outcome.errors.end(), '\n'), 1) << outcome.errors;
        EXPECT_TRUE(outcome.errors.starts_with("vqforms eval: ")) << outcome.errors;
    }
}

TEST(EvalCommand, HostileExpressionsReadNoFile)
{
    // Each form of document() call must fail with exit code 1 and print nothing, so no file
    // content can reach the output.
    for (const std::string expression :
         {"document('/etc/hostname')", "string(document('file:///etc/hostname'))", "count(document(''))"}) {
        Outcome outcome = RunEval({expression, kCatalog});
        EXPECT_EQ(outcome.exitCode, 1) << expression;
        EXPECT_TRUE(outcome.out.empty()) << outcome.out;
    }
}

}  // namespace

// Every kind of node can be the context, namespace nodes are printed, the
// page's prefixes cannot hide the engine's, and an evaluation without a
// result is an error.
TEST(EvalCommand, EveryNodeKindAndPrefixIsServed)
{
    const std::string file = std::string(VQ_TEST_DATA) + "/node-kinds.xml";
    // This local Case hides the file's Case. It adds the expected exit code and the exact error
    // text, because these cases check the wording of each message.
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        std::string out;
        std::string errors;
    };
    const std::vector<Case> cases{
        {{"1+1", file, "--context", "/r/comment()"}, 0, "2\n", ""},
        {{"concat(name(), .)", file, "--context", "/r/processing-instruction()"}, 0, "gothere\n", ""},
        {{"1+1", file, "--ns", "xsl=urn:other"}, 0, "2\n", ""},
        {{"count(r/xsl:a)", file, "--ns", "xsl=urn:p"}, 0, "1\n", ""},
        {{"/r/namespace::*", file},
         0,
         "namespace::xml\thttp://www.w3.org/XML/1998/namespace\nnamespace::p\turn:p\n2 nodes\n",
         ""},
        {{"count(/node())", file}, 0, "1\n", ""},
        {{"1+1", file, "--context", "/r/namespace::p"},
         1,
         "",
         "vqforms eval: Evaluating \"1+1\" failed: a namespace node cannot be the context node\n"},
        {{"foo(1)", file},
         1,
         "",
         "vqforms eval: cannot compile: Unknown function foo() at character 1 of \"foo(1)\"\n"},
    };
    for (const Case& c : cases) {
        Outcome outcome = RunEval(c.arguments);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << c.arguments[0];
        EXPECT_EQ(outcome.out, c.out) << c.arguments[0];
        EXPECT_EQ(outcome.errors, c.errors) << c.arguments[0];
    }
    // A long expression is named once, shortened.
    std::string expression = "foo(1)";
    // This builds an expression of 20,006 characters that fails to compile. The error must still
    // stay under 250 bytes, so the message can quote the expression only once and in shortened
    // form.
    for (int i = 0; i < 5000; ++i) expression += " + 1";
    Outcome outcome = RunEval({expression, file});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_LT(outcome.errors.size(), 250u) << outcome.errors;
}
