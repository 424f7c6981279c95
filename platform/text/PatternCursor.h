#pragma once
#include <cstddef>
#include <initializer_list>
#include <string_view>

// Matches the pieces of a pattern one after another from a place in a
// text, moving on past each piece that matches. Every step is bounded by
// the text's length; a NUL is an ordinary character.
class PatternCursor {
public:
    PatternCursor(std::string_view text, std::size_t at, bool ignoreCase)
        : text_(text), at_(at), ignoreCase_(ignoreCase)
    {
    }

    std::size_t position() const { return at_; }
    std::string_view text() const { return text_; }

    // The word, compared without regard to ASCII case when the cursor ignores case.
    bool literal(std::string_view word);
    // The first of the words that matches.
    bool oneOf(std::initializer_list<std::string_view> words);
    // One character that passes the test.
    bool next(bool (*test)(char));
    // Any number of characters that pass the test; how many.
    std::size_t skipWhile(bool (*test)(char));
    // A single or double quote: the quote, or 0.
    char quote();

private:
    std::string_view text_;
    std::size_t at_;
    bool ignoreCase_;
};
