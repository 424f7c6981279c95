#include "engine/expr/CXPathCompiler.h"

#include <algorithm>

#include "engine/expr/EngineNamespaces.h"

namespace {

using enum XPathTokenKind;
using engine_namespaces::kContextPrefix;
using engine_namespaces::kFunctionsPrefix;
using engine_namespaces::kModelPrefix;

// A forms function and the engine function that implements it.
struct FunctionRewrite {
    std::string_view name;
    std::string_view prefix;
    std::string_view localName;
};

constexpr FunctionRewrite kFunctionRewrites[] = {
    {"now", kFunctionsPrefix, "now"},
    {"property", kFunctionsPrefix, "property"},
    {"seconds", kFunctionsPrefix, "seconds"},
    {"months", kFunctionsPrefix, "months"},
    {"event", kModelPrefix, "GetEventInfo"},
    {"index", kModelPrefix, "GetIndex"},
    {"instance", kModelPrefix, "GetInstance"},
    {"min", kFunctionsPrefix, "min_function"},
    {"max", kFunctionsPrefix, "max_function"},
    {"avg", kFunctionsPrefix, "avg_function"},
    {"if", kFunctionsPrefix, "if_function"},
    {"count-non-empty", kFunctionsPrefix, "count_non_empty"},
    {"days-from-date", kFunctionsPrefix, "days_from_date"},
    {"seconds-from-dateTime", kFunctionsPrefix, "seconds_from_dateTime"},
    {"boolean-from-string", kFunctionsPrefix, "boolean_from_string"},
};

// Outside predicates these read the evaluation context the engine supplies;
// inside a predicate they keep their XPath meaning.
constexpr FunctionRewrite kContextFunctionRewrites[] = {
    {"last", kContextPrefix, "ContextSize"},
    {"position", kContextPrefix, "ContextPosition"},
};

// Pages must not load documents of their own.
constexpr std::string_view kForbiddenFunction = "document";

const FunctionRewrite* FindRewrite(std::span<const FunctionRewrite> rewrites, std::string_view name)
{
    auto found = std::ranges::find(rewrites, name, &FunctionRewrite::name);
    return found == rewrites.end() ? nullptr : &*found;
}

void AppendFunctionName(std::string_view name, bool outsidePredicates, std::string& output)
{
    const FunctionRewrite* rewrite = FindRewrite(kFunctionRewrites, name);
    if (!rewrite && outsidePredicates) rewrite = FindRewrite(kContextFunctionRewrites, name);
    if (!rewrite) {
        output += name;
        return;
    }
    output += rewrite->prefix;
    output += ':';
    output += rewrite->localName;
}

constexpr XPathTokenKind kOrOperators[] = {Or};
constexpr XPathTokenKind kAndOperators[] = {And};
constexpr XPathTokenKind kEqualityOperators[] = {Equal, NotEqual};
constexpr XPathTokenKind kRelationalOperators[] = {LessOrEqual, Less, GreaterOrEqual, Greater};
constexpr XPathTokenKind kAdditiveOperators[] = {Plus, Minus};
constexpr XPathTokenKind kMultiplicativeOperators[] = {Multiply, Mod, Div};

bool IsAxisName(XPathTokenKind kind)
{
    return kind >= AxisAncestor && kind <= AxisSelf;
}

bool IsNodeTypeName(XPathTokenKind kind)
{
    return kind >= NodeTypeNode && kind <= NodeTypeComment;
}

bool IsNameTest(XPathTokenKind kind)
{
    return kind == Name || kind == QualifiedName || kind == Star || kind == PrefixedStar;
}

bool IsSlash(XPathTokenKind kind)
{
    return kind == Slash || kind == DoubleSlash;
}

bool StartsStep(XPathTokenKind kind)
{
    return kind == At || kind == Dot || kind == DotDot || IsNodeTypeName(kind) || IsNameTest(kind) ||
           IsAxisName(kind);
}

bool StartsUnionOperand(XPathTokenKind kind)
{
    return StartsStep(kind) || IsSlash(kind) || kind == LeftParen || kind == Number || kind == Literal ||
           kind == FunctionName || kind == Variable;
}

}  // namespace

