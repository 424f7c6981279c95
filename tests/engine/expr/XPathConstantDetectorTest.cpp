/*
 * Checks the constant detector against a table of expressions. Literals, arithmetic and functions
 * applied only to literals must count as constant. Expressions that read the context node,
 * position, size, time, instance data, variables or script functions must not. Empty, blank and
 * unterminated expressions must not count either.
 */
#include <gtest/gtest.h>

#include "engine/expr/XPathConstantDetector.h"

namespace {

TEST(XPathConstantDetector, OnlyExpressionsThatReadNothingAreConstant)
{
    struct Case {
        const char* expression;
        bool constant;
    };
    // Pairs such as string(1) against string() and number ( '2' ) against number( ) show that a
    // function called with no argument reads the context node, and that spaces inside the call do
    // not change the result.
    const std::vector<Case> cases{
        {"1 + 2", true},
        {"(3 + 4) * 2 div 7 - 10 mod 3", true},
        {"'abc'", true},
        {"true()", true},
        {"concat(substring('abcdef', 2, 3), translate('abc', 'b', 'B'))", true},
        {"string-length('hello') = 5 and not(false())", true},
        {"if(boolean-from-string('1'), 'y', 'n')", true},
        {"seconds('P1D') + days-from-date('2002-01-01')", true},
        {"string(1)", true},
        {"number ( '2' )", true},
        // The context node, position, size, time, instance data, variables.
        {"string()", false},
        {"number( )", false},
        {"string-length()", false},
        {"normalize-space()", false},
        {"position()", false},
        {"last()", false},
        {"now()", false},
        {"a", false},
        {".", false},
        {"/", false},
        {"@id", false},
        {"count(a)", false},
        {"sum(1)", false},
        {"concat('a', b)", false},
        {"$analyze", false},
        {"instance('i')", false},
        {"index('r')", false},
        {"js:f()", false},
        {"name()", false},
        {"lang('en')", false},
        {"id('x')", false},
        {"", false},
        {"  ", false},
        {"'open", false},
    };
    // Each case is checked on its own and the failure message names the expression, so one wrong
    // case does not hide the rest.
    for (const Case& c : cases)
        EXPECT_EQ(XPathConstantDetector::IsConstant(c.expression), c.constant) << c.expression;
}

}  // namespace
