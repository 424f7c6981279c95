/*
 * Scans XPath text in a single pass, keeping a position and whether the last token was an operand.
 * step dispatches on the first character of each token. Literals and numbers are skipped; a
 * variable reference consumes its name without reporting it; names go to readNameToken; other
 * characters update the operand state. Only function calls and prefixed name tests are collected.
 */
#include "platform/xml/xslt/XsltExpressionScanner.h"

#include "platform/text/CharacterClasses.h"

namespace {

using namespace character_class;

bool IsNameStart(char c)
{
    unsigned char byte = static_cast<unsigned char>(c);
    // Bytes of 0x80 and above count as name characters, so a multi-byte UTF-8 name is consumed
    // whole without being checked.
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || byte == '_' || byte >= 0x80;
}

bool IsNameChar(char c)
{
    // Digits, '.' and '-' can continue a name but cannot start one.
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsNodeTypeTest(std::string_view name)
{
    // These names followed by "(" are node-type tests, not function calls.
    return name == "node" || name == "text" || name == "comment" || name == "processing-instruction";
}

bool IsOperatorName(std::string_view name)
{
    return name == "and" || name == "or" || name == "div" || name == "mod";
}

// Walks the text token by token. `afterOperand` follows XPath's rule for
// telling operators from names: after an operand, "*" multiplies and the
// names and, or, div and mod are operators.
class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {}

    std::vector<XsltExpressionScanner::Name> run()
    {
        while (position_ < text_.size()) step();
        return names_;
    }

private:
    void step()
    {
        char c = text_[position_];
        if (c == '\'' || c == '"') {
            // A quoted literal is skipped entirely, so names inside a string are never reported.
            skipLiteral(c);
        } else if (c == '$') {
            // The variable's name is read only to move past it; variables are not reported, and
            // the reference counts as an operand.
            ++position_;
            readQualifiedName();
            afterOperand_ = true;
        } else if (IsNameStart(c)) {
            readNameToken();
        } else if (IsDigit(c) || (c == '.' && IsDigit(peek(1)))) {
            while (position_ < text_.size() && (IsDigit(text_[position_]) || text_[position_] == '.'))
                ++position_;
            afterOperand_ = true;
        } else {
            readPunctuation(c);
        }
    }

    char peek(std::size_t offset) const
    {
        return position_ + offset < text_.size() ? text_[position_ + offset] : '\0';
    }

    void skipLiteral(char quote)
    {
        std::size_t end = text_.find(quote, position_ + 1);
        // An unterminated literal consumes the rest of the text.
        position_ = end == std::string_view::npos ? text_.size() : end + 1;
        afterOperand_ = true;
    }

    std::string readNCName()
    {
        std::size_t start = position_;
        while (position_ < text_.size() && IsNameChar(text_[position_])) ++position_;
        return std::string(text_.substr(start, position_ - start));
    }

    // A name with an optional "prefix:" ("prefix:*" too); returns the parts.
    XsltExpressionScanner::Name readQualifiedName()
    {
        XsltExpressionScanner::Name name{"", readNCName(), false};
        // A double colon is an axis separator, so the name stays unprefixed. A single colon
        // followed by anything other than a name start or '*' is left for the next step to read as
        // punctuation.
        if (peek(0) == ':' && peek(1) != ':') {
            if (IsNameStart(peek(1))) {
                ++position_;
                name.prefix = std::move(name.localName);
                name.localName = readNCName();
            } else if (peek(1) == '*') {
                position_ += 2;
                name.prefix = std::move(name.localName);
                name.localName = "*";
            }
        }
        return name;
    }

    std::size_t nextNonSpace() const
    {
        std::size_t next = position_;
        while (next < text_.size() && IsXmlWhitespace(text_[next])) ++next;
        return next;
    }

    void readNameToken()
    {
        XsltExpressionScanner::Name name = readQualifiedName();
        // For example, in "a and b" the name "and" follows the operand "a" and is an operator,
        // while at the start of an expression it would be a name test.
        if (name.prefix.empty() && afterOperand_ && IsOperatorName(name.localName)) {
            afterOperand_ = false;
            return;
        }
        std::size_t next = nextNonSpace();
        bool unprefixed = name.prefix.empty();
        // The name before "::", as in "child::x", is an axis and is never reported.
        if (unprefixed && text_.substr(next, 2) == "::") {
            afterOperand_ = false;  // an axis name
            return;
        }
        bool followedByParenthesis = next < text_.size() && text_[next] == '(';
        // For example, "count(x)" is a call and "text()" is a node-type test, while "p:text()" is
        // a call because it is prefixed.
        name.isFunctionCall = followedByParenthesis && !(unprefixed && IsNodeTypeTest(name.localName));
        // A name followed by "(" is not yet an operand; the operand ends at ")".
        afterOperand_ = !followedByParenthesis;
        // An unprefixed name test such as "x" is not reported, while "p:x" is.
        if (name.isFunctionCall || !unprefixed) names_.push_back(std::move(name));
    }

    void readPunctuation(char c)
    {
        ++position_;
        // Whitespace leaves the operand state unchanged.
        if (IsXmlWhitespace(c)) return;
        if (c == '*') {
            // For example, in "2 * 3" the '*' follows an operand and multiplies, while a leading
            // '*' is a name test and becomes an operand.
            afterOperand_ = !afterOperand_;  // multiplication after an operand, a name test otherwise
        } else if (c == ')' || c == ']' || c == '.') {
            afterOperand_ = true;
            // ".." is consumed as a single token.
            if (c == '.' && peek(0) == '.') ++position_;
        } else {
            // Any other punctuation, such as '/', '(', '@', ',' or '=', expects an operand next.
            afterOperand_ = false;
        }
    }

    std::string_view text_;
    std::size_t position_ = 0;
    bool afterOperand_ = false;
    std::vector<XsltExpressionScanner::Name> names_;
};

}  // namespace

std::vector<XsltExpressionScanner::Name> XsltExpressionScanner::Scan(std::string_view expression)
{
    return Scanner(expression).run();
}
