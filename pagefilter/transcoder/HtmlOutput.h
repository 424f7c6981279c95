#pragma once
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

// The HTML text the transcoder writes, gathered in one buffer that becomes
// the output stream's bytes as it is, so that a page is written once.
//
// Each kind of text has its own escaping: character data cannot open
// markup, an attribute value cannot end its quotes, and the text of a
// script or style element cannot end its element.
class HtmlOutput {
public:
    // Starts a new text with room for `expectedSize` bytes.
    void begin(std::size_t expectedSize);
    // Hands the text out and starts empty.
    std::string take();

    // How much has been written.
    std::size_t size() const { return used_; }
    char charAt(std::size_t position) const { return buffer_[position]; }
    // Puts text in at a place already written; what follows moves on.
    void insert(std::size_t position, std::string_view text);

    // Markup the transcoder makes itself: names and fixed pieces.
    void write(std::string_view text) { std::memcpy(room(text.size()), text.data(), text.size()); }
    void write(char c) { *room(1) = c; }
    // Character data: "&", "<" and ">" as references.
    void writeText(std::string_view text);
    // A value between double quotes: "&", "<" and '"' as references.
    void writeAttributeValue(std::string_view value);
    // Script and style text, which the browser reads without references:
    // written as it is, except that every "</" becomes "<\/", also when the
    // "<" ended the previous piece.
    void writeRawText(std::string_view text);

private:
    // The references one kind of text uses (see HtmlOutput.cpp).
    struct Escapes;
    static const Escapes kTextEscapes;
    static const Escapes kAttributeEscapes;

    void writeEscaped(std::string_view text, const Escapes& escapes);
    // Where the next `size` bytes go; the text grows by them.
    char* room(std::size_t size)
    {
        if (buffer_.size() - used_ < size) grow(size);
        char* at = buffer_.data() + used_;
        used_ += size;
        return at;
    }
    void grow(std::size_t size);
    bool endsWith(char c) const { return used_ > 0 && buffer_[used_ - 1] == c; }

    // The text is the first used_ bytes; the rest is room to write in.
    std::string buffer_;
    std::size_t used_ = 0;
};
