/*
 * Reads tokens by moving position_ forward through input_. next keeps calling readToken, which
 * picks a reader from the character after "<". A reader that consumes input but yields no token
 * returns nothing, and next simply tries again. The tree builder calls readRawText between calls
 * to next, so raw-text content is read from the same position and never reaches tag parsing.
 * attributeNames_ is per-tag state: it is cleared at each start tag and filled only once a tag has
 * many attributes.
 */
#include "host/html/HtmlTokenizer.h"

#include "host/html/HtmlCharacterReferences.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/CharacterClasses.h"

namespace {

using namespace character_class;

// Beyond this many attributes in one tag, duplicates are found through a set.
constexpr std::size_t kManyAttributes = 16;

bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

HtmlToken MakeToken(HtmlTokenKind kind, std::string_view name, std::string_view text)
{
    HtmlToken token;
    token.kind = kind;
    token.name = name;
    token.text = text;
    return token;
}

}  // namespace

HtmlToken HtmlTokenizer::next()
{
    // Every reader advances position_ by at least one character, so this loop always ends. An
    // empty result, such as "</>", just means that piece made no token.
    while (!atEnd())
        if (std::optional<HtmlToken> token = readToken()) return std::move(*token);
    // A default token has kind EndOfInput, so every call after the end returns it again.
    return HtmlToken{};
}

std::string HtmlTokenizer::readRawText(std::string_view endTagName, bool decodeEntities)
{
    // When no matching end tag exists, findEndTag returns the input size and the content runs to
    // the end.
    const std::size_t end = findEndTag(endTagName, position_);
    const std::string_view content = input_.substr(position_, end - position_);
    position_ = end;
    if (!atEnd()) {
        // Skips "</" and the name, then everything up to ">". "</script foo>" is consumed whole,
        // while "</script" with no ">" after it consumes the rest of the input.
        position_ += 2 + endTagName.size();
        if (!skipPastTagEnd()) position_ = input_.size();
    }
    return decodeEntities ? HtmlCharacterReferences::decode(content) : std::string(content);
}

char HtmlTokenizer::peek(std::size_t ahead) const
{
    // Past the end this returns '\0', which matches none of the characters the readers test for.
    return position_ + ahead < input_.size() ? input_[position_ + ahead] : '\0';
}

bool HtmlTokenizer::startsMarkup(std::size_t at) const
{
    // A "<" that is the last character starts nothing and is read as text.
    if (at + 1 >= input_.size()) return false;
    const char next = input_[at + 1];
    // Only a letter, "/", "!" or "?" after "<" makes markup, so "a < b" and "x<3" stay text.
    return IsAsciiLetter(next) || next == '/' || next == '!' || next == '?';
}

std::optional<HtmlToken> HtmlTokenizer::readToken()
{
    if (peek() != '<' || !startsMarkup(position_)) return readText();
    switch (peek(1)) {
        case '!':
            // "<!--" is a real comment. Any other "<!" is a doctype or a bogus comment.
            return input_.substr(position_, 4) == "<!--" ? readComment() : readDeclaration();
        case '?':
            return readProcessingInstruction();
        case '/':
            return readEndTag();
        default:
            // startsMarkup has already guaranteed that this character is a letter.
            return readStartTag();
    }
}

HtmlToken HtmlTokenizer::readText()
{
    // The search starts one past position_, so a text run may begin with a "<" that starts no
    // markup. Such "<" are skipped: "1 < 2 <b>" gives the single text "1 < 2 ".
    std::size_t end = input_.find('<', position_ + 1);
    while (end != std::string_view::npos && !startsMarkup(end)) end = input_.find('<', end + 1);
    if (end == std::string_view::npos) end = input_.size();
    HtmlToken token = MakeToken(HtmlTokenKind::Text, {}, {});
    // Character references are decoded here, so text tokens carry decoded text.
    HtmlCharacterReferences::appendDecoded(token.text, input_.substr(position_, end - position_));
    position_ = end;
    return token;
}

HtmlToken HtmlTokenizer::readComment()
{
    // Four is the length of "<!--". With no "-->" the comment runs to the end of the input.
    const std::size_t contentStart = position_ + 4;
    const std::size_t close = input_.find("-->", contentStart);
    const std::size_t contentEnd = close == std::string_view::npos ? input_.size() : close;
    position_ = close == std::string_view::npos ? input_.size() : close + 3;
    return MakeToken(HtmlTokenKind::Comment, {}, input_.substr(contentStart, contentEnd - contentStart));
}

