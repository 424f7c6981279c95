#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "host/html/HtmlToken.h"

// Splits UTF-8 markup into tokens in one pass: each character is looked at a
// bounded number of times, so any input is read in linear time. Markup that
// is cut off by the end of the input (an unfinished tag) is dropped; an
// unfinished comment runs to the end. A "<" that starts no markup is text.
class HtmlTokenizer {
public:
    explicit HtmlTokenizer(std::string_view input) : input_(input) {}

    HtmlToken next();
    // The name = "value" pairs of a processing instruction's text, read as
    // a start tag's attributes are ("prefix = p ns = "uri"").
    static std::vector<DomAttribute> pseudoAttributes(std::string_view text);
    // Reads the content of a raw-text element up to "</endTagName" (any
    // case) followed by a blank, "/" or ">", and consumes that end tag;
    // without one, the rest of the input.
    std::string readRawText(std::string_view endTagName, bool decodeEntities);

private:
    bool atEnd() const { return position_ >= input_.size(); }
    char peek(std::size_t ahead = 0) const;
    bool startsMarkup(std::size_t at) const;
    // Each reader consumes one piece of input; nothing when that piece yields no token.
    std::optional<HtmlToken> readToken();
    HtmlToken readText();
    HtmlToken readComment();
    HtmlToken readDeclaration();
    std::optional<HtmlToken> readProcessingInstruction();
    std::optional<HtmlToken> readEndTag();
    HtmlToken readBogusComment(std::size_t contentStart);
    std::optional<HtmlToken> readStartTag();
    bool readAttribute(HtmlToken& token);
    bool readAttributeValue(std::string& value);
    std::string_view readTagName();
    void skipBlanks();
    // Skips past the next ">", returning false when there is none.
    bool skipPastTagEnd();
    bool isDuplicate(const HtmlToken& token, const std::string& name);
    std::size_t findEndTag(std::string_view name, std::size_t from) const;

    std::string_view input_;
    std::size_t position_ = 0;
    std::unordered_set<std::string> attributeNames_;  // lower case, for tags with many attributes
};
