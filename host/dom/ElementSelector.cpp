/*
 * Parses a command-line selector into a kind and a value and matches elements against it; first
 * walks the subtree in document order, skipping root itself, and returns the first element that
 * matches.
 */
#include "host/dom/ElementSelector.h"

#include "host/dom/DomElement.h"
#include "platform/text/AsciiCase.h"

namespace {

bool IsNameCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == ':' || static_cast<unsigned char>(c) >= 0x80;
}

bool IsName(std::string_view text)
{
    if (text.empty()) return false;
    for (char c : text)
        if (!IsNameCharacter(c)) return false;
    return true;
}

bool HasClassToken(const std::string& classes, const std::string& token)
{
    std::size_t start = 0;
    while (start < classes.size()) {
        const std::size_t end = std::min(classes.find_first_of(" \t\n\r\f", start), classes.size());
        // Tokens split on single blanks, so "a  big" yields a, an empty token, then big, and only
        // big can match.
        if (classes.compare(start, end - start, token) == 0 && end - start == token.size()) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

std::optional<ElementSelector> ElementSelector::parse(std::string_view text)
{
    // Any text after # is taken as the id without checks; a lone # falls through and gives
    // nullopt.
    if (text.size() > 1 && text.front() == '#') return ElementSelector(Kind::Id, std::string(text.substr(1)));
    if (text.size() > 1 && text.front() == '.' && IsName(text.substr(1)))
        return ElementSelector(Kind::Class, std::string(text.substr(1)));
    // A dot counts as a name character, so ".a.b" parses as class "a.b", while a tag containing a
    // dot is refused.
    if (IsName(text) && text.find('.') == std::string_view::npos)
        return ElementSelector(Kind::Tag, std::string(text));
    return std::nullopt;
}

bool ElementSelector::matches(const DomElement& element) const
{
    switch (kind_) {
        case Kind::Id:
            return element.id() == value_;
        case Kind::Class:
            return HasClassToken(element.className(), value_);
        case Kind::Tag:
            // A value without a colon matches only unprefixed elements by local name; one with a
            // colon is compared, ignoring case, to the whole qualified name.
            return value_.find(':') == std::string::npos
                       ? !element.isPrefixed() && AsciiCase::equalIgnoringCase(element.localName(), value_)
                       : AsciiCase::equalIgnoringCase(element.qualifiedName(), value_);
    }
    return false;
}

DomElement* ElementSelector::first(const DomNode& root) const
{
    for (DomNode* node = root.nextInTree(&root); node; node = node->nextInTree(&root)) {
        DomElement* element = node->asElement();
        if (element && matches(*element)) return element;
    }
    return nullptr;
}
