/*
 * Checks and rewrites the engine's XPath 1.0 expressions. The static Rewrite walks the tokenizer's
 * tokens and copies each one's text to the output. On the way it maps namespace prefixes through
 * the caller's mapper, renames forms functions by way of the rewrite tables and wraps numbers that
 * would be read inexactly in number(). Parse is a recursive descent over one lookahead token that
 * builds a tree of XPathSpan objects. spanStack_ holds the open spans: location and filter paths
 * open and close spans, and predicates split a span into children plus a continuation. Syntax
 * errors are thrown by fail and caught in Parse, which keeps them in lastError_ and resets every
 * member first, so one compiler can parse expression after expression.
 */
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
    // The function's name as a page writes it, matched against the text of an unprefixed
    // function-name token.
    std::string_view name;
    // One of the engine_namespaces prefixes, written before the ':' in place of the page's name.
    std::string_view prefix;
    // The engine's name for the function, also searched in reverse by PageNameOf.
    std::string_view localName;
};

// Both names are distinct in every entry, so lookups in either direction find at most one match;
// for example "avg" is written as the functions prefix, ':' and "avg_function".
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

// The functions of XPath 1.0 itself, and current(), that expressions call
// unprefixed besides the forms functions. The functions XSLT adds are left
// out: an expression is XPath, whatever evaluates it.
constexpr std::string_view kCoreFunctions[] = {"last",
                                               "position",
                                               "count",
                                               "id",
                                               "local-name",
                                               "namespace-uri",
                                               "name",
                                               "string",
                                               "concat",
                                               "starts-with",
                                               "contains",
                                               "substring-before",
                                               "substring-after",
                                               "substring",
                                               "string-length",
                                               "normalize-space",
                                               "translate",
                                               "boolean",
                                               "not",
                                               "true",
                                               "false",
                                               "lang",
                                               "number",
                                               "sum",
                                               "floor",
                                               "ceiling",
                                               "round",
                                               "current"};

// Pages must not load documents of their own.
constexpr std::string_view kForbiddenFunction = "document";

// Linear search; the pointer returned points into a static table, so it never dangles, and it is
// null when no entry has that name.
const FunctionRewrite* FindRewrite(std::span<const FunctionRewrite> rewrites, std::string_view name)
{
    auto found = std::ranges::find(rewrites, name, &FunctionRewrite::name);
    return found == rewrites.end() ? nullptr : &*found;
}

// Forms functions are looked up first and context functions only outside predicates, so "position"
// at bracket depth 0 becomes the context prefix with ContextPosition, while inside [ ] it is
// copied unchanged.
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

// Operator sets for each binary precedence level, from the loosest (or) to the tightest
// (multiplicative), each handed to parseBinaryChain.
constexpr XPathTokenKind kOrOperators[] = {Or};
constexpr XPathTokenKind kAndOperators[] = {And};
constexpr XPathTokenKind kEqualityOperators[] = {Equal, NotEqual};
constexpr XPathTokenKind kRelationalOperators[] = {LessOrEqual, Less, GreaterOrEqual, Greater};
constexpr XPathTokenKind kAdditiveOperators[] = {Plus, Minus};
constexpr XPathTokenKind kMultiplicativeOperators[] = {Multiply, Mod, Div};

// These range checks depend on the axis kinds, and the node type kinds below, lying contiguously
// in XPathTokenKind; reordering that enum would change which tokens count.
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

// Tokens that can begin a location step: '.', '..', '@', an axis name, a node type test or a name
// test.
bool StartsStep(XPathTokenKind kind)
{
    return kind == At || kind == Dot || kind == DotDot || IsNodeTypeName(kind) || IsNameTest(kind) ||
           IsAxisName(kind);
}

// The first tokens of a path operand (a step or a leading slash) or of a primary expression;
// anything else where an operand must stand, such as ')' or an operator, is a syntax error.
bool StartsUnionOperand(XPathTokenKind kind)
{
    return StartsStep(kind) || IsSlash(kind) || kind == LeftParen || kind == Number || kind == Literal ||
           kind == FunctionName || kind == Variable;
}

}  // namespace

