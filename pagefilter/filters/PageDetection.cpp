#include "pagefilter/filters/PageDetection.h"

#include <algorithm>

#include "common/ElementFactoryClassId.h"

namespace page_detection {
namespace {

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
bool IsQuote(char c)
{
    return c == '"' || c == '\'';
}

bool EqualIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

std::size_t FindIgnoringCase(std::string_view text, std::string_view word, std::size_t from = 0)
{
    auto found =
        std::search(text.begin() + static_cast<std::ptrdiff_t>(std::min(from, text.size())), text.end(),
                    word.begin(), word.end(), [](char x, char y) { return Lower(x) == Lower(y); });
    return found == text.end() ? std::string_view::npos : static_cast<std::size_t>(found - text.begin());
}

// A cursor that matches pieces of a pattern one after another.
class Cursor {
public:
    Cursor(std::string_view text, std::size_t at, bool ignoreCase)
        : text_(text), at_(at), ignoreCase_(ignoreCase)
    {
    }

    bool literal(std::string_view word)
    {
        std::string_view here = text_.substr(std::min(at_, text_.size()), word.size());
        if (ignoreCase_ ? !EqualIgnoringCase(here, word) : here != word) return false;
        at_ += word.size();
        return true;
    }
    bool oneOf(std::initializer_list<std::string_view> words)
    {
        return std::any_of(words.begin(), words.end(),
                           [this](std::string_view word) { return literal(word); });
    }
    // Any number of the letter S: what the pattern's "\S" stands for.
    void letterS()
    {
        while (at_ < text_.size() && (text_[at_] == 'S' || (ignoreCase_ && text_[at_] == 's'))) ++at_;
    }
    // Returns the quote, or 0.
    char quote()
    {
        if (at_ >= text_.size() || !IsQuote(text_[at_])) return 0;
        return text_[at_++];
    }
    std::size_t position() const { return at_; }

private:
    std::string_view text_;
    std::size_t at_;
    bool ignoreCase_;
};

// After "xmlns": an optional ":" with at least one character before the
// first "=" (at `equals`, npos when there is none), the "=", letters S,
// then the namespace in matching quotes.
bool DeclaresXFormsAt(std::string_view text, std::size_t afterXmlns, std::size_t equals)
{
    Cursor cursor(text, afterXmlns, false);
    if (cursor.literal(":")) {
        if (equals == std::string_view::npos || equals == cursor.position()) return false;
        cursor = Cursor(text, equals, false);
    }
    if (!cursor.literal("=")) return false;
    cursor.letterS();
    const char quote = cursor.quote();
    return quote && cursor.literal(kXFormsNamespace) && cursor.literal(std::string_view(&quote, 1));
}

// classid, S*, "=", S*, a quote, "clsid:", a known class id, a quote.
bool NamesProcessorClassAt(std::string_view text, std::size_t afterClassid)
{
    Cursor cursor(text, afterClassid, true);
    cursor.letterS();
    if (!cursor.literal("=")) return false;
    cursor.letterS();
    return cursor.quote() && cursor.literal("clsid:") &&
           cursor.oneOf({kElementFactoryClassIdText, kOtherProcessorClassId}) && cursor.quote();
}

bool NamesProcessorClass(std::string_view text)
{
    constexpr std::string_view kClassid = "classid";
    for (std::size_t at = FindIgnoringCase(text, kClassid); at != std::string_view::npos;
         at = FindIgnoringCase(text, kClassid, at + 1)) {
        if (NamesProcessorClassAt(text, at + kClassid.size())) return true;
    }
    return false;
}

}  // namespace

bool UsesXFormsNamespace(std::string_view text, bool utf16)
{
    constexpr std::string_view kXmlns = "xmlns";
    // The first "=" after each declaration, found once for all the
    // declarations before it, so that the search stays linear.
    std::size_t equals = 0;
    for (std::size_t at = text.find(kXmlns); at != std::string_view::npos; at = text.find(kXmlns, at + 1)) {
        const std::size_t after = at + kXmlns.size();
        if (equals != std::string_view::npos && equals < after) equals = text.find('=', after);
        if (DeclaresXFormsAt(text, after, equals)) return true;
    }
    return !utf16 && text.find("<canvas") != std::string_view::npos;
}

bool ReferencesProcessor(std::string_view text)
{
    return NamesProcessorClass(text) ||
           FindIgnoringCase(text, kOtherProcessorScript) != std::string_view::npos ||
           FindIgnoringCase(text, kOtherProcessorGuid) != std::string_view::npos;
}

bool CarriesEngineObject(std::string_view text)
{
    const std::size_t object = FindIgnoringCase(text, "<object");
    if (object == std::string_view::npos) return false;
    constexpr std::string_view kClassid = "classid=";
    for (std::size_t at = FindIgnoringCase(text, kClassid, object + 7); at != std::string_view::npos;
         at = FindIgnoringCase(text, kClassid, at + 1)) {
        Cursor cursor(text, at + kClassid.size(), true);
        if (cursor.quote() && cursor.literal("clsid:") && cursor.literal(kElementFactoryClassIdText) &&
            cursor.quote() && cursor.literal(" "))
            return true;
    }
    return false;
}

}  // namespace page_detection
