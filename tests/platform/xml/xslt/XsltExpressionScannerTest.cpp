/*
 * Checks that XsltExpressionScanner::Scan picks out function calls and prefixed name tests from
 * XPath text, in order of appearance. It must ignore axis names, node-type tests, operator words,
 * variables, numbers and string literals. In the expected values the third field is true for calls
 * and false for name tests.
 */
#include <gtest/gtest.h>

#include "platform/xml/xslt/XsltExpressionScanner.h"
#include "tests/CaseNames.h"

namespace {

using Name = XsltExpressionScanner::Name;

struct ScanCase {
    const char* expression;
    std::vector<Name> expected;
};

// gtest prints this in failure messages and test listings instead of the raw bytes of the struct.
void PrintTo(const ScanCase& scan, std::ostream* out)
{
    *out << '"' << scan.expression << '"';
}

class ExpressionScanning : public testing::TestWithParam<ScanCase> {};

TEST_P(ExpressionScanning, FindsCallsAndQualifiedNameTests)
{
    EXPECT_EQ(XsltExpressionScanner::Scan(GetParam().expression), GetParam().expected)
        << GetParam().expression;
}

// Calls inside predicates and arguments are found too. Malformed text, such as an unclosed literal
// or a bare "p:", yields nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExpressionScanning,
    testing::Values(ScanCase{"count(a)", {{"", "count", true}}}, ScanCase{"count (a)", {{"", "count", true}}},
                    ScanCase{"P:Result(count(a))", {{"P", "Result", true}, {"", "count", true}}},
                    ScanCase{"p:a/@q:b | r:*", {{"p", "a", false}, {"q", "b", false}, {"r", "*", false}}},
                    ScanCase{"child::a/descendant-or-self::node()/text()", {}},
                    ScanCase{"processing-instruction('x') | comment()", {}},
                    ScanCase{"'f(x)' = \"g(y)\"", {}}, ScanCase{"a div (b) mod (c) and (d) or (e)", {}},
                    ScanCase{"* * (2)", {}}, ScanCase{"$p:v + $w", {}}, ScanCase{"1.5 + .5 + ../x", {}},
                    ScanCase{"a[f:g(.)]", {{"f", "g", true}}}, ScanCase{"self::p:q", {{"p", "q", false}}},
                    ScanCase{"document('x')", {{"", "document", true}}}, ScanCase{"'unterminated", {}},
                    ScanCase{"p:", {}}, ScanCase{"é-name(1)", {{"", "é-name", true}}}),
    [](const testing::TestParamInfo<ScanCase>& info) { return CaseName(info.index, info.param.expression); });

TEST(ExpressionScanning, HostileTextNeverBreaksTheScanner)
{
    // The text grows by one piece per round and every prefix is scanned. The piece index is
    // (round*7 + round/3) mod 14, so rounds 0, 1, 2 and 3 add "(", "*", "(" and "p:".
    const std::string pieces[] = {"(", ")",  ":",  "::",   "'", "\"", "$",
                                  "*", "p:", "f(", "\xff", " ", "@",  "."};
    std::string text;
    for (int round = 0; round < 2000; ++round) {
        text += pieces[(round * 7 + round / 3) % std::size(pieces)];
        // Whatever the text, every reported name must have a non-empty local part.
        for (const Name& name : XsltExpressionScanner::Scan(text)) EXPECT_FALSE(name.localName.empty());
    }
}

}  // namespace