namespace {

// Linear search over the core list; last and position are found here even though they also have
// context rewrites.
bool IsCoreFunction(std::string_view name)
{
    return std::ranges::find(kCoreFunctions, name) != std::end(kCoreFunctions);
}

bool IsFormsFunction(std::string_view name)
{
    return FindRewrite(kFunctionRewrites, name) != nullptr;
}

// Whether the call whose name ends at `nameEnd` has an empty argument list.
bool HasNoArguments(std::string_view expression, std::size_t nameEnd)
{
    // Returns the first index at or after `at` that is not XPath white space, which may be the
    // string's size.
    auto skipSpace = [&](std::size_t at) {
        while (at < expression.size() &&
               std::string_view(" \t\r\n").find(expression[at]) != std::string_view::npos)
            ++at;
        return at;
    };
    std::size_t at = skipSpace(nameEnd);
    // For "last ( )" with nameEnd 4: the space is skipped, '(' is found at 5 and ')' at 7, so the
    // list is empty; "last(1)" finds '1' and gives false.
    if (at >= expression.size() || expression[at] != '(') return false;
    at = skipSpace(at + 1);
    return at < expression.size() && expression[at] == ')';
}

// libxml2 reads a number of an expression digit by digit; that is exact for
// an integer of up to 15 digits, and for a fraction below 1 of up to 15
// digits (one rounding, in the division by a power of ten), not otherwise.
bool IsReadExactly(std::string_view number)
{
    // "0.125": the integer part "0" has only zeros and 3 fraction digits, so it is exact; "1.5"
    // has a nonzero integer part and is not; ".5" has an empty integer part and is exact; an
    // integer of 16 digits is not.
    constexpr std::size_t kExactDigits = 15;
    std::size_t point = number.find('.');
    if (point == std::string_view::npos) return number.size() <= kExactDigits;
    std::string_view integerPart = number.substr(0, point);
    if (integerPart.find_first_not_of('0') != std::string_view::npos) return false;
    return number.size() - point - 1 <= kExactDigits;
}

// What is wrong with an unprefixed function call, or "" when nothing is.
std::string ProblemWithCall(std::string_view expression, std::string_view name, std::size_t nameEnd)
{
    // document is not in either table, so it is checked before IsKnownFunction to get its own
    // message instead of "Unknown function".
    if (name == kForbiddenFunction)
        return "The function document() is not allowed: forms may not load documents";
    if (!CXPathCompiler::IsKnownFunction(name)) return "Unknown function " + std::string(name) + "()";
    if ((name == "last" || name == "position") && !HasNoArguments(expression, nameEnd))
        return "The function " + std::string(name) + "() takes no arguments";
    return {};
}

}  // namespace

// IsFormsFunction searches only the main rewrite table; last and position pass here as core
// functions.
bool CXPathCompiler::IsKnownFunction(std::string_view name)
{
    return IsCoreFunction(name) || IsFormsFunction(name);
}

