#pragma once
#include <string>
#include <string_view>

// Entities and numeric character references in text and attribute values.
// Named references: amp lt gt quot apos, the Latin-1 set (nbsp … yuml) and a
// few common typographic ones (ndash mdash lsquo rsquo ldquo rdquo bull
// hellip euro trade); the name must end with ";". Numeric references
// ("&#233;", "&#xE9;") may omit the ";"; 0, surrogates and values past
// U+10FFFF give U+FFFD. Anything else stays literal, "&" included.
class HtmlCharacterReferences {
public:
    static void appendDecoded(std::string& out, std::string_view text);
    static std::string decode(std::string_view text);

private:
    // Decodes the reference at text[0] == '&'; returns the characters used, 0 if none.
    static std::size_t appendReference(std::string& out, std::string_view text);
    static std::size_t appendNumericReference(std::string& out, std::string_view text);
    static std::size_t appendNamedReference(std::string& out, std::string_view text);
};
