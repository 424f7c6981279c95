#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/expr/XPathCompilerException.h"
#include "engine/expr/XPathSpan.h"
#include "engine/expr/XPathTokenKind.h"
#include "engine/expr/XPathTokenizer.h"

// The engine's front end for XPath 1.0 expressions (UTF-8 text):
// - Rewrite maps the forms functions onto the engine's own implementations,
//   token by token, and reports the prefixes the expression's name tests use;
// - Parse checks the syntax and returns the tree of spans that evaluate to
//   node sets or values of their own, for the instrumentation that follows
//   dependencies.
class CXPathCompiler {
public:
    // Deepest nesting of parentheses, predicates and function arguments that
    // Parse accepts; deeper expressions are syntax errors rather than a risk
    // to the stack.
    static constexpr int kMaxNesting = 256;

    // Gives the prefix to write in place of a prefix of the expression, or ""
    // when the prefix is not declared.
    using PrefixMapper = std::function<std::string(std::string_view prefix)>;

    // Why Rewrite refused an expression: what is wrong, in the page's terms,
    // and the byte offset of the token at fault.
    struct RewriteError {
        std::string message;
        std::size_t position = 0;
    };

    // Appends `expression` to `output` with the forms functions renamed to the
    // engine's (last() and position() only outside predicates, where they
    // mean the evaluation context's size and position) and every namespace
    // prefix (of name tests and of function names; "xml" excepted) replaced
    // by what `mapPrefix` gives for it. A number that the stylesheet engine
    // would not read exactly (one with a fraction and an integer part, or
    // with more digits than a double holds exactly) is written as a call of
    // number() on its text, which reads it exactly. Sets `usesNow` and `usesIndex` when
    // now() or index() is called. Returns false, leaving `output` as it was
    // and saying why in `error` when given, for a lexical error, a variable
    // reference (expressions have no variables), an undeclared prefix, a
    // call of a function that is neither XPath's nor the forms' (document()
    // and the XSLT-only functions among them) or last() or position() called
    // with arguments.
    static bool Rewrite(std::string_view expression, const PrefixMapper& mapPrefix, std::string& output,
                        bool& usesNow, bool& usesIndex, RewriteError* error = nullptr);

    // Whether an unprefixed call of `name` is one the engine evaluates: a
    // function of XPath 1.0 or of the forms (document() is not).
    static bool IsKnownFunction(std::string_view name);

    // The page's name of a function the engine implements under another
    // name ("instance" for the engine's "GetInstance"); "" for other names.
    static std::string_view PageNameOf(std::string_view engineName);

    // The root span covering the whole expression, or null for a syntax error
    // (then lastError() tells which and where). Tokens left over after a
    // complete expression are ignored.
    std::unique_ptr<XPathSpan> Parse(std::string_view expression);

    // The syntax error of the last Parse, if it failed.
    const std::optional<XPathCompilerException>& lastError() const { return lastError_; }

private:
    void parseOrExpr();
    void parseAndExpr();
    void parseEqualityExpr();
    void parseRelationalExpr();
    void parseAdditiveExpr();
    void parseMultiplicativeExpr();
    void parseBinaryChain(std::span<const XPathTokenKind> operators, void (CXPathCompiler::*parseOperand)());
    void parseUnaryExpr();
    void parseUnionExpr();
    void parsePathExpr();
    void parseLocationPath();
    void parseAbsoluteLocationPath();
    void parseRelativeLocationPath();
    void parseStep();
    void parseNodeTest();
    void parsePredicates();
    void parseFilterPath();
    void parsePrimaryExpr();
    void parseFunctionCall();
    void parseArguments();
    void parseEnclosedOrExpr();
    void parseNestedOrExpr();

    void advance();
    void expect(XPathTokenKind kind, const char* message);
    [[noreturn]] void fail(const char* message) const;

    XPathSpan* currentSpan() const { return spanStack_.back(); }
    void openSpan();
    void closeSpan();
    void continueAfterPredicates(XPathSpan* split);

    XPathTokenizer tokenizer_;
    XPathTokenKind lookahead_ = XPathTokenKind::None;  // never white space
    std::unique_ptr<XPathSpan> root_;
    std::vector<XPathSpan*> spanStack_;  // open spans; the bottom entry holds none
    int predicateDepth_ = 0;
    int nestingDepth_ = 0;
    std::optional<XPathCompilerException> lastError_;
};