bool CXPathCompiler::Rewrite(std::string_view expression, const PrefixMapper& mapPrefix, std::string& output,
                             bool& usesNow, bool& usesIndex, RewriteError* error)
{
    // Both flags are cleared first, so values left from an earlier call never carry over, and
    // originalSize lets refuse drop only what this call appended.
    usesNow = false;
    usesIndex = false;
    const std::size_t originalSize = output.size();
    XPathTokenizer tokenizer;
    tokenizer.reset(expression);
    // The position reported is where the token being handled when refusal happens starts.
    auto refuse = [&](std::string message) {
        output.resize(originalSize);
        if (error) *error = RewriteError{std::move(message), tokenizer.tokenStart()};
        return false;
    };
    // Counts '[' minus ']'; zero means outside every predicate. Parentheses do not count, so
    // position() inside a top-level function argument still becomes the context function.
    int bracketDepth = 0;
    for (XPathTokenKind kind = tokenizer.next(); kind != End; kind = tokenizer.next()) {
        const std::string_view text = tokenizer.tokenText();
        if (kind == Error) return refuse("Unexpected character");
        // "1.5" is written as number('1.5'), and continue skips every later check for this token.
        if (kind == Number && !IsReadExactly(text)) {
            output += "number('";
            output += text;
            output += "')";
            continue;
        }
        if (kind == Variable)
            return refuse("Unknown variable " + std::string(text) + " (expressions have no variables)");
        if (kind == LeftBracket) ++bracketDepth;
        if (kind == RightBracket) --bracketDepth;
        std::string_view name = text;
        // Axis '::' does not make a token prefixed; only names, prefixed stars and function names
        // holding ':' do.
        const bool prefixed = (kind == QualifiedName || kind == PrefixedStar || kind == FunctionName) &&
                              text.find(':') != text.npos;
        if (prefixed) {
            std::string_view prefix = text.substr(0, text.find(':'));
            // name keeps the ':', so "my:total" with a mapper that returns "p1" for "my" is
            // written "p1:total"; "xml" is written unchanged without calling the mapper.
            name = text.substr(prefix.size());  // from the ':' on
            std::string written = prefix == "xml" ? std::string(prefix) : mapPrefix(prefix);
            if (written.empty()) return refuse("Undeclared namespace prefix '" + std::string(prefix) + "'");
            output += written;
        }
        // Every other token, white space included, is copied as its text; prefixed function calls
        // skip the known-function check and renaming.
        if (kind != FunctionName || prefixed) {
            output += name;
            continue;
        }
        // nameEnd is the offset in `expression` just past the function name, where HasNoArguments
        // starts looking for "(".
        std::string problem = ProblemWithCall(expression, text, tokenizer.tokenStart() + text.size());
        if (!problem.empty()) return refuse(std::move(problem));
        // The flags accumulate, so one call of now() anywhere in the expression sets usesNow.
        usesNow = usesNow || text == "now";
        usesIndex = usesIndex || text == "index";
        AppendFunctionName(text, bracketDepth == 0, output);
    }
    return true;
}

// Reverse lookup over both tables: "ContextSize" gives "last" and "GetInstance" gives "instance";
// a name found in neither gives "".
std::string_view CXPathCompiler::PageNameOf(std::string_view engineName)
{
    for (std::span<const FunctionRewrite> rewrites :
         {std::span<const FunctionRewrite>(kFunctionRewrites),
          std::span<const FunctionRewrite>(kContextFunctionRewrites)}) {
        auto found = std::ranges::find(rewrites, engineName, &FunctionRewrite::localName);
        if (found != rewrites.end()) return found->name;
    }
    return {};
}

std::unique_ptr<XPathSpan> CXPathCompiler::Parse(std::string_view expression)
{
    // The single null bottom entry makes the first openSpan store its span in root_ rather than in
    // a parent.
    tokenizer_.reset(expression);
    spanStack_.assign(1, nullptr);
    predicateDepth_ = 0;
    nestingDepth_ = 0;
    lastError_.reset();
    try {
        // Primes lookahead_ so the first span starts at the first token that is not white space.
        advance();
        openSpan();
        parseOrExpr();
        closeSpan();
    } catch (const XPathCompilerException& error) {
        lastError_ = error;
        // A failed parse drops the partly built tree, and with it every span the stack pointed to.
        root_.reset();
    }
    spanStack_.clear();
    // Clearing the stack leaves no raw pointers into the returned tree, and the move leaves root_
    // empty for the next Parse.
    return std::move(root_);
}

// Each level parses chains of the next tighter level, so "a or b and c" reads "b and c" as one
// operand of or.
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
    // Only the syntax is checked and no node is built for an operator; "a + b - c" reads b and
    // then c as further operands at the additive level.
    while (std::ranges::find(operators, lookahead_) != operators.end()) {
        advance();
        (this->*parseOperand)();
    }
}

// Any run of minus signs is accepted, as in "--x".
void CXPathCompiler::parseUnaryExpr()
{
    while (lookahead_ == Minus) advance();
    parseUnionExpr();
}

void CXPathCompiler::parseUnionExpr()
{
    while (true) {
        // The check runs before every operand, including the one after each '|', so "a |" fails
        // here.
        if (!StartsUnionOperand(lookahead_)) fail("Unexpected union token");
        parsePathExpr();
        if (lookahead_ != Pipe) return;
        advance();
    }
}