// "<!DOCTYPE …>" gives a doctype; any other "<!…>" is kept as a comment.
HtmlToken HtmlTokenizer::readDeclaration()
{
    // The doctype keyword is matched ignoring case. Anything else, such as "<![CDATA[x]]>",
    // becomes the comment "[CDATA[x]]", starting just after "<!".
    if (!AsciiCase::startsWithIgnoringCase(input_.substr(position_), "<!doctype"))
        return readBogusComment(position_ + 2);
    // Nine is the length of "<!doctype". The text up to ">" (or to the end) is kept with blanks
    // trimmed.
    const std::size_t contentStart = position_ + 9;
    const std::size_t close = input_.find('>', contentStart);
    const std::size_t contentEnd = close == std::string_view::npos ? input_.size() : close;
    position_ = close == std::string_view::npos ? input_.size() : close + 1;
    return MakeToken(HtmlTokenKind::Doctype, {},
                     Trim(input_.substr(contentStart, contentEnd - contentStart), IsHtmlWhitespace));
}

HtmlToken HtmlTokenizer::readBogusComment(std::size_t contentStart)
{
    // A bogus comment ends at the first ">", so it can never hold ">" itself.
    const std::size_t close = input_.find('>', contentStart);
    const std::size_t contentEnd = close == std::string_view::npos ? input_.size() : close;
    position_ = close == std::string_view::npos ? input_.size() : close + 1;
    return MakeToken(HtmlTokenKind::Comment, {}, input_.substr(contentStart, contentEnd - contentStart));
}

// "<?target data?>" and the older "<?target data>" and "<?target data />"
// all end at the first ">"; the closing "?" or "/" is not part of the data.
std::optional<HtmlToken> HtmlTokenizer::readProcessingInstruction()
{
    const std::size_t contentStart = position_ + 2;
    const std::size_t close = input_.find('>', contentStart);
    // An instruction with no ">" swallows the rest of the input and produces nothing.
    if (close == std::string_view::npos) {
        position_ = input_.size();
        return std::nullopt;
    }
    position_ = close + 1;
    std::string_view content = input_.substr(contentStart, close - contentStart);
    // At most one trailing "?" or "/" is removed. "<?php echo 1?>" gives content "php echo 1",
    // target "php" and text "echo 1".
    if (!content.empty() && (content.back() == '?' || content.back() == '/')) content.remove_suffix(1);
    std::size_t targetEnd = 0;
    while (targetEnd < content.size() && !IsHtmlWhitespace(content[targetEnd])) ++targetEnd;
    return MakeToken(HtmlTokenKind::ProcessingInstruction, content.substr(0, targetEnd),
                     Trim(content.substr(targetEnd), IsHtmlWhitespace));
}

// "</name …>" ends an element; "</>" is nothing; "</" followed by anything
// else is kept as a comment up to the next ">".
std::optional<HtmlToken> HtmlTokenizer::readEndTag()
{
    // "</>" is consumed whole and produces no token.
    if (peek(2) == '>') {
        position_ += 3;
        return std::nullopt;
    }
    // "</ 3>" becomes the comment " 3". Only a letter after "</" makes an end tag.
    if (!IsAsciiLetter(peek(2))) return readBogusComment(position_ + 2);
    position_ += 2;
    // Anything between the name and ">" is discarded. When no ">" follows, the end tag is dropped
    // and the input is used up.
    HtmlToken token = MakeToken(HtmlTokenKind::EndTag, readTagName(), {});
    if (!skipPastTagEnd()) return std::nullopt;
    return token;
}

std::optional<HtmlToken> HtmlTokenizer::readStartTag()
{
    // Skips "<". startsMarkup has ensured a letter follows, so the name is never empty.
    ++position_;
    HtmlToken token = MakeToken(HtmlTokenKind::StartTag, readTagName(), {});
    // Must be cleared for each tag, because isDuplicate treats an empty set as not yet built.
    attributeNames_.clear();
    while (true) {
        skipBlanks();
        // A tag cut off by the end of the input is dropped.
        if (atEnd()) return std::nullopt;
        if (peek() == '>') {
            ++position_;
            return token;
        }
        if (peek() == '/') {
            // A "/" not followed by ">" is skipped as a stray, so "<a / b>" has the attribute b.
            token.selfClosing = peek(1) == '>';
            position_ += token.selfClosing ? 2 : 1;
            if (token.selfClosing) return token;
            continue;
        }
        // Fails only when the input ends inside a quoted value; the whole tag is then dropped.
        if (!readAttribute(token)) return std::nullopt;
    }
}

