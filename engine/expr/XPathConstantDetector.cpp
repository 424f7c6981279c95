/*
 * Decides from the tokens alone whether an expression's value needs no node or context. Every
 * token must be an operator, a bracket, a comma, whitespace, a number, a literal, or a listed pure
 * function name. Any other token kind makes the result false. Functions that default to the
 * context node count only when called with arguments. Arguments of a pure call are checked by the
 * same loop as they come, so concat with a path argument fails at that token.
 */
#include "engine/expr/XPathConstantDetector.h"

#include <algorithm>
#include <array>

#include "engine/expr/XPathTokenizer.h"

namespace {

using enum XPathTokenKind;

// Functions whose value follows from their arguments alone.
constexpr std::array<std::string_view, 21> kPureFunctions{"concat",
                                                          "starts-with",
                                                          "contains",
                                                          "substring-before",
                                                          "substring-after",
                                                          "substring",
                                                          "translate",
                                                          "not",
                                                          "true",
                                                          "false",
                                                          "floor",
                                                          "ceiling",
                                                          "round",
                                                          "boolean",
                                                          "if",
                                                          "boolean-from-string",
                                                          "property",
                                                          "seconds",
                                                          "months",
                                                          "days-from-date",
                                                          "seconds-from-dateTime"};

// Functions that read the context node when called without an argument.
constexpr std::array<std::string_view, 4> kContextDefaultFunctions{"string", "number", "string-length",
                                                                   "normalize-space"};

// A linear search, shared by both name lists.
bool Contains(auto& names, std::string_view name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool IsValueToken(XPathTokenKind kind)
{
    if (IsXPathOperator(kind)) return true;
    switch (kind) {
        case LeftParen:
        case RightParen:
        case Comma:
        case Whitespace:
        case Number:
        case Literal:
            return true;
        default:
            return false;
    }
}

// After a function name: does its argument list close at once?
bool CalledWithoutArguments(XPathTokenizer tokenizer)
{
    // The tokenizer is taken by value, so this look-ahead advances a copy rather than the caller's
    // tokenizer.
    XPathTokenKind kind = tokenizer.next();
    while (kind == Whitespace) kind = tokenizer.next();
    // A name not followed by "(" is not treated as an empty call.
    if (kind != LeftParen) return false;
    do kind = tokenizer.next();
    while (kind == Whitespace);
    return kind == RightParen;
}

bool IsPureCall(std::string_view name, const XPathTokenizer& tokenizer)
{
    if (Contains(kPureFunctions, name)) return true;
    // "string-length()" reads the context node and is not constant; "string-length('abc')" is.
    return Contains(kContextDefaultFunctions, name) && !CalledWithoutArguments(tokenizer);
}

}  // namespace

bool XPathConstantDetector::IsConstant(std::string_view expression)
{
    XPathTokenizer tokenizer;
    tokenizer.reset(expression);
    bool sawValue = false;
    for (XPathTokenKind kind = tokenizer.next(); kind != End; kind = tokenizer.next()) {
        if (kind == FunctionName) {
            if (!IsPureCall(tokenizer.tokenText(), tokenizer)) return false;
        } else if (!IsValueToken(kind)) {
            return false;
        }
        // A number, literal or call must appear, so empty text or "()" is not constant.
        sawValue = sawValue || kind == Number || kind == Literal || kind == FunctionName;
    }
    return sawValue;
}
