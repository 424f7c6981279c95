/*
 * Splits text into tokens one at a time. reset trims the text at its first NUL, and each next()
 * steps past the current token and calls readToken. readToken decodes the first UTF-8 character
 * and hands off to the number, name or symbol reader. Each reader sets length_ (mostly through
 * take) and returns the kind. The last non-whitespace kind, kept in previousKind_, is read by
 * inOperatorPosition to decide whether a '*' multiplies and whether a name must be an operator
 * name. A byte that does not start a valid UTF-8 character becomes a one-byte Error token.
 */
#include "engine/expr/XPathTokenizer.h"

#include <span>

#include "engine/expr/XmlCharacterClasses.h"
#include "platform/text/CharacterClasses.h"

namespace {

using namespace character_class;

using enum XPathTokenKind;
using xml_character_classes::IsDigit;
using xml_character_classes::IsNameChar;
using xml_character_classes::IsNameStartChar;

// Callers test length, never codePoint, to tell a malformed sequence from a decoded one.
struct DecodedChar {
    char32_t codePoint;
    std::size_t length;  // 0 for a malformed sequence
};

constexpr DecodedChar kMalformed{0, 0};

// Decodes the UTF-8 character at `position` (which must be inside the text),
// rejecting overlong forms, surrogates and values beyond U+10FFFF.
DecodedChar DecodeUtf8(std::string_view text, std::size_t position)
{
    // Worked example: "é" is C3 A9. The lead byte matches 110xxxxx, so length is 2, smallest is
    // 0x80 and value is 0x03. The continuation byte adds 0x29, giving (0x03 << 6) | 0x29 = 0xE9,
    // which is at least 0x80 and so accepted.
    const auto lead = static_cast<unsigned char>(text[position]);
    if (lead < 0x80) return {lead, 1};
    std::size_t length = 0;
    char32_t smallest = 0;
    char32_t value = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, smallest = 0x80, value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, smallest = 0x800, value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, smallest = 0x10000, value = lead & 0x07;
    } else {
        return kMalformed;
    }
    // A sequence cut off by the end of the text is malformed rather than read past the end.
    if (length > text.size() - position) return kMalformed;
    for (std::size_t i = 1; i < length; ++i) {
        const auto continuation = static_cast<unsigned char>(text[position + i]);
        if ((continuation & 0xC0) != 0x80) return kMalformed;
        value = (value << 6) | (continuation & 0x3F);
    }
    // The smallest check rejects overlong forms. For example, C0 80 decodes to 0, which is below
    // 0x80.
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return kMalformed;
    return {value, length};
}

struct Keyword {
    std::string_view text;
    XPathTokenKind kind;
};

// Looked up only when a name stands where an operator is expected.
constexpr Keyword kOperatorNames[] = {{"and", And}, {"or", Or}, {"mod", Mod}, {"div", Div}};

// Looked up only when '(' follows the name.
constexpr Keyword kNodeTypeNames[] = {
    {"node", NodeTypeNode},
    {"processing-instruction", NodeTypeProcessingInstruction},
    {"text", NodeTypeText},
    {"comment", NodeTypeComment},
};

constexpr Keyword kAxisNames[] = {
    {"ancestor", AxisAncestor},
    {"ancestor-or-self", AxisAncestorOrSelf},
    {"attribute", AxisAttribute},
    {"child", AxisChild},
    {"descendant", AxisDescendant},
    {"descendant-or-self", AxisDescendantOrSelf},
    {"following", AxisFollowing},
    {"following-sibling", AxisFollowingSibling},
    {"namespace", AxisNamespace},
    {"parent", AxisParent},
    {"preceding", AxisPreceding},
    {"preceding-sibling", AxisPrecedingSibling},
    {"self", AxisSelf},
};

// Keywords match whole tokens only.
XPathTokenKind FindKeyword(std::span<const Keyword> keywords, std::string_view text, XPathTokenKind otherwise)
{
    // Exact comparison, so "divide" or "texts" is never taken for a keyword.
    for (const Keyword& keyword : keywords) {
        if (keyword.text == text) return keyword.kind;
    }
    return otherwise;
}

}  // namespace

void XPathTokenizer::reset(std::string_view expression)
{
    // find returns npos when there is no NUL, and substr then keeps the whole expression.
    text_ = expression.substr(0, expression.find('\0'));
    start_ = 0;
    length_ = 0;
    kind_ = None;
    previousKind_ = None;
}

