/*
 * Scans style sheet text once, left to right, for @import rules. find steps over comments and
 * quoted strings so that "@import" inside them is ignored. On the keyword, matched in any case, it
 * hands the position to targetAt, which reads the quoted or url() target and moves the position
 * past it.
 */
#include "host/css/CssImports.h"

#include "platform/text/AsciiCase.h"
#include "platform/text/CharacterClasses.h"

namespace {

using namespace character_class;

constexpr std::string_view kImportKeyword = "@import";

void SkipBlanks(std::string_view css, std::size_t& position)
{
    while (position < css.size() && IsCssWhitespace(css[position])) ++position;
}

// Reads a quoted string starting at its opening quote; position ends past it.
std::string QuotedAt(std::string_view css, std::size_t& position)
{
    const char quote = css[position++];
    std::string text;
    while (position < css.size() && css[position] != quote) {
        // A backslash takes the next character literally: 'a\'b' yields a'b.
        if (css[position] == '\\' && position + 1 < css.size()) ++position;
        text += css[position++];
    }
    ++position;
    return text;
}

}  // namespace

std::vector<std::string> CssImports::find(std::string_view css)
{
    std::vector<std::string> targets;
    std::size_t position = 0;
    while (position < css.size()) {
        const char c = css[position];
        if (c == '/' && position + 1 < css.size() && css[position + 1] == '*') {
            const std::size_t end = css.find("*/", position + 2);
            // An unclosed comment runs to the end of the text.
            position = end == std::string_view::npos ? css.size() : end + 2;
        } else if (c == '"' || c == '\'') {
            QuotedAt(css, position);
        } else if (c == '@' && AsciiCase::startsWithIgnoringCase(css.substr(position), kImportKeyword)) {
            position += kImportKeyword.size();
            std::string target = targetAt(css, position);
            if (!target.empty()) targets.push_back(std::move(target));
        } else {
            ++position;
        }
    }
    return targets;
}

std::string CssImports::targetAt(std::string_view css, std::size_t& position)
{
    SkipBlanks(css, position);
    // Anything other than a quote or url( after the keyword yields "", which find does not record.
    // Scanning resumes just after the blanks.
    if (position >= css.size()) return {};
    if (css[position] == '"' || css[position] == '\'') return QuotedAt(css, position);
    if (!AsciiCase::startsWithIgnoringCase(css.substr(position), "url(")) return {};
    position += 4;
    SkipBlanks(css, position);
    if (position < css.size() && (css[position] == '"' || css[position] == '\'')) {
        std::string target = QuotedAt(css, position);
        // After a quoted url the rest up to the closing parenthesis is skipped: url( "a.css" )
        // gives a.css.
        const std::size_t close = css.find(')', position);
        position = close == std::string_view::npos ? css.size() : close + 1;
        return target;
    }
    const std::size_t close = css.find(')', position);
    const std::size_t end = close == std::string_view::npos ? css.size() : close;
    std::string_view target = css.substr(position, end - position);
    while (!target.empty() && IsCssWhitespace(target.back())) target.remove_suffix(1);
    position = end + 1;
    return std::string(target);
}
