/*
 * Tests the expression front end in layers. These are the XML name character classes, the
 * tokenizer that splits an expression into typed tokens with byte offsets, and the static rewrite
 * that maps form functions and namespace prefixes into engine-ready text. The last layer is the
 * parser, which builds a tree of spans marking paths, continuations after predicates, and
 * predicate contents. Helpers turn tokens and span trees into comparable vectors and compact
 * strings, so each case states its whole expected result on one line. The final group checks the
 * nesting limit, very long flat expressions, and that span trees a million levels deep are freed
 * without exhausting the stack.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/expr/CXPathCompiler.h"
#include "engine/expr/EngineNamespaces.h"
#include "engine/expr/XPathSpan.h"
#include "engine/expr/XPathTokenKind.h"
#include "engine/expr/XPathTokenizer.h"
#include "engine/expr/XmlCharacterClasses.h"

namespace {

using enum XPathTokenKind;

// A token copied out of the tokenizer; the defaulted equality lets whole vectors be compared in
// one EXPECT_EQ.
struct Token {
    XPathTokenKind kind;
    std::string text;
    friend bool operator==(const Token&, const Token&) = default;
};

// Found by googletest through argument-dependent lookup; the kind is printed as its integer value.
void PrintTo(const Token& token, std::ostream* out)
{
    *out << static_cast<int>(token.kind) << ":\"" << token.text << '"';
}

// The tokens up to the end, white space left out.
std::vector<Token> SignificantTokens(std::string_view expression)
{
    XPathTokenizer tokenizer;
    tokenizer.reset(expression);
    std::vector<Token> tokens;
    // next() returns End once input is exhausted, and again on every later call, so End is the
    // loop's stop condition.
    for (XPathTokenKind kind = tokenizer.next(); kind != End; kind = tokenizer.next()) {
        if (kind != Whitespace) tokens.push_back({kind, std::string(tokenizer.tokenText())});
    }
    return tokens;
}

// Collects everything one Rewrite call reports; output may be preset to check that the rewrite
// appends to it or leaves it untouched on failure.
struct RewriteOutcome {
    bool succeeded = false;
    std::string output;
    std::vector<std::string> prefixes;
    bool usesNow = false;
    bool usesIndex = false;
    CXPathCompiler::RewriteError error;
};

RewriteOutcome Rewrite(std::string_view expression, std::string output = "")
{
    RewriteOutcome outcome;
    outcome.output = std::move(output);
    // Maps every prefix to itself and records each request in order, so tests can see which
    // prefixes reached the callback.
    auto declare = [&](std::string_view prefix) {
        outcome.prefixes.emplace_back(prefix);
        return std::string(prefix);
    };
    // The error pointer is optional; other tests call Rewrite without it.
    outcome.succeeded = CXPathCompiler::Rewrite(expression, declare, outcome.output, outcome.usesNow,
                                                outcome.usesIndex, &outcome.error);
    return outcome;
}

std::string Call(std::string_view prefix, std::string_view localName)
{
    return std::string(prefix) + ":" + std::string(localName);
}

// F, C and M build calls into the engine's function, context and model namespaces, the forms that
// rewriting is expected to produce.
std::string F(std::string_view localName)
{
    return Call(engine_namespaces::kFunctionsPrefix, localName);
}
std::string C(std::string_view localName)
{
    return Call(engine_namespaces::kContextPrefix, localName);
}
std::string M(std::string_view localName)
{
    return Call(engine_namespaces::kModelPrefix, localName);
}

// A span tree as text: P (path or filter) or C (continuation), the span's
// text, '*' when inside a predicate, then the children in list order.
std::string Describe(const XPathSpan& span, std::string_view expression)
{
    // P marks a path or filter span, C a continuation after predicates.
    std::string text = span.kind == XPathSpan::Kind::Continuation ? "C" : "P";
    text += '"';
    text += expression.substr(span.start, span.end - span.start);
    text += '"';
    if (span.inPredicate) text += '*';
    if (!span.firstChild) return text;
    text += '{';
    // adoptChild puts each new child in front, so children print newest first: "1 + 2" prints P"2"
    // before P"1 ", and a span's text runs up to the next token, trailing space included.
    for (const XPathSpan* child = span.firstChild.get(); child; child = child->nextSibling.get()) {
        if (child != span.firstChild.get()) text += ' ';
        text += Describe(*child, expression);
    }
    return text + '}';
}

std::string Repeat(std::string_view piece, std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += piece;
    return text;
}

// ---------------------------------------------------------------------------
// Character classes

struct CharacterCase {
    char32_t codePoint;
    bool letter;
    bool digit;
    bool nameStart;
    bool nameChar;
};

// Each code point is checked against all four predicates. A name-start char is a letter or '_'; a
// name char adds digits, '.', '-', combining chars and extenders; ':' counts as neither.
TEST(XmlCharacterClassesTest, ClassifiesCodePoints)
{
    const std::vector<CharacterCase> cases = {
        {U'A', true, false, true, true},       {U'z', true, false, true, true},
        {U'_', false, false, true, true},      {U'-', false, false, false, true},
        {U'.', false, false, false, true},     {U'0', false, true, false, true},
        {U':', false, false, false, false},    {U'*', false, false, false, false},
        {0x00D7, false, false, false, false},  // multiplication sign, between two letter ranges
        {0x00E9, true, false, true, true},     // é
        {0x0660, false, true, false, true},    // Arabic-Indic digit zero
        {0x0F29, false, true, false, true},    // last range of digits
        {0x0301, false, false, false, true},   // combining acute accent
        {0x00B7, false, false, false, true},   // middle dot, an extender
        {0x3007, true, false, true, true},     // ideographic zero
        {0x4E00, true, false, true, true},     {0x9FA5, true, false, true, true},
        {0x9FA6, false, false, false, false},  // just past the ideographs
        {0xAC00, true, false, true, true},     // first Hangul syllable
        {0xD7A3, true, false, true, true},     // last Hangul syllable
        {0xD7A4, false, false, false, false},  {0xFFFF, false, false, false, false},
        {0x10400, false, false, false, false},  // a letter, but beyond the 16-bit tables
    };
    for (const CharacterCase& c : cases) {
        SCOPED_TRACE(static_cast<unsigned>(c.codePoint));
        EXPECT_EQ(xml_character_classes::IsLetter(c.codePoint), c.letter);
        EXPECT_EQ(xml_character_classes::IsDigit(c.codePoint), c.digit);
        EXPECT_EQ(xml_character_classes::IsNameStartChar(c.codePoint), c.nameStart);
        EXPECT_EQ(xml_character_classes::IsNameChar(c.codePoint), c.nameChar);
    }
}

// U+3005 is an extender and U+3006 right after it is not, so the extender table is exact at that
// boundary.
TEST(XmlCharacterClassesTest, SeparatesCombiningCharsFromExtenders)
{
    EXPECT_TRUE(xml_character_classes::IsCombiningChar(0x0301));
    EXPECT_FALSE(xml_character_classes::IsCombiningChar(0x00B7));
    EXPECT_TRUE(xml_character_classes::IsExtender(0x3005));
    EXPECT_FALSE(xml_character_classes::IsExtender(0x3006));
}

// ---------------------------------------------------------------------------
// Tokenizer

struct TokenCase {
    std::string expression;
    std::vector<Token> tokens;
};

void ExpectTokens(const std::vector<TokenCase>& cases)
{
    // Each case is traced by its expression, and the comparison skips whitespace tokens.
    for (const TokenCase& c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(SignificantTokens(c.expression), c.tokens);
    }
}

// Two-character operators (!=, <=, >=, //, ..) are read as single tokens, and a literal may hold
// the other kind of quote.
TEST(XPathTokenizerTest, ReadsSymbols)
{
    ExpectTokens({
        {"()[]@,",
         {{LeftParen, "("},
          {RightParen, ")"},
          {LeftBracket, "["},
          {RightBracket, "]"},
          {At, "@"},
          {Comma, ","}}},
        {"a|b+c", {{Name, "a"}, {Pipe, "|"}, {Name, "b"}, {Plus, "+"}, {Name, "c"}}},
        {"1-2", {{Number, "1"}, {Minus, "-"}, {Number, "2"}}},
        {"a=b!=c", {{Name, "a"}, {Equal, "="}, {Name, "b"}, {NotEqual, "!="}, {Name, "c"}}},
        {"a<=b<c", {{Name, "a"}, {LessOrEqual, "<="}, {Name, "b"}, {Less, "<"}, {Name, "c"}}},
        {"a>=b>c", {{Name, "a"}, {GreaterOrEqual, ">="}, {Name, "b"}, {Greater, ">"}, {Name, "c"}}},
        {"//a/..", {{DoubleSlash, "//"}, {Name, "a"}, {Slash, "/"}, {DotDot, ".."}}},
        {"./a", {{Dot, "."}, {Slash, "/"}, {Name, "a"}}},
        {"'a\"b' \"c'd\"", {{Literal, "'a\"b'"}, {Literal, "\"c'd\""}}},
    });
}

TEST(XPathTokenizerTest, ReadsNumbers)
{
    // A number takes at most one '.', so "1.2.3" splits into "1.2" and ".3", and "1..2" into "1."
    // and ".2". Digits from other scripts count as digits.
    ExpectTokens({
        {"1.5", {{Number, "1.5"}}},
        {".5", {{Number, ".5"}}},
        {"1.", {{Number, "1."}}},
        {"1.2.3", {{Number, "1.2"}, {Number, ".3"}}},
        {"1..2", {{Number, "1."}, {Number, ".2"}}},
        {"\u0663\u0664", {{Number, "\u0663\u0664"}}},  // Arabic-Indic digits
        {".\u0663", {{Number, ".\u0663"}}},
    });
}

TEST(XPathTokenizerTest, TellsOperatorsFromNamesByWhatPrecedes)
{
    // Whether a word is an operator depends on the previous significant token: after a name or
    // number "and" and "*" are operators, otherwise they are a name and a star. A name right after
    // a name, number or ")" cannot start anything valid and is an Error token, so "1 anda" does
    // not split into "1 and a".
    ExpectTokens({
        {"a and b", {{Name, "a"}, {And, "and"}, {Name, "b"}}},
        {"and and and", {{Name, "and"}, {And, "and"}, {Name, "and"}}},
        {"a or b mod c div d",
         {{Name, "a"}, {Or, "or"}, {Name, "b"}, {Mod, "mod"}, {Name, "c"}, {Div, "div"}, {Name, "d"}}},
        {"2*3", {{Number, "2"}, {Multiply, "*"}, {Number, "3"}}},
        {"a * *", {{Name, "a"}, {Multiply, "*"}, {Star, "*"}}},
        {"*", {{Star, "*"}}},
        {"/*", {{Slash, "/"}, {Star, "*"}}},
        {"(*)", {{LeftParen, "("}, {Star, "*"}, {RightParen, ")"}}},
        {"@*", {{At, "@"}, {Star, "*"}}},
        {"a b", {{Name, "a"}, {Error, "b"}}},
        {"1 anda", {{Number, "1"}, {Error, "anda"}}},
        {") a", {{RightParen, ")"}, {Error, "a"}}},
    });
}

TEST(XPathTokenizerTest, ClassifiesNames)
{
    // A name followed by "(" (spaces allowed) is a function name, except that the four unprefixed
    // node-type names become node-type tokens. Prefixed or other names stay functions, and a name
    // before "::" is an axis.
    ExpectTokens({
        {"a:b", {{QualifiedName, "a:b"}}},
        {"ex:*", {{PrefixedStar, "ex:*"}}},
        {"a.b-c_d", {{Name, "a.b-c_d"}}},
        {"_x", {{Name, "_x"}}},
        {"count(x)", {{FunctionName, "count"}, {LeftParen, "("}, {Name, "x"}, {RightParen, ")"}}},
        {"p:f (", {{FunctionName, "p:f"}, {LeftParen, "("}}},
        {"node()", {{NodeTypeNode, "node"}, {LeftParen, "("}, {RightParen, ")"}}},
        {"text ()", {{NodeTypeText, "text"}, {LeftParen, "("}, {RightParen, ")"}}},
        {"comment()", {{NodeTypeComment, "comment"}, {LeftParen, "("}, {RightParen, ")"}}},
        {"processing-instruction('x')",
         {{NodeTypeProcessingInstruction, "processing-instruction"},
          {LeftParen, "("},
          {Literal, "'x'"},
          {RightParen, ")"}}},
        {"nodes()", {{FunctionName, "nodes"}, {LeftParen, "("}, {RightParen, ")"}}},
        {"p:node()", {{FunctionName, "p:node"}, {LeftParen, "("}, {RightParen, ")"}}},
        {"text", {{Name, "text"}}},
        {"child::a", {{AxisChild, "child"}, {DoubleColon, "::"}, {Name, "a"}}},
        {"self ::node()",
         {{AxisSelf, "self"},
          {DoubleColon, "::"},
          {NodeTypeNode, "node"},
          {LeftParen, "("},
          {RightParen, ")"}}},
        {"preceding-sibling::*",
         {{AxisPrecedingSibling, "preceding-sibling"}, {DoubleColon, "::"}, {Star, "*"}}},
        {"\u00e9t\u00e9", {{Name, "\u00e9t\u00e9"}}},
        {"\u540d\u524d", {{Name, "\u540d\u524d"}}},
        {"a\u0301\u00b7", {{Name, "a\u0301\u00b7"}}},  // combining char and extender inside a name
        {"$v", {{Variable, "$v"}}},
        {"$p:v + 1", {{Variable, "$p:v"}, {Plus, "+"}, {Number, "1"}}},
    });
}

TEST(XPathTokenizerTest, ReportsMalformedTokensAsErrors)
{
    // Invalid UTF-8 yields one Error token per byte, while a well-formed character that is no
    // letter, such as U+00D7, is consumed whole. A prefix must be followed by a name or '*', and
    // an axis name may not carry a prefix or '$'.
    ExpectTokens({
        {"'abc", {{Error, "'abc"}}},
        {"a:1", {{Error, "a:"}, {Number, "1"}}},
        {"a:", {{Error, "a:"}}},
        {"a::b", {{Error, "a"}, {DoubleColon, "::"}, {Name, "b"}}},
        {"p:a::b", {{Error, "p:a"}, {DoubleColon, "::"}, {Name, "b"}}},
        {"a : b", {{Name, "a"}, {Error, ":"}, {Error, "b"}}},
        {"!", {{Error, "!"}}},
        {"#", {{Error, "#"}}},
        {"$", {{Error, "$"}}},
        {"$1", {{Error, "$"}, {Number, "1"}}},
        {"$a:", {{Error, "$a:"}}},
        {"$a:*", {{Error, "$a:*"}}},
        {"$child::a", {{Error, "$child"}, {DoubleColon, "::"}, {Name, "a"}}},
        {"a $b", {{Name, "a"}, {Error, "$b"}}},
        {"a p:*", {{Name, "a"}, {Error, "p:*"}}},
        {"\u00d7", {{Error, "\u00d7"}}},                   // a character that is no letter: consumed whole
        {"\U0001F600", {{Error, "\U0001F600"}}},           // beyond 16 bits: never a letter
        {"\xff", {{Error, "\xff"}}},                       // invalid UTF-8
        {"\xc0\xaf", {{Error, "\xc0"}, {Error, "\xaf"}}},  // overlong form
        {"\xed\xa0\x80", {{Error, "\xed"}, {Error, "\xa0"}, {Error, "\x80"}}},  // surrogate
        {"\xe4\xb8", {{Error, "\xe4"}, {Error, "\xb8"}}},                       // truncated sequence
    });
}

TEST(XPathTokenizerTest, EndsAtNulCharacter)
{
    // An embedded NUL ends input like the end of the string, so "'a\0'" is an unterminated
    // literal.
    ExpectTokens({
        {std::string("a\0b", 3), {{Name, "a"}}},
        {std::string("'a\0'", 4), {{Error, "'a"}}},
        {std::string("\0", 1), {}},
        {"", {}},
    });
}

TEST(XPathTokenizerTest, ReportsByteOffsetsAndWhitespaceTokens)
{
    struct Expected {
        XPathTokenKind kind;
        std::size_t start;
        std::size_t length;
        XPathTokenKind previousSignificant;
    };
    // Offsets and lengths count bytes, not characters; after End, next() keeps returning End at
    // offset 11 with length 0.
    const std::vector<Expected> expected = {
        {Name, 0, 5, None},        // "été" is five bytes
        {Whitespace, 5, 3, Name},  // " \t\n"
        {Multiply, 8, 1, Name},    // the white space is not a previous significant token
        {Whitespace, 9, 1, Multiply}, {Number, 10, 1, Multiply}, {End, 11, 0, Number}, {End, 11, 0, End},
    };
    XPathTokenizer tokenizer;
    tokenizer.reset("\u00e9t\u00e9 \t\n* 2");
    for (const Expected& token : expected) {
        EXPECT_EQ(tokenizer.next(), token.kind);
        EXPECT_EQ(tokenizer.tokenStart(), token.start);
        EXPECT_EQ(tokenizer.tokenLength(), token.length);
        EXPECT_EQ(tokenizer.previousSignificantKind(), token.previousSignificant);
    }
}

// ---------------------------------------------------------------------------
// Rewriting

struct RewriteCase {
    std::string expression;
    std::string expected;
};

TEST(XPathRewriteTest, RenamesFormsFunctions)
{
    const std::vector<RewriteCase> cases = {
        {"count(x)", "count(x)"},
        {"boolean(x)", "boolean(x)"},
        {"count-non-empty(x)", F("count_non_empty") + "(x)"},
        {"boolean-from-string(x)", F("boolean_from_string") + "(x)"},
        {"days-from-date(a) + seconds-from-dateTime(b)",
         F("days_from_date") + "(a) + " + F("seconds_from_dateTime") + "(b)"},
        {"now ( )", F("now") + " ( )"},
        {"property('v')", F("property") + "('v')"},
        {"seconds(d) * months(d)", F("seconds") + "(d) * " + F("months") + "(d)"},
        {"min(a) | max(b) | avg(c)",
         F("min_function") + "(a) | " + F("max_function") + "(b) | " + F("avg_function") + "(c)"},
        {"if(a, 'y', 'n')", F("if_function") + "(a, 'y', 'n')"},
        {"event('x')", M("GetEventInfo") + "('x')"},
        {"index('r')", M("GetIndex") + "('r')"},
        {"instance('i')/a", M("GetInstance") + "('i')/a"},
        {"p:now()", "p:now()"},
        {"p:document('x')", "p:document('x')"},
        {"now", "now"},
        {"a[if(b, 1, 2)]", "a[" + F("if_function") + "(b, 1, 2)]"},
        {std::string("1\0+2", 4), "1"},
        {"", ""},
    };
    for (const RewriteCase& c : cases) {
        SCOPED_TRACE(c.expression);
        RewriteOutcome outcome = Rewrite(c.expression);
        EXPECT_TRUE(outcome.succeeded);
        EXPECT_EQ(outcome.output, c.expected);
    }
}

TEST(XPathRewriteTest, MapsLastAndPositionToTheContextOutsidePredicates)
{
    // Outside any predicate, position() and last() are rewritten to the context's position and
    // size; inside brackets they keep the node-set meaning and stay unchanged.
    const std::vector<RewriteCase> cases = {
        {"position() = last()", C("ContextPosition") + "() = " + C("ContextSize") + "()"},
        {"a[position() = last()]", "a[position() = last()]"},
        {"a | position()", "a | " + C("ContextPosition") + "()"},
        {"concat('x', position())", "concat('x', " + C("ContextPosition") + "())"},
        {"count(a) = last()", "count(a) = " + C("ContextSize") + "()"},
        {"a/b/last()", "a/b/" + C("ContextSize") + "()"},
        {"a[b[last()]] + last()", "a[b[last()]] + " + C("ContextSize") + "()"},
        {"a[b]] | last()", "a[b]] | last()"},  // unbalanced: below the top level,
    };
    for (const RewriteCase& c : cases) {
        SCOPED_TRACE(c.expression);
        RewriteOutcome outcome = Rewrite(c.expression);
        EXPECT_TRUE(outcome.succeeded);
        EXPECT_EQ(outcome.output, c.expected);
    }
}

TEST(XPathRewriteTest, ReportsNowAndIndex)
{
    struct Case {
        std::string expression;
        bool usesNow;
        bool usesIndex;
    };
    // usesNow and usesIndex report only real calls to now() and index(); a bare name or a prefixed
    // call does not count.
    const std::vector<Case> cases = {
        {"a + 1", false, false},        {"now()", true, false},
        {"a[index('r')]", false, true}, {"seconds(now()) + index('r')", true, true},
        {"now", false, false},          {"p:now()", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        RewriteOutcome outcome = Rewrite(c.expression);
        EXPECT_TRUE(outcome.succeeded);
        EXPECT_EQ(outcome.usesNow, c.usesNow);
        EXPECT_EQ(outcome.usesIndex, c.usesIndex);
    }
}

TEST(XPathRewriteTest, ClearsFlagsOfAnEarlierExpression)
{
    bool usesNow = true;
    bool usesIndex = true;
    std::string output;
    // The flags start true, and a call on an expression without now() or index() must clear them
    // rather than leave earlier values.
    EXPECT_TRUE(CXPathCompiler::Rewrite(
        "1", [](std::string_view prefix) { return std::string(prefix); }, output, usesNow, usesIndex));
    EXPECT_FALSE(usesNow);
    EXPECT_FALSE(usesIndex);
}

TEST(XPathRewriteTest, MapsPrefixesOfNameTestsAndFunctionNames)
{
    struct Case {
        std::string expression;
        std::vector<std::string> prefixes;
    };
    // The callback is asked for each prefix on name tests, star tests and function names, in
    // source order; "xml" is never passed, and mapping each prefix to itself leaves the text
    // unchanged.
    const std::vector<Case> cases = {
        {"a:b", {"a"}},    {"ex:*", {"ex"}},  {"a:b/c:d[e:f] | @g:h", {"a", "c", "e", "g"}},
        {"p:f(x)", {"p"}}, {"@xml:lang", {}}, {"a/b", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        RewriteOutcome outcome = Rewrite(c.expression);
        EXPECT_TRUE(outcome.succeeded);
        EXPECT_EQ(outcome.prefixes, c.prefixes);
        EXPECT_EQ(outcome.output, c.expression);
    }
}

TEST(XPathRewriteTest, RejectsLexicalErrorsAndDocumentCalls)
{
    // Lexical errors and any document() call, even with a space before "(", make Rewrite return
    // false.
    const std::vector<std::string> expressions = {
        "'abc", "a:1", "a:", "a::b", "a b", "1 + #", "a!b", "$", "\xff", "document('x')", "a[document ('x')]",
    };
    for (const std::string& expression : expressions) {
        SCOPED_TRACE(expression);
        RewriteOutcome outcome = Rewrite(expression, "prefix(");
        EXPECT_FALSE(outcome.succeeded);
        // On failure the preset output is left exactly as it was.
        EXPECT_EQ(outcome.output, "prefix(");
    }
}

TEST(XPathRewriteTest, WritesTheMappedPrefixes)
{
    const std::vector<RewriteCase> cases = {
        {"xsl:a/xsl:*", "g1:a/g1:*"},
        {"xsl:f(@b:c) + b:d", "g1:f(@g2:c) + g2:d"},
        {"@xml:lang", "@xml:lang"},
    };
    for (const RewriteCase& c : cases) {
        SCOPED_TRACE(c.expression);
        std::vector<std::string> seen;
        auto mapPrefix = [&](std::string_view prefix) {
            // Numbers prefixes by order of first request, so a repeated prefix gets the same name.
            auto found = std::ranges::find(seen, prefix);
            if (found == seen.end()) found = seen.insert(seen.end(), std::string(prefix));
            return "g" + std::to_string(found - seen.begin() + 1);
        };
        std::string output;
        bool usesNow = false;
        bool usesIndex = false;
        EXPECT_TRUE(CXPathCompiler::Rewrite(c.expression, mapPrefix, output, usesNow, usesIndex));
        EXPECT_EQ(output, c.expected);
    }
}

TEST(XPathRewriteTest, RefusesWhatNoFormExpressionMayUseAndSaysWhere)
{
    struct Case {
        std::string expression;
        std::string message;
        std::size_t position;
    };
    const std::vector<Case> cases = {
        {"nowhere()", "Unknown function nowhere()", 0},
        {"1 + foo(1)", "Unknown function foo()", 4},
        {"generate-id(.)", "Unknown function generate-id()", 0},
        {"format-number(1, '0')", "Unknown function format-number()", 0},
        {"system-property('xsl:version')", "Unknown function system-property()", 0},
        {"function-available('f')", "Unknown function function-available()", 0},
        {"element-available('e')", "Unknown function element-available()", 0},
        {"key('k', 1)", "Unknown function key()", 0},
        {"a[unparsed-entity-uri('e')]", "Unknown function unparsed-entity-uri()", 2},
        {"last(1)", "The function last() takes no arguments", 0},
        {"a[position( 2 ) = 1]", "The function position() takes no arguments", 2},
        {"$x + 1", "Unknown variable $x (expressions have no variables)", 0},
        {"a/$v:x", "Unknown variable $v:x (expressions have no variables)", 2},
        {"a/undeclared:b", "Undeclared namespace prefix 'undeclared'", 2},
        {"undeclared:f()", "Undeclared namespace prefix 'undeclared'", 0},
        {"document('x')", "The function document() is not allowed: forms may not load documents", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        auto mapPrefix = [](std::string_view prefix) {
            // Returning an empty string marks a prefix as undeclared, which fails the rewrite.
            return prefix == "undeclared" ? "" : std::string(prefix);
        };
        std::string output;
        bool usesNow = false;
        bool usesIndex = false;
        CXPathCompiler::RewriteError error;
        EXPECT_FALSE(CXPathCompiler::Rewrite(c.expression, mapPrefix, output, usesNow, usesIndex, &error));
        EXPECT_EQ(error.message, c.message);
        EXPECT_EQ(error.position, c.position);
        // Output started empty and must still be empty, so nothing is written before the refusal.
        EXPECT_EQ(output, "");
    }
}

// Numbers that libxml2 would read with a rounding error are read by number().
TEST(XPathRewriteTest, WritesInexactNumbersAsNumberCalls)
{
    // Integers and 0.5 and .25 are written as they stand, while the other numbers here, and "1."
    // with its trailing point, become number() calls. A quoted string is left alone.
    const std::vector<RewriteCase> cases = {
        {"1 + 2", "1 + 2"},
        {"0.5 * .25", "0.5 * .25"},
        {"0.49999999999999994", "number('0.49999999999999994')"},
        {"2.675 + 1.", "number('2.675') + number('1.')"},
        {"1234567890123456", "number('1234567890123456')"},
        {"a[1.5]", "a[number('1.5')]"},
        {"'2.5'", "'2.5'"},
    };
    for (const RewriteCase& c : cases) {
        SCOPED_TRACE(c.expression);
        RewriteOutcome outcome = Rewrite(c.expression);
        EXPECT_TRUE(outcome.succeeded);
        EXPECT_EQ(outcome.output, c.expected);
    }
}

TEST(XPathRewriteTest, TellsThePageNamesOfTheEnginesFunctions)
{
    // PageNameOf maps an engine member back to the name used in expressions, and gives an empty
    // string for a name that is not one of the engine's.
    EXPECT_EQ(CXPathCompiler::PageNameOf("GetInstance"), "instance");
    EXPECT_EQ(CXPathCompiler::PageNameOf("if_function"), "if");
    EXPECT_EQ(CXPathCompiler::PageNameOf("ContextSize"), "last");
    EXPECT_EQ(CXPathCompiler::PageNameOf("count"), "");
}

TEST(XPathRewriteTest, AppendsToTheOutput)
{
    // Text already in the output is kept, and the rewrite is added after it.
    RewriteOutcome outcome = Rewrite("now()", "R(");
    EXPECT_TRUE(outcome.succeeded);
    EXPECT_EQ(outcome.output, "R(" + F("now") + "()");
}

// ---------------------------------------------------------------------------
// Parsing

struct ParseCase {
    std::string expression;
    std::string tree;
};

void ExpectTrees(const std::vector<ParseCase>& cases)
{
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.expression);
        // A new compiler per case, so no error or state carries over between cases.
        CXPathCompiler compiler;
        std::unique_ptr<XPathSpan> root = compiler.Parse(c.expression);
        // The message is read only when root is null, which is exactly when the parser has
        // recorded an error.
        ASSERT_TRUE(root) << compiler.lastError()->message;
        EXPECT_FALSE(compiler.lastError());
        EXPECT_EQ(Describe(*root, c.expression), c.tree);
    }
}

TEST(XPathParserTest, BuildsSpansOfPathsAndValues)
{
    // The root spans the trimmed expression, and each operand path is a child listed last-first.
    // Unary minus adds no span. Parse stops after the first complete expression, so "a b" yields
    // only "a " and no error.
    ExpectTrees({
        {"a", R"~(P"a"{P"a"})~"},
        {" a/b ", R"~(P"a/b "{P"a/b "})~"},
        {"1 + 2", R"~(P"1 + 2"{P"2" P"1 "})~"},
        {"-a", R"~(P"-a"{P"a"})~"},
        {"- - 1", R"~(P"- - 1"{P"1"})~"},
        {"a | b", R"~(P"a | b"{P"b" P"a "})~"},
        {"/", R"~(P"/"{P"/"})~"},
        {"//", R"~(P"//"{P"//"})~"},
        {"a/", R"~(P"a/"{P"a/"})~"},
        {"/a//b/@c", R"~(P"/a//b/@c"{P"/a//b/@c"})~"},
        {"../a", R"~(P"../a"{P"../a"})~"},
        {"ex:*/@ex:a", R"~(P"ex:*/@ex:a"{P"ex:*/@ex:a"})~"},
        {"child::a/attribute::b", R"~(P"child::a/attribute::b"{P"child::a/attribute::b"})~"},
        {"node()/text()", R"~(P"node()/text()"{P"node()/text()"})~"},
        {"processing-instruction()", R"~(P"processing-instruction()"{P"processing-instruction()"})~"},
        {"processing-instruction('x')",
         R"~(P"processing-instruction('x')"{P"processing-instruction('x')"})~"},
        {"$v/a", R"~(P"$v/a"{P"$v/a"})~"},
        {"a b", R"~(P"a "{P"a "})~"},
        {"a = b or c and d", R"~(P"a = b or c and d"{P"d" P"c " P"b " P"a "})~"},
    });
}

