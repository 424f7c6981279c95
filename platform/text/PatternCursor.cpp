/*
 * Each matcher looks at position at_ and moves past only what it matched, so a failed step leaves
 * the cursor where it was for the next try.
 */
#include "platform/text/PatternCursor.h"

#include <algorithm>

#include "platform/text/AsciiCase.h"

bool PatternCursor::literal(std::string_view word)
{
    std::string_view here = text_.substr(std::min(at_, text_.size()), word.size());
    if (ignoreCase_ ? !AsciiCase::equalIgnoringCase(here, word) : here != word) return false;
    at_ += word.size();
    return true;
}

bool PatternCursor::oneOf(std::initializer_list<std::string_view> words)
{
    // any_of stops at the first match, so the order counts: {"a", "ab"} on the text ab takes only
    // a.
    return std::any_of(words.begin(), words.end(), [this](std::string_view word) { return literal(word); });
}

bool PatternCursor::next(bool (*test)(char))
{
    if (at_ >= text_.size() || !test(text_[at_])) return false;
    ++at_;
    return true;
}

std::size_t PatternCursor::skipWhile(bool (*test)(char))
{
    const std::size_t start = at_;
    while (next(test)) {
    }
    return at_ - start;
}

char PatternCursor::quote()
{
    const char c = at_ < text_.size() ? text_[at_] : 0;
    return c == '"' || c == '\'' ? text_[at_++] : 0;
}
