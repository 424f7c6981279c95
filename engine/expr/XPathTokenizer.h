#pragma once
#include <cstddef>
#include <string_view>

#include "engine/expr/XPathTokenKind.h"

// Splits an XPath 1.0 expression (UTF-8) into tokens, white space included.
// Which token a '*' or a name is depends on the token before it, as XPath's
// lexical rules require. A NUL character ends the expression. Token positions
// are byte offsets into the text.
class XPathTokenizer {
public:
    void reset(std::string_view expression);

    // Moves past the current token and reads the next one. At the end it keeps
    // returning End.
    XPathTokenKind next();

    // The kind of the last token that was not white space (None at first).
    XPathTokenKind previousSignificantKind() const { return previousKind_; }
    std::size_t tokenStart() const { return start_; }
    std::size_t tokenLength() const { return length_; }
    std::string_view tokenText() const { return text_.substr(start_, length_); }
    // The expression up to its first NUL character.
    std::string_view text() const { return text_; }

private:
    enum class NameShape { Local, Qualified, PrefixedStar, Malformed };
    struct ScannedName {
        std::size_t end;
        NameShape shape;
    };

    XPathTokenKind readToken();
    XPathTokenKind readNumber();
    XPathTokenKind readName();
    XPathTokenKind readVariable();
    XPathTokenKind readLiteral();
    XPathTokenKind readWhitespace();
    XPathTokenKind readSymbol(std::size_t characterLength);
    XPathTokenKind take(std::size_t length, XPathTokenKind kind);
    XPathTokenKind choose(char second, XPathTokenKind withSecond, XPathTokenKind alone);

    ScannedName scanQualifiedName(std::size_t position) const;
    std::size_t skipNameChars(std::size_t position) const;
    bool characterAtIs(std::size_t position, bool (*inClass)(char32_t)) const;
    bool charAt(std::size_t position, char c) const;
    bool nextNonWhitespaceIs(std::size_t position, std::string_view what) const;
    bool inOperatorPosition() const;

    std::string_view text_;
    std::size_t start_ = 0;   // first byte of the current token
    std::size_t length_ = 0;  // its length in bytes
    XPathTokenKind kind_ = XPathTokenKind::None;
    XPathTokenKind previousKind_ = XPathTokenKind::None;
};