TEST(XPathParserTest, SplitsPathsAtPredicates)
{
    // A path span ends at its first '['. Its children are a continuation for the text after the
    // last predicate (empty when nothing follows), then each predicate's contents marked '*',
    // newest first. A step with predicates later in the path nests inside the continuation: "/c"
    // holds "/d" and predicate 2.
    ExpectTrees({
        {"a[b]/c", R"~(P"a[b]/c"{P"a"{C"/c" P"b"*}})~"},
        {"a[1][2]", R"~(P"a[1][2]"{P"a"{C"" P"2"* P"1"*}})~"},
        {"a[b[c]]", R"~(P"a[b[c]]"{P"a"{C"" P"b"*{C""* P"c"*}}})~"},
        {"child::a[@b]", R"~(P"child::a[@b]"{P"child::a"{C"" P"@b"*}})~"},
        {"a[position() = last()]", R"~(P"a[position() = last()]"{P"a"{C"" P"last()"* P"position() "*}})~"},
        {"a/b[1]/c[2]/d", R"~(P"a/b[1]/c[2]/d"{P"a/b"{C"/c"{C"/d" P"2"*} P"1"*}})~"},
    });
}

TEST(XPathParserTest, PutsSpansInsideCallsBesideTheCall)
{
    // Argument and parenthesis contents are siblings of the call or filter span and are listed
    // before it, because they are adopted after it; predicates after a filter still become its
    // children.
    ExpectTrees({
        {"count(a/b)", R"~(P"count(a/b)"{P"a/b" P"count(a/b)"})~"},
        {"f()", R"~(P"f()"{P"f()"})~"},
        {"f(a, 'x')", R"~(P"f(a, 'x')"{P"'x'" P"a" P"f(a, 'x')"})~"},
        {"(a)", R"~(P"(a)"{P"a" P"(a)"})~"},
        {"(a)[1]", R"~(P"(a)[1]"{P"a" P"(a)"{C"" P"1"*}})~"},
        {"(a|b)[1]/c", R"~(P"(a|b)[1]/c"{P"b" P"a" P"(a|b)"{C"/c" P"1"*}})~"},
        {"f(a)/b", R"~(P"f(a)/b"{P"a" P"f(a)/b"})~"},
        {"a[f(b)]", R"~(P"a[f(b)]"{P"a"{C"" P"b"* P"f(b)"*}})~"},
    });
}