void CXPathCompiler::parsePathExpr()
{
    // A path that starts with a step or a slash is a location path; everything else begins with a
    // primary expression.
    if (StartsStep(lookahead_) || IsSlash(lookahead_)) {
        parseLocationPath();
        return;
    }
    parseFilterPath();
}

void CXPathCompiler::parseLocationPath()
{
    // Every location path, relative or absolute, gets a span of its own.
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
    // Takes the '/' or '//', so "/" alone parses while "//a" goes on into its steps.
    advance();
    if (StartsStep(lookahead_)) parseRelativeLocationPath();
}

// A trailing '/' or '//' ends the path without an error.
void CXPathCompiler::parseRelativeLocationPath()
{
    // After each slash, a token that cannot start a step ends the path, which leaves that token to
    // the caller.
    while (true) {
        parseStep();
        if (!IsSlash(lookahead_)) return;
        advance();
        if (!StartsStep(lookahead_)) return;
    }
}

void CXPathCompiler::parseStep()
{
    // '.' and '..' take no node test and no predicates here.
    if (lookahead_ == Dot || lookahead_ == DotDot) {
        advance();
        return;
    }
    // '@' stands for the attribute axis; an explicit axis name comes with its '::' token.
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
    // Only processing-instruction() may hold a literal, as in processing-instruction('x').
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
    // For "a[b]/c" the path span keeps its start 0 and ends at 1, the '['; b gets a child span
    // inside the predicate, and the continuation starts at 4, the "/".
    XPathSpan* split = currentSpan();
    split->end = static_cast<std::ptrdiff_t>(tokenizer_.tokenStart());
    // Spans opened while this is above zero record that they lie inside a predicate.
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
    // Taken after the decrement, so the continuation is marked only when the split path itself
    // lies inside an outer predicate.
    continuation->inPredicate = predicateDepth_ > 0;
    // The continuation replaces the split span at the top of the stack, so later steps and the
    // closing closeSpan apply to it and the split keeps the end it was given.
    spanStack_.back() = continuation.get();
    split->adoptChild(std::move(continuation));
}

void CXPathCompiler::parseFilterPath()
{
    // The filter span covers the primary expression, its predicates and any relative path after a
    // slash.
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
    // The parenthesized expression goes through parseEnclosedOrExpr, so it counts against the
    // nesting limit.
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
    // Numbers, literals and variable references are single tokens.
    advance();
}

void CXPathCompiler::parseFunctionCall()
{
    // Takes the name token and then the '(' token.
    advance();
    advance();  // the '(' that the tokenizer saw after the function name
    // An immediate ')' is an empty argument list.
    if (lookahead_ != RightParen) parseArguments();
    expect(RightParen, "Expected )");
}

void CXPathCompiler::parseArguments()
{
    while (true) {
        // Gives a clearer message for input cut off after "f(" or after a comma.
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
    // With the filter span popped, spans opened inside attach to the enclosing span; pushing the
    // same pointer back lets parseFilterPath close the filter span itself.
    XPathSpan* filter = currentSpan();
    spanStack_.pop_back();
    parseNestedOrExpr();
    spanStack_.push_back(filter);
}

void CXPathCompiler::parseNestedOrExpr()
{
    // The check comes before the increment, so 256 nested levels pass and the 257th fails before
    // the stack grows further.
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
    // Consumes the token only when it matches; otherwise the error points at the lookahead token.
    if (lookahead_ != kind) fail(message);
    advance();
}

void CXPathCompiler::fail(const char* message) const
{
    // The exception keeps its own copy of the expression text with the token's offset and length,
    // so lastError stays usable after the next Parse resets the tokenizer.
    throw XPathCompilerException(message, std::string(tokenizer_.text()), tokenizer_.tokenStart(),
                                 tokenizer_.tokenLength());
}

// A new span starts at the lookahead token, as the last child so far of the
// current span (children are linked in front, so the list reads backwards).
void CXPathCompiler::openSpan()
{
    // A span left open keeps its default end, which closeSpan replaces unless predicates have
    // already set it.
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
    // A span that predicates split already has its end at the first '[' and is not extended.
    if (span->end == XPathSpan::kOpenEnd) span->end = static_cast<std::ptrdiff_t>(tokenizer_.tokenStart());
    spanStack_.pop_back();
}