bool CXPathCompiler::Rewrite(std::string_view expression, const PrefixDeclarer& declarePrefix,
                             std::string& output, bool& usesNow, bool& usesIndex)
{
    usesNow = false;
    usesIndex = false;
    const std::size_t originalSize = output.size();
    XPathTokenizer tokenizer;
    tokenizer.reset(expression);
    int bracketDepth = 0;
    for (XPathTokenKind kind = tokenizer.next(); kind != End; kind = tokenizer.next()) {
        const std::string_view text = tokenizer.tokenText();
        if (kind == Error || (kind == FunctionName && text == kForbiddenFunction)) {
            output.resize(originalSize);
            return false;
        }
        if (kind == LeftBracket) ++bracketDepth;
        if (kind == RightBracket) --bracketDepth;
        if (kind == QualifiedName || kind == PrefixedStar) declarePrefix(text.substr(0, text.find(':')));
        if (kind != FunctionName) {
            output += text;
            continue;
        }
        usesNow = usesNow || text == "now";
        usesIndex = usesIndex || text == "index";
        AppendFunctionName(text, bracketDepth == 0, output);
    }
    return true;
}

std::unique_ptr<XPathSpan> CXPathCompiler::Parse(std::string_view expression)
{
    tokenizer_.reset(expression);
    spanStack_.assign(1, nullptr);
    predicateDepth_ = 0;
    nestingDepth_ = 0;
    lastError_.reset();
    try {
        advance();
        openSpan();
        parseOrExpr();
        closeSpan();
    } catch (const XPathCompilerException& error) {
        lastError_ = error;
        root_.reset();
    }
    spanStack_.clear();
    return std::move(root_);
}

void CXPathCompiler::parseOrExpr()
{
    parseBinaryChain(kOrOperators, &CXPathCompiler::parseAndExpr);
}

void CXPathCompiler::parseAndExpr()
{
    parseBinaryChain(kAndOperators, &CXPathCompiler::parseEqualityExpr);
}

void CXPathCompiler::parseEqualityExpr()
{
    parseBinaryChain(kEqualityOperators, &CXPathCompiler::parseRelationalExpr);
}

void CXPathCompiler::parseRelationalExpr()
{
    parseBinaryChain(kRelationalOperators, &CXPathCompiler::parseAdditiveExpr);
}

void CXPathCompiler::parseAdditiveExpr()
{
    parseBinaryChain(kAdditiveOperators, &CXPathCompiler::parseMultiplicativeExpr);
}

void CXPathCompiler::parseMultiplicativeExpr()
{
    parseBinaryChain(kMultiplicativeOperators, &CXPathCompiler::parseUnaryExpr);
}

// operand (operator operand)*
void CXPathCompiler::parseBinaryChain(std::span<const XPathTokenKind> operators,
                                      void (CXPathCompiler::*parseOperand)())
{
    (this->*parseOperand)();
    while (std::ranges::find(operators, lookahead_) != operators.end()) {
        advance();
        (this->*parseOperand)();
    }
}

void CXPathCompiler::parseUnaryExpr()
{
    while (lookahead_ == Minus) advance();
    parseUnionExpr();
}

void CXPathCompiler::parseUnionExpr()
{
    while (true) {
        if (!StartsUnionOperand(lookahead_)) fail("Unexpected union token");
        parsePathExpr();
        if (lookahead_ != Pipe) return;
        advance();
    }
}

void CXPathCompiler::parsePathExpr()
{
    if (StartsStep(lookahead_) || IsSlash(lookahead_)) {
        parseLocationPath();
        return;
    }
    parseFilterPath();
}

void CXPathCompiler::parseLocationPath()
{
    openSpan();
    if (IsSlash(lookahead_)) {
        parseAbsoluteLocationPath();
    } else {
        parseRelativeLocationPath();
    }
    closeSpan();
}

// A lone '/' or '//' is a complete path.
void CXPathCompiler::parseAbsoluteLocationPath()
{
    advance();
    if (StartsStep(lookahead_)) parseRelativeLocationPath();
}

// A trailing '/' or '//' ends the path without an error.
void CXPathCompiler::parseRelativeLocationPath()
{
    while (true) {
        parseStep();
        if (!IsSlash(lookahead_)) return;
        advance();
        if (!StartsStep(lookahead_)) return;
    }
}

void CXPathCompiler::parseStep()
{
    if (lookahead_ == Dot || lookahead_ == DotDot) {
        advance();
        return;
    }
    if (lookahead_ == At) advance();
    if (IsAxisName(lookahead_)) {
        advance();
        advance();  // the '::' that the tokenizer saw after the axis name
    }
    parseNodeTest();
    if (lookahead_ == LeftBracket) parsePredicates();
}

void CXPathCompiler::parseNodeTest()
{
    if (IsNameTest(lookahead_)) {
        advance();
        return;
    }
    if (!IsNodeTypeName(lookahead_)) fail("Expected a NodeTest expression");
    const bool mayHaveLiteral = lookahead_ == NodeTypeProcessingInstruction;
    advance();
    advance();  // the '(' that the tokenizer saw after the node type name
    if (mayHaveLiteral && lookahead_ == Literal) advance();
    advance();  // the closing parenthesis, taken as it comes
}