// The text the engine parses: a rewritten expression inside the result call.
TEST(XPathParserTest, ShapesAWrappedExpression)
{
    const std::string result = C("Result");
    const std::string expression = result + "(number(a[b > 1]/c))";
    CXPathCompiler compiler;
    std::unique_ptr<XPathSpan> root = compiler.Parse(expression);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->start, 0);
    EXPECT_EQ(root->end, static_cast<std::ptrdiff_t>(expression.size()));
    // Expected order: the inner path with its predicate, then the number() call, then the span for
    // the whole wrapped text.
    const std::string expected = "P\"" + expression + "\"{" +
                                 R"~(P"a"{C"/c" P"1"* P"b "*} P"number(a[b > 1]/c)" )~" + "P\"" + expression +
                                 "\"}";
    EXPECT_EQ(Describe(*root, expression), expected);
}

TEST(XPathParserTest, LinksSpansToParentsAndPositions)
{
    const std::string expression = "a[b]/c";
    CXPathCompiler compiler;
    std::unique_ptr<XPathSpan> root = compiler.Parse(expression);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->parent, nullptr);
    const XPathSpan* path = root->firstChild.get();
    ASSERT_TRUE(path);
    EXPECT_EQ(path->nextSibling, nullptr);
    EXPECT_EQ(path->parent, root.get());
    EXPECT_EQ(path->end, 1);  // ends at the '['
    const XPathSpan* continuation = path->firstChild.get();
    ASSERT_TRUE(continuation);
    EXPECT_EQ(continuation->kind, XPathSpan::Kind::Continuation);
    // The continuation is reached only through the path's child list and has no parent link.
    EXPECT_EQ(continuation->parent, nullptr);
    EXPECT_EQ(continuation->start, 4);  // at the '/'
    EXPECT_EQ(continuation->end, 6);
    EXPECT_FALSE(continuation->inPredicate);
    const XPathSpan* predicate = continuation->nextSibling.get();
    ASSERT_TRUE(predicate);
    EXPECT_EQ(predicate->parent, path);
    EXPECT_EQ(predicate->start, 2);
    EXPECT_EQ(predicate->end, 3);
    EXPECT_TRUE(predicate->inPredicate);
    // A freshly parsed span is unmarked.
    EXPECT_FALSE(predicate->marked);
    EXPECT_EQ(predicate->nextSibling, nullptr);
}