XPathTokenKind XPathTokenizer::next()
{
    // Whitespace is not recorded. In "a * b" the '*' still sees Name as the previous kind and
    // becomes Multiply.
    if (kind_ != Whitespace) previousKind_ = kind_;
    // On the first call length_ is 0, so reading starts at byte 0. After End, length_ stays 0 and
    // End repeats.
    start_ += length_;
    length_ = 0;
    kind_ = readToken();
    return kind_;
}

XPathTokenKind XPathTokenizer::readToken()
{
    if (start_ >= text_.size()) return End;
    const DecodedChar first = DecodeUtf8(text_, start_);
    // Only one byte is consumed, so the next call resumes at the following byte.
    if (first.length == 0) return take(1, Error);
    if (IsDigit(first.codePoint)) return readNumber();
    // ".5" is a number, but a '.' without a digit after it falls through to readSymbol as Dot or
    // DotDot.
    if (charAt(start_, '.') && characterAtIs(start_ + 1, IsDigit)) return readNumber();
    if (IsNameStartChar(first.codePoint)) return readName();
    return readSymbol(first.length);
}

// Digits with at most one '.' among them.
XPathTokenKind XPathTokenizer::readNumber()
{
    // Worked example: "1.2.3" reads "1.2" and stops at the second '.'. The next token, ".3",
    // starts with '.' and a digit, so it is read as a number too. A trailing point, as in "5.", is
    // kept in the token.
    std::size_t position = start_;
    bool sawPoint = false;
    while (position < text_.size()) {
        if (text_[position] == '.') {
            if (sawPoint) break;
            sawPoint = true;
            ++position;
            continue;
        }
        const DecodedChar digit = DecodeUtf8(text_, position);
        if (digit.length == 0 || !IsDigit(digit.codePoint)) break;
        position += digit.length;
    }
    return take(position - start_, Number);
}

XPathTokenKind XPathTokenizer::readName()
{
    const ScannedName name = scanQualifiedName(start_);
    // The length is set before any check, so even an Error token consumes the whole name.
    length_ = name.end - start_;
    if (name.shape == NameShape::Malformed) return Error;
    // After an operand a name can only be an operator.
    if (inOperatorPosition()) return FindKeyword(kOperatorNames, tokenText(), Error);
    if (name.shape == NameShape::PrefixedStar) return PrefixedStar;
    // "text(" gives NodeTypeText and "count(" gives FunctionName. A prefixed name is never a
    // keyword, so "p:f(" is a FunctionName.
    if (nextNonWhitespaceIs(name.end, "(")) return FindKeyword(kNodeTypeNames, tokenText(), FunctionName);
    // An unknown name before "::", such as "kid::", is an Error token.
    if (nextNonWhitespaceIs(name.end, "::")) return FindKeyword(kAxisNames, tokenText(), Error);
    return name.shape == NameShape::Qualified ? QualifiedName : Name;
}

XPathTokenKind XPathTokenizer::readVariable()
{
    const std::size_t nameStart = start_ + 1;
    // A '$' not followed by a name start, as in "$1" or a lone "$", is a one-byte Error token.
    if (!characterAtIs(nameStart, IsNameStartChar)) return take(1, Error);
    const ScannedName name = scanQualifiedName(nameStart);
    length_ = name.end - start_;
    const bool wellFormed = name.shape == NameShape::Local || name.shape == NameShape::Qualified;
    // "$p:*", a variable followed by "::", and a variable right after an operand are all errors
    // that span the scanned name.
    if (!wellFormed || inOperatorPosition() || nextNonWhitespaceIs(name.end, "::")) return Error;
    return Variable;
}

// Up to the next quote of the same kind; unterminated literals are errors.
XPathTokenKind XPathTokenizer::readLiteral()
{
    // No escaping is possible: the first matching quote ends the literal. An unterminated literal
    // takes the rest of the text.
    const std::size_t closingQuote = text_.find(text_[start_], start_ + 1);
    if (closingQuote == std::string_view::npos) return take(text_.size() - start_, Error);
    return take(closingQuote + 1 - start_, Literal);
}

XPathTokenKind XPathTokenizer::readWhitespace()
{
    std::size_t position = start_;
    while (position < text_.size() && IsXmlWhitespace(text_[position])) ++position;
    return take(position - start_, Whitespace);
}

