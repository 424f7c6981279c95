/*
 * Decodes HTML character references in text. appendDecoded copies the text up to each "&", then
 * tries a numeric or named reference there. When neither matches, it keeps the "&" literally and
 * moves on one character. The named table is built once on first use from a few fixed entries and
 * the Latin-1 names.
 */
#include "host/html/HtmlCharacterReferences.h"

#include <array>
#include <string>
#include <unordered_map>

#include "host/html/HtmlInputDecoder.h"

namespace {

// The names of U+00A0 … U+00FF in order.
constexpr std::array<std::string_view, 96> kLatin1Names = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",
    "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",
    "acute",  "micro",  "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12",
    "frac34", "iquest", "Agrave", "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil",
    "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde",
    "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",   "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",
    "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",
    "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",
    "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash", "ugrave",
    "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};

const std::unordered_map<std::string_view, char32_t>& NamedReferences()
{
    static const auto table = [] {
        std::unordered_map<std::string_view, char32_t> names = {
            {"amp", U'&'},     {"lt", U'<'},      {"gt", U'>'},       {"quot", U'"'},    {"apos", U'\''},
            {"ndash", 0x2013}, {"mdash", 0x2014}, {"lsquo", 0x2018},  {"rsquo", 0x2019}, {"ldquo", 0x201C},
            {"rdquo", 0x201D}, {"bull", 0x2022},  {"hellip", 0x2026}, {"euro", 0x20AC},  {"trade", 0x2122}};
        // Each Latin-1 name maps to 0xA0 plus its index: "eacute" at index 73 gives 0xE9.
        for (std::size_t i = 0; i < kLatin1Names.size(); ++i) names.emplace(kLatin1Names[i], 0xA0 + i);
        return names;
    }();
    return table;
}

// No table name is longer than this, so the name scan stops after this many characters.
constexpr std::size_t kLongestName = 8;
constexpr char32_t kLargestCodePoint = 0x10FFFF;

bool IsAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsAsciiAlphanumeric(char c)
{
    return IsAsciiDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

int HexValue(char c)
{
    if (IsAsciiDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

void HtmlCharacterReferences::appendDecoded(std::string& out, std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t ampersand = text.find('&', i);
        // With no "&" left, ampersand is npos, and substr takes the rest of the text.
        out.append(text.substr(i, ampersand - i));
        if (ampersand == std::string_view::npos) return;
        const std::size_t used = appendReference(out, text.substr(ampersand));
        if (used == 0) out += '&';
        // Advances past the whole reference, or past only the "&" when nothing was decoded, so the
        // text after it is still scanned.
        i = ampersand + (used == 0 ? 1 : used);
    }
}

std::string HtmlCharacterReferences::decode(std::string_view text)
{
    std::string out;
    appendDecoded(out, text);
    return out;
}

std::size_t HtmlCharacterReferences::appendReference(std::string& out, std::string_view text)
{
    // Called with text[0] == '&'. "&#" starts a numeric reference, and everything else is tried as
    // a name.
    if (text.size() > 1 && text[1] == '#') return appendNumericReference(out, text);
    return appendNamedReference(out, text);
}

std::size_t HtmlCharacterReferences::appendNumericReference(std::string& out, std::string_view text)
{
    const bool isHex = text.size() > 2 && (text[2] == 'x' || text[2] == 'X');
    const int base = isHex ? 16 : 10;
    std::size_t i = isHex ? 3 : 2;
    const std::size_t firstDigit = i;
    char32_t value = 0;
    for (; i < text.size(); ++i) {
        const int digit = isHex ? HexValue(text[i]) : (IsAsciiDigit(text[i]) ? text[i] - '0' : -1);
        if (digit < 0) break;
        // Digits stop adding once the value passes U+10FFFF. This keeps char32_t from overflowing
        // and still leaves the value too large, so "&#x110000;" and longer digit runs give U+FFFD.
        if (value <= kLargestCodePoint) value = value * base + static_cast<char32_t>(digit);
    }
    // "&#;" or "&#x" with no digits decodes nothing, so the "&" stays literal.
    if (i == firstDigit) return 0;
    if (i < text.size() && text[i] == ';') ++i;
    const bool isSurrogate = value >= 0xD800 && value <= 0xDFFF;
    HtmlInputDecoder::appendUtf8(out,
                                 value == 0 || isSurrogate || value > kLargestCodePoint ? 0xFFFD : value);
    // The count includes the optional ";": "&#233;" uses 6 characters and appends "é".
    return i;
}

std::size_t HtmlCharacterReferences::appendNamedReference(std::string& out, std::string_view text)
{
    std::size_t end = 1;
    while (end < text.size() && end <= kLongestName && IsAsciiAlphanumeric(text[end])) ++end;
    // An empty name, text that ends before a ";", or a name followed by something else is not a
    // reference. Traced: "&amp;" ends at end 4, on ";", and uses 5 characters.
    if (end == 1 || end >= text.size() || text[end] != ';') return 0;
    const auto& names = NamedReferences();
    const auto found = names.find(text.substr(1, end - 1));
    if (found == names.end()) return 0;
    HtmlInputDecoder::appendUtf8(out, found->second);
    return end + 1;
}
