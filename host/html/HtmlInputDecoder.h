#pragma once
#include <string>
#include <string_view>

// Turns the bytes of a page into valid UTF-8: a UTF-8 byte order mark is
// dropped, UTF-16LE and UTF-16BE with their marks are converted, and bytes
// that are not UTF-8 (and NUL) become U+FFFD, so nothing downstream ever
// sees malformed text.
class HtmlInputDecoder {
public:
    static std::string toUtf8(std::string_view bytes);
    // For text that is meant to be UTF-8 already (fragments): only repairs it.
    static std::string repairUtf8(std::string_view text);
    static void appendUtf8(std::string& out, char32_t codePoint);

private:
    static std::string fromUtf16(std::string_view bytes, bool bigEndian);
    // Length of the valid UTF-8 sequence at text[0], or 0 when it is not one.
    static std::size_t validSequenceLength(std::string_view text);
};
