#include "engine/expr/XPathErrorText.h"

#include <algorithm>

namespace xpath_error_text {

namespace {

// Expressions longer than this are shown in part.
constexpr std::size_t kLongestQuoted = 120;
// How much of a long expression is shown before the fault.
constexpr std::size_t kQuotedBeforeFault = 40;

bool IsContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

std::string Quoted(std::string_view expression, std::size_t position)
{
    if (expression.size() <= kLongestQuoted) return "\"" + std::string(expression) + "\"";
    std::size_t start = position > kQuotedBeforeFault ? position - kQuotedBeforeFault : 0;
    start = std::min(start, expression.size() - kLongestQuoted);
    // Whole UTF-8 characters only.
    while (start > 0 && IsContinuationByte(expression[start])) --start;
    std::size_t end = start + kLongestQuoted;
    while (end < expression.size() && IsContinuationByte(expression[end])) ++end;
    return std::string(start > 0 ? "\"..." : "\"") + std::string(expression.substr(start, end - start)) +
           (end < expression.size() ? "...\"" : "\"");
}

std::string DescribeFault(const std::string& cause, std::string_view expression, std::size_t position)
{
    return cause + " at character " + std::to_string(position + 1) + " of " + Quoted(expression, position);
}

}  // namespace xpath_error_text