struct SyntaxErrorCase {
    std::string expression;
    std::string message;
    std::size_t position;
    std::size_t length;
};

TEST(XPathParserTest, ReportsSyntaxErrors)
{
    const std::string afterSlash =
        "After / in a filter expression it is required to have a reletive path expression";
    // Positions and lengths are in bytes; length 0 means the error is at the end of input, e.g. "
    // " reports position 3.
    const std::vector<SyntaxErrorCase> cases = {
        {"", "Unexpected union token", 0, 0},
        {"   ", "Unexpected union token", 3, 0},
        {")", "Unexpected union token", 0, 1},
        {"#", "Unexpected union token", 0, 1},
        {"1 +", "Unexpected union token", 3, 0},
        {"a or", "Unexpected union token", 4, 0},
        {"a[", "Unexpected union token", 2, 0},
        {"a[b", "Expected ]", 3, 0},
        {"a[b c]", "Expected ]", 4, 1},
        {"(a", "Expected )", 2, 0},
        {"f(a b)", "Expected )", 4, 1},
        {"f(", "Expected ) got EOF", 2, 0},
        {"f(a,", "Expected ) got EOF", 4, 0},
        {"@1", "Expected a NodeTest expression", 1, 1},
        {"a/@", "Expected a NodeTest expression", 3, 0},
        {"child::1", "Expected a NodeTest expression", 7, 1},
        {"f()/1", afterSlash, 4, 1},
        {"(a)/", afterSlash, 4, 0},
        {"$v//", afterSlash, 4, 0},
    };
    for (const SyntaxErrorCase& c : cases) {
        SCOPED_TRACE(c.expression);
        CXPathCompiler compiler;
        EXPECT_FALSE(compiler.Parse(c.expression));
        ASSERT_TRUE(compiler.lastError());
        EXPECT_EQ(compiler.lastError()->message, c.message);
        // The error is also an exception whose what() is the same message.
        EXPECT_STREQ(compiler.lastError()->what(), c.message.c_str());
        EXPECT_EQ(compiler.lastError()->expression, c.expression);
        EXPECT_EQ(compiler.lastError()->position, c.position);
        EXPECT_EQ(compiler.lastError()->length, c.length);
    }
}

