#pragma once
#include <string>
#include <string_view>

// ASCII-only case folding: tag names, attribute names and prefixes of a page,
// and the patterns looked for in it, compare without regard to case, while
// any other character compares exactly.
class AsciiCase {
public:
    static char toLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }
    static char toUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c; }
    static std::string lower(std::string_view text);
    static std::string upper(std::string_view text);
    static bool equalIgnoringCase(std::string_view a, std::string_view b);
    static bool startsWithIgnoringCase(std::string_view text, std::string_view prefix);
};
