/*
 * Text tests that decide how the HTML filter treats a page: whether it declares the XForms
 * namespace, whether it names another forms processor, and whether it carries the engine's object
 * tag. Each test walks the occurrences of a keyword, checks a short pattern after each with
 * PatternCursor, and stops at the first match.
 */
#include "pagefilter/filters/PageDetection.h"

#include <algorithm>

#include "common/ElementFactoryClassId.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/PatternCursor.h"

namespace page_detection {
namespace {

bool IsLetterS(char c)
{
    return c == 'S';
}
bool IsLetterSIgnoringCase(char c)
{
    return c == 'S' || c == 's';
}

std::size_t FindIgnoringCase(std::string_view text, std::string_view word, std::size_t from = 0)
{
    // from is clamped, so a start past the end yields npos rather than an iterator past the end.
    auto found = std::search(text.begin() + static_cast<std::ptrdiff_t>(std::min(from, text.size())),
                             text.end(), word.begin(), word.end(),
                             [](char x, char y) { return AsciiCase::toLower(x) == AsciiCase::toLower(y); });
    return found == text.end() ? std::string_view::npos : static_cast<std::size_t>(found - text.begin());
}

// After "xmlns": an optional ":" with at least one character before the
// first "=" (at `equals`, npos when there is none), the "=", letters S,
// then the namespace in matching quotes.
bool DeclaresXFormsAt(std::string_view text, std::size_t afterXmlns, std::size_t equals)
{
    PatternCursor cursor(text, afterXmlns, false);
    // With a ":", the prefix is not read: the cursor jumps to the first "=", whatever lies
    // between. For "xmlns:=" equals is at the cursor, and the declaration is rejected.
    if (cursor.literal(":")) {
        if (equals == std::string_view::npos || equals == cursor.position()) return false;
        cursor = PatternCursor(text, equals, false);
    }
    // Without a ":", the "=" must directly follow "xmlns".
    if (!cursor.literal("=")) return false;
    // The pattern's "\S" stands for the letter S itself.
    cursor.skipWhile(IsLetterS);
    const char quote = cursor.quote();
    // The closing quote must be the same character as the opening one.
    return quote && cursor.literal(kXFormsNamespace) && cursor.literal(std::string_view(&quote, 1));
}

// classid, S*, "=", S*, a quote, "clsid:", a known class id, a quote.
bool NamesProcessorClassAt(std::string_view text, std::size_t afterClassid)
{
    PatternCursor cursor(text, afterClassid, true);
    cursor.skipWhile(IsLetterSIgnoringCase);
    if (!cursor.literal("=")) return false;
    cursor.skipWhile(IsLetterSIgnoringCase);
    // Here the two quotes need not match.
    return cursor.quote() && cursor.literal("clsid:") &&
           cursor.oneOf({kElementFactoryClassIdText, kOtherProcessorClassId}) && cursor.quote();
}

bool NamesProcessorClass(std::string_view text)
{
    constexpr std::string_view kClassid = "classid";
    for (std::size_t at = FindIgnoringCase(text, kClassid); at != std::string_view::npos;
         at = FindIgnoringCase(text, kClassid, at + 1)) {
        // Every case-insensitive "classid" is tried, so an earlier one that fails does not hide a
        // later one.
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
        // E.g. in xmlns="a" xmlns:xf="NS", equals is 5 for the first declaration; for the second,
        // after is 15, so the search moves on and finds 18.
        if (equals != std::string_view::npos && equals < after) equals = text.find('=', after);
        if (DeclaresXFormsAt(text, after, equals)) return true;
    }
    // When no declaration matches, a lower-case "<canvas" counts as well, but only for text that
    // is not UTF-16.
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
    // Only "classid=" after the first "<object" is tried, starting just past those 7 characters;
    // it need not lie inside that tag. A match also needs a space after the closing quote.
    for (std::size_t at = FindIgnoringCase(text, kClassid, object + 7); at != std::string_view::npos;
         at = FindIgnoringCase(text, kClassid, at + 1)) {
        PatternCursor cursor(text, at + kClassid.size(), true);
        if (cursor.quote() && cursor.literal("clsid:") && cursor.literal(kElementFactoryClassIdText) &&
            cursor.quote() && cursor.literal(" "))
            return true;
    }
    return false;
}

}  // namespace page_detection