TEST(XPathParserTest, ForgetsTheErrorOnTheNextParse)
{
    CXPathCompiler compiler;
    // Each Parse clears the previous error, so lastError reflects only the most recent call.
    EXPECT_FALSE(compiler.Parse("(a"));
    EXPECT_TRUE(compiler.lastError());
    EXPECT_TRUE(compiler.Parse("a"));
    EXPECT_FALSE(compiler.lastError());
}

// ---------------------------------------------------------------------------
// Depth and size limits

struct NestingCase {
    std::string name;
    std::string open;
    std::string innermost;
    std::string close;
};

// Each nesting wraps "1" in depth copies of open and close.
const std::vector<NestingCase> kNestings = {
    {"parentheses", "(", "1", ")"},
    {"predicates", "a[", "1", "]"},
    {"arguments", "not(", "1", ")"},
    {"mixed", "not((a[", "1", "]))"},
};

std::string Nest(const NestingCase& nesting, std::size_t depth)
{
    return Repeat(nesting.open, depth) + nesting.innermost + Repeat(nesting.close, depth);
}

TEST(XPathParserLimitsTest, AcceptsNestingUpToTheLimit)
{
    for (const NestingCase& nesting : kNestings) {
        SCOPED_TRACE(nesting.name);
        // "mixed" nests three levels per repetition.
        const std::size_t levelsPerRepetition = nesting.name == "mixed" ? 3 : 1;
        // For "mixed", one repetition opens "not(", "(" and "a[", three levels, so the depth
        // counts repetitions, not levels.
        const std::size_t depth = CXPathCompiler::kMaxNesting / levelsPerRepetition;
        CXPathCompiler compiler;
        EXPECT_TRUE(compiler.Parse(Nest(nesting, depth)));
        // One repetition past the depth must be refused with the nesting message, not a stack
        // overflow.
        EXPECT_FALSE(compiler.Parse(Nest(nesting, depth + 1)));
        ASSERT_TRUE(compiler.lastError());
        EXPECT_EQ(compiler.lastError()->message, "Expression nested too deeply");
    }
}

