#pragma once
#include <string_view>
#include <vector>

// The white space of each standard the product reads, each as that standard
// defines it, and the trimming every reader shares. Which class a reader uses
// follows the text it reads: an XML document, an HTML page, a style sheet or
// an HTTP header.
namespace character_class {

using Predicate = bool (*)(char);

// XML's S production: space, tab, carriage return, line feed.
constexpr bool IsXmlWhitespace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// HTML's ASCII whitespace: XML's, and form feed.
constexpr bool IsHtmlWhitespace(char c)
{
    return IsXmlWhitespace(c) || c == '\f';
}

// CSS white space, once the style sheet's line breaks are read: the same set as HTML's.
constexpr bool IsCssWhitespace(char c)
{
    return IsHtmlWhitespace(c);
}

// HTTP white space around header names and values: tab, space and the line break characters.
constexpr bool IsHttpWhitespace(char c)
{
    return IsXmlWhitespace(c);
}

// `text` without the characters of the class at either end.
constexpr std::string_view Trim(std::string_view text, Predicate inClass)
{
    while (!text.empty() && inClass(text.front())) text.remove_prefix(1);
    while (!text.empty() && inClass(text.back())) text.remove_suffix(1);
    return text;
}

// True when every character of `text` is of the class (so also for empty text).
constexpr bool IsAllOf(std::string_view text, Predicate inClass)
{
    for (char c : text)
        if (!inClass(c)) return false;
    return true;
}

// The pieces of `text` between runs of the class, without empty ones (the
// items of a list attribute).
inline std::vector<std::string_view> Split(std::string_view text, Predicate inClass)
{
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (std::size_t at = 0; at <= text.size(); ++at) {
        if (at < text.size() && !inClass(text[at])) continue;
        if (at > start) pieces.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    return pieces;
}

}  // namespace character_class