// Reads name, name=value, name='value' or name="value"; false when the input
// ends inside a quoted value.
bool HtmlTokenizer::readAttribute(HtmlToken& token)
{
    // The first character is always taken, even "=", so the loop in readStartTag always advances.
    // "<a =x>" gives an attribute named "=x" with an empty value.
    const std::size_t nameStart = position_++;
    while (!atEnd() && !IsHtmlWhitespace(peek()) && peek() != '/' && peek() != '>' && peek() != '=')
        ++position_;
    std::string name(input_.substr(nameStart, position_ - nameStart));
    skipBlanks();
    std::string value;
    // Without "=", the value stays empty, as in "<input disabled>".
    if (peek() == '=') {
        ++position_;
        skipBlanks();
        if (!readAttributeValue(value)) return false;
    }
    // The first of duplicate names (compared ignoring case) wins. Later ones are still consumed
    // but not kept.
    if (!isDuplicate(token, name)) token.attributes.push_back({std::move(name), std::move(value)});
    return true;
}

bool HtmlTokenizer::readAttributeValue(std::string& value)
{
    const char quote = peek();
    if (quote == '"' || quote == '\'') {
        // A quoted value may hold blanks and ">". It ends only at the same quote character; if
        // there is none, the input is used up and the tag is lost.
        const std::size_t close = input_.find(quote, position_ + 1);
        if (close == std::string_view::npos) {
            position_ = input_.size();
            return false;
        }
        HtmlCharacterReferences::appendDecoded(value, input_.substr(position_ + 1, close - position_ - 1));
        position_ = close + 1;
        return true;
    }
    // An unquoted value ends at a blank or ">", and before "/>" so that
    // <x:a id=a/> is an empty element with id "a".
    const std::size_t valueStart = position_;
    // A "/" not followed by ">" stays in the value, so href=a/b keeps "a/b".
    while (!atEnd() && !IsHtmlWhitespace(peek()) && peek() != '>' && !(peek() == '/' && peek(1) == '>'))
        ++position_;
    HtmlCharacterReferences::appendDecoded(value, input_.substr(valueStart, position_ - valueStart));
    return true;
}

std::string_view HtmlTokenizer::readTagName()
{
    // Names are kept as written; callers lower-case them where needed.
    const std::size_t start = position_;
    while (!atEnd() && !IsHtmlWhitespace(peek()) && peek() != '/' && peek() != '>') ++position_;
    return input_.substr(start, position_ - start);
}

void HtmlTokenizer::skipBlanks()
{
    while (!atEnd() && IsHtmlWhitespace(peek())) ++position_;
}

bool HtmlTokenizer::skipPastTagEnd()
{
    const std::size_t close = input_.find('>', position_);
    position_ = close == std::string_view::npos ? input_.size() : close + 1;
    return close != std::string_view::npos;
}

bool HtmlTokenizer::isDuplicate(const HtmlToken& token, const std::string& name)
{
    // Few attributes: a case-insensitive linear scan. Many: the set is filled from the attributes
    // kept so far the first time it is needed.
    if (token.attributes.size() < kManyAttributes) {
        for (const DomAttribute& attribute : token.attributes)
            if (AsciiCase::equalIgnoringCase(attribute.name, name)) return true;
        return false;
    }
    if (attributeNames_.empty())
        for (const DomAttribute& attribute : token.attributes)
            attributeNames_.insert(AsciiCase::lower(attribute.name));
    // insert both tests and records the name, so the set stays in step with token.attributes for
    // the rest of the tag.
    return !attributeNames_.insert(AsciiCase::lower(name)).second;
}

std::size_t HtmlTokenizer::findEndTag(std::string_view name, std::size_t from) const
{
    // Tries each "</" in turn. The name must match ignoring case and be followed by a blank, "/",
    // ">" or the end; for "script", "</scripts>" is skipped and "</SCRIPT >" matches.
    for (std::size_t at = input_.find("</", from); at != std::string_view::npos;
         at = input_.find("</", at + 1)) {
        const std::size_t after = at + 2 + name.size();
        // after beyond the input means the candidate is cut off before the full name.
        if (after > input_.size() || !AsciiCase::equalIgnoringCase(input_.substr(at + 2, name.size()), name))
            continue;
        if (after == input_.size() || IsHtmlWhitespace(input_[after]) || input_[after] == '/' ||
            input_[after] == '>')
            return at;
    }
    return input_.size();
}

std::vector<DomAttribute> HtmlTokenizer::pseudoAttributes(std::string_view text)
{
    // Wraps the text as a start tag to reuse attribute reading: `prefix = p ns = "uri"` gives
    // prefix="p" and ns="uri". An unterminated quote drops the tag, which gives no attributes.
    const std::string asTag = "<pi " + std::string(text) + ">";
    return HtmlTokenizer(asTag).next().attributes;
}