TEST(XPathParserLimitsTest, RejectsHugeNestingWithoutCrashing)
{
    // The first two expressions are unbalanced and very deep; the parser must refuse them on depth
    // without recursing 100000 times.
    const std::vector<std::string> expressions = {
        Repeat("(", 100000),
        Repeat("a[", 100000),
        Repeat("not(", 100000) + "1" + Repeat(")", 100000),
    };
    for (const std::string& expression : expressions) {
        CXPathCompiler compiler;
        EXPECT_FALSE(compiler.Parse(expression));
        ASSERT_TRUE(compiler.lastError());
        EXPECT_EQ(compiler.lastError()->message, "Expression nested too deeply");
        std::string output;
        bool usesNow = false;
        bool usesIndex = false;
        // Rewrite succeeds and copies each expression unchanged, so the nesting limit is enforced
        // by Parse alone.
        EXPECT_TRUE(CXPathCompiler::Rewrite(
            expression, [](std::string_view prefix) { return std::string(prefix); }, output, usesNow,
            usesIndex));
        EXPECT_EQ(output, expression);
    }
}

TEST(XPathParserLimitsTest, ParsesLongFlatExpressions)
{
    struct Case {
        std::string expression;
        std::size_t rootChildren;
    };
    const std::size_t count = 100000;
    // Unions and sums of 100001 operands become 100001 sibling spans rather than a deep chain; a
    // chain of unary minus yields one span, and a long path is one span.
    const std::vector<Case> cases = {
        {Repeat("a|", count) + "a", count + 1},
        {Repeat("1+", count) + "1", count + 1},
        {Repeat("-", count) + "1", 1},
        {Repeat("a/", count) + "a", 1},
    };
    for (const Case& c : cases) {
        CXPathCompiler compiler;
        std::unique_ptr<XPathSpan> root = compiler.Parse(c.expression);
        ASSERT_TRUE(root);
        std::size_t children = 0;
        for (const XPathSpan* child = root->firstChild.get(); child; child = child->nextSibling.get())
            ++children;
        EXPECT_EQ(children, c.rootChildren);
    }
}

