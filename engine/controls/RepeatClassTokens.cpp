/*
 * Edits the text of a class attribute by whole words, so a token matches only where whitespace or
 * an end of the text bounds it. Tokens come with a leading space: matching ignores that space, Add
 * appends the token as given, and Remove also erases one whitespace character before each match.
 */
#include "engine/controls/RepeatClassTokens.h"

namespace repeat_class_tokens {

namespace {

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// The position of the token's word (without its leading space) at or after
// from; npos when the class text has none.
std::size_t FindWord(const std::string& classes, std::string_view word, std::size_t from)
{
    for (std::size_t at = classes.find(word, from); at != std::string::npos;
         at = classes.find(word, at + 1)) {
        // Example: in "a vq-repeat-items" the word "vq-repeat-item" is found, but it is rejected
        // because "s" follows it.
        const bool startsWord = at == 0 || IsSpace(classes[at - 1]);
        const std::size_t end = at + word.size();
        const bool endsWord = end == classes.size() || IsSpace(classes[end]);
        if (startsWord && endsWord) return at;
    }
    return std::string::npos;
}

std::string_view WordOf(std::string_view token)
{
    while (!token.empty() && IsSpace(token.front())) token.remove_prefix(1);
    return token;
}

}  // namespace

bool Add(std::string& classes, std::string_view token)
{
    if (FindWord(classes, WordOf(token), 0) != std::string::npos) return false;
    classes += token;
    return true;
}

bool Remove(std::string& classes, std::string_view token)
{
    const std::string_view word = WordOf(token);
    bool changed = false;
    for (std::size_t at = FindWord(classes, word, 0); at != std::string::npos;
         at = FindWord(classes, word, at)) {
        std::size_t start = at;
        // Only one preceding whitespace character goes: " vq-repeat-index" taken from "x
        // vq-repeat-index y" leaves "x y".
        if (start > 0 && IsSpace(classes[start - 1])) --start;
        classes.erase(start, at + word.size() - start);
        at = start;
        changed = true;
    }
    return changed;
}

}  // namespace repeat_class_tokens