XPathTokenKind XPathTokenizer::readSymbol(std::size_t characterLength)
{
    // This switches on the first byte only. A non-ASCII character reaches default and is consumed
    // whole through characterLength.
    switch (text_[start_]) {
        case '"':
        case '\'':
            return readLiteral();
        case ' ':
        case '\t':
        case '\n':
        case '\r':
            return readWhitespace();
        case '(':
            return take(1, LeftParen);
        case ')':
            return take(1, RightParen);
        case '[':
            return take(1, LeftBracket);
        case ']':
            return take(1, RightBracket);
        case '@':
            return take(1, At);
        case ',':
            return take(1, Comma);
        case '+':
            return take(1, Plus);
        case '-':
            return take(1, Minus);
        case '=':
            return take(1, Equal);
        case '|':
            return take(1, Pipe);
        case ':':
            // A lone ':' is an error, because prefixed names are already consumed by readName.
            return choose(':', DoubleColon, Error);
        case '.':
            return choose('.', DotDot, Dot);
        case '/':
            return choose('/', DoubleSlash, Slash);
        case '<':
            return choose('=', LessOrEqual, Less);
        case '>':
            return choose('=', GreaterOrEqual, Greater);
        case '!':
            return choose('=', NotEqual, Error);
        case '*':
            // For example, "*" after "/" is Star, while "2*3" gives Multiply.
            return take(1, inOperatorPosition() ? Multiply : Star);
        case '$':
            return readVariable();
        default:
            return take(characterLength, Error);
    }
}

XPathTokenKind XPathTokenizer::take(std::size_t length, XPathTokenKind kind)
{
    length_ = length;
    return kind;
}

// A two-character token when `second` follows, else a one-character one.
XPathTokenKind XPathTokenizer::choose(char second, XPathTokenKind withSecond, XPathTokenKind alone)
{
    // "<=" becomes one LessOrEqual token, while "< =" gives Less and then whitespace.
    if (charAt(start_ + 1, second)) return take(2, withSecond);
    return take(1, alone);
}

// An NCName at `position` (which starts one), optionally followed by a single
// ':' and a second NCName or '*'.
XPathTokenizer::ScannedName XPathTokenizer::scanQualifiedName(std::size_t position) const
{
    const std::size_t firstEnd = skipNameChars(position);
    // In "a::b" the double colon is not a prefix separator, so the name ends after "a" and "::" is
    // read as DoubleColon.
    const bool singleColon = charAt(firstEnd, ':') && !charAt(firstEnd + 1, ':');
    if (!singleColon) return {firstEnd, NameShape::Local};
    const std::size_t afterColon = firstEnd + 1;
    // "p:*" ends right after the '*'.
    if (charAt(afterColon, '*')) return {afterColon + 1, NameShape::PrefixedStar};
    // "p:1" is Malformed, and its end lies just past the colon.
    if (!characterAtIs(afterColon, IsNameStartChar)) return {afterColon, NameShape::Malformed};
    return {skipNameChars(afterColon), NameShape::Qualified};
}

std::size_t XPathTokenizer::skipNameChars(std::size_t position) const
{
    while (position < text_.size()) {
        const DecodedChar c = DecodeUtf8(text_, position);
        // Stops at a malformed byte, leaving it to become the next token's Error.
        if (c.length == 0 || !IsNameChar(c.codePoint)) break;
        position += c.length;
    }
    return position;
}

// Whether the text has a character of the class at `position`.
bool XPathTokenizer::characterAtIs(std::size_t position, bool (*inClass)(char32_t)) const
{
    // DecodeUtf8 requires a position inside the text, so the bound is checked first.
    if (position >= text_.size()) return false;
    const DecodedChar c = DecodeUtf8(text_, position);
    return c.length != 0 && inClass(c.codePoint);
}

bool XPathTokenizer::charAt(std::size_t position, char c) const
{
    return position < text_.size() && text_[position] == c;
}

bool XPathTokenizer::nextNonWhitespaceIs(std::size_t position, std::string_view what) const
{
    while (position < text_.size() && IsXmlWhitespace(text_[position])) ++position;
    // At the end of the text the substring is empty, so any non-empty `what` fails.
    return text_.substr(position).starts_with(what);
}

// Whether the token before this one ends an operand, so that '*' multiplies
// and a name must be an operator name.
bool XPathTokenizer::inOperatorPosition() const
{
    // The opening kinds listed below all leave the tokenizer expecting an operand. Any other
    // previous kind, such as Name, Number, Literal, RightParen or RightBracket, means an operand
    // has just ended.
    if (IsXPathOperator(previousKind_)) return false;
    switch (previousKind_) {
        case None:
        case LeftParen:
        case LeftBracket:
        case At:
        case Comma:
        case DoubleColon:
        case Slash:
        case DoubleSlash:
        case Pipe:
            return false;
        default:
            return true;
    }
}