// The span being parsed ends at the first '['; the predicates' spans become
// its children, and what follows them goes on in a continuation span.
void CXPathCompiler::parsePredicates()
{
    XPathSpan* split = currentSpan();
    split->end = static_cast<std::ptrdiff_t>(tokenizer_.tokenStart());
    ++predicateDepth_;
    while (lookahead_ == LeftBracket) {
        advance();
        parseNestedOrExpr();
        expect(RightBracket, "Expected ]");
    }
    --predicateDepth_;
    continueAfterPredicates(split);
}

void CXPathCompiler::continueAfterPredicates(XPathSpan* split)
{
    auto continuation = std::make_unique<XPathSpan>();
    continuation->kind = XPathSpan::Kind::Continuation;
    continuation->start = static_cast<std::ptrdiff_t>(tokenizer_.tokenStart());
    continuation->inPredicate = predicateDepth_ > 0;
    spanStack_.back() = continuation.get();
    split->adoptChild(std::move(continuation));
}

void CXPathCompiler::parseFilterPath()
{
    openSpan();
    parsePrimaryExpr();
    if (lookahead_ == LeftBracket) parsePredicates();
    if (IsSlash(lookahead_)) {
        advance();
        if (!StartsStep(lookahead_)) {
            fail("After / in a filter expression it is required to have a reletive path expression");
        }
        parseRelativeLocationPath();
    }
    closeSpan();
}

// A parenthesized expression, a function call, or (as the union check made
// sure) a number, a literal or a variable reference.
void CXPathCompiler::parsePrimaryExpr()
{
    if (lookahead_ == LeftParen) {
        advance();
        parseEnclosedOrExpr();
        expect(RightParen, "Expected )");
        return;
    }
    if (lookahead_ == FunctionName) {
        parseFunctionCall();
        return;
    }
    advance();
}

void CXPathCompiler::parseFunctionCall()
{
    advance();
    advance();  // the '(' that the tokenizer saw after the function name
    if (lookahead_ != RightParen) parseArguments();
    expect(RightParen, "Expected )");
}

void CXPathCompiler::parseArguments()
{
    while (true) {
        if (lookahead_ == End) fail("Expected ) got EOF");
        parseEnclosedOrExpr();
        if (lookahead_ != Comma) return;
        advance();
    }
}

// The spans inside parentheses or arguments belong to the span around the
// filter expression, not to the filter expression itself.
void CXPathCompiler::parseEnclosedOrExpr()
{
    XPathSpan* filter = currentSpan();
    spanStack_.pop_back();
    parseNestedOrExpr();
    spanStack_.push_back(filter);
}

void CXPathCompiler::parseNestedOrExpr()
{
    if (nestingDepth_ == kMaxNesting) fail("Expression nested too deeply");
    ++nestingDepth_;
    parseOrExpr();
    --nestingDepth_;
}

// Takes the lookahead token and reads the next one, skipping white space.
void CXPathCompiler::advance()
{
    lookahead_ = tokenizer_.next();
    if (lookahead_ == Whitespace) lookahead_ = tokenizer_.next();
}

void CXPathCompiler::expect(XPathTokenKind kind, const char* message)
{
    if (lookahead_ != kind) fail(message);
    advance();
}

void CXPathCompiler::fail(const char* message) const
{
    throw XPathCompilerException(message, std::string(tokenizer_.text()), tokenizer_.tokenStart(),
                                 tokenizer_.tokenLength());
}

// A new span starts at the lookahead token, as the last child so far of the
// current span (children are linked in front, so the list reads backwards).
void CXPathCompiler::openSpan()
{
    auto span = std::make_unique<XPathSpan>();
    span->parent = currentSpan();
    span->start = static_cast<std::ptrdiff_t>(tokenizer_.tokenStart());
    span->inPredicate = predicateDepth_ > 0;
    XPathSpan* opened = span.get();
    if (currentSpan()) {
        currentSpan()->adoptChild(std::move(span));
    } else {
        root_ = std::move(span);
    }
    spanStack_.push_back(opened);
}

// The current span ends where the lookahead token starts, unless predicates
// already ended it.
void CXPathCompiler::closeSpan()
{
    XPathSpan* span = currentSpan();
    if (span->end == XPathSpan::kOpenEnd) span->end = static_cast<std::ptrdiff_t>(tokenizer_.tokenStart());
    spanStack_.pop_back();
}