TEST(XPathSpanTest, FreesDeepTreesWithoutRecursion)
{
    auto root = std::make_unique<XPathSpan>();
    XPathSpan* deepest = root.get();
    const std::size_t depth = 1000000;
    for (std::size_t i = 0; i < depth; ++i) {
        // adoptChild puts the second child in front, so the first-adopted child, the one with a
        // parent link, becomes firstChild->nextSibling and is the next level.
        deepest->adoptChild(std::make_unique<XPathSpan>());
        deepest->firstChild->parent = deepest;
        deepest->adoptChild(std::make_unique<XPathSpan>());  // a sibling at each level too
        deepest = deepest->firstChild->nextSibling.get();
    }
    std::size_t levels = 0;
    // Walking parent links back from the deepest span counts exactly one step per level.
    for (const XPathSpan* span = deepest; span->parent; span = span->parent) ++levels;
    EXPECT_EQ(levels, depth);
    // Destroying a chain a million levels deep must not recurse, or the stack would run out here.
    root.reset();
    EXPECT_FALSE(root);
}

TEST(XPathSpanTest, AdoptsChildrenInFront)
{
    XPathSpan parent;
    for (std::ptrdiff_t start : {1, 2, 3}) {
        auto child = std::make_unique<XPathSpan>();
        child->start = start;
        parent.adoptChild(std::move(child));
    }
    std::vector<std::ptrdiff_t> starts;
    for (const XPathSpan* child = parent.firstChild.get(); child; child = child->nextSibling.get()) {
        starts.push_back(child->start);
        // A span built with default values ends at kOpenEnd until the parser sets its end.
        EXPECT_EQ(child->end, XPathSpan::kOpenEnd);
    }
    EXPECT_EQ(starts, (std::vector<std::ptrdiff_t>{3, 2, 1}));
}

}  // namespace
