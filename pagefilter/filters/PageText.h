#pragma once
#include <string>
#include <string_view>

// A downloaded page as text, in the form its bytes take: single-byte text
// (any ASCII-compatible encoding, UTF-8 included), kept as the bytes, or
// UTF-16, held as UTF-8 for searching and editing. Every pattern the filter
// looks for is ASCII, so either form is searched the same way.
//
// UTF-16 is recognised as the system's text test does: by a byte order mark,
// or by the zero high bytes of mostly-ASCII text. Decoding is lossless:
// lone surrogates and an odd last byte survive the way back.
class PageText {
public:
    static PageText Decode(std::string_view bytes);
    // Whether the bytes look like UTF-16 text.
    static bool LooksLikeUtf16(std::string_view bytes);

    bool isUtf16() const { return utf16_; }
    std::string& text() { return text_; }
    const std::string& text() const { return text_; }

    // Single-byte text as it is; UTF-16 as the byte order mark FF FE and
    // the text in UTF-16 little-endian.
    std::string encode() const;

private:
    bool utf16_ = false;
    std::string text_;
    std::string oddByte_;  // a UTF-16 page's last byte when the count is odd
};
