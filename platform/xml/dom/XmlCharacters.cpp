/*
 * Checks that text is UTF-8 made only of characters XML allows. WhyNotXmlText steps through the
 * text one character at a time with DecodeAt and tests each one with IsXmlCharacter. It stops at
 * the first fault and reports its 1-based byte position.
 */
#include "platform/xml/dom/XmlCharacters.h"

#include <cstdint>
#include <cstdio>
#include <optional>

namespace xml_characters {

namespace {

bool IsXmlCharacter(std::uint32_t character)
{
    // Below U+0020 only tab, line feed and carriage return are allowed.
    if (character < 0x20) return character == 0x9 || character == 0xA || character == 0xD;
    if (character <= 0xD7FF) return true;
    // Surrogates U+D800–U+DFFF are refused here, and U+FFFE and U+FFFF are refused below.
    if (character < 0xE000) return false;
    if (character <= 0xFFFD) return true;
    return character >= 0x10000 && character <= 0x10FFFF;
}

// The character that starts at `at` and its length in bytes, or nothing
// when the bytes there are not UTF-8 (overlong forms, surrogates and
// values past U+10FFFF included).
std::optional<std::pair<std::uint32_t, std::size_t>> DecodeAt(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t index) { return static_cast<unsigned char>(text[index]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return std::pair{static_cast<std::uint32_t>(lead), std::size_t{1}};
    std::size_t length = 0;
    std::uint32_t character = 0, smallest = 0;
    if ((lead & 0xE0) == 0xC0) {
        // The bytes C0 80 decode to 0, which is below smallest, so this overlong form is rejected.
        length = 2, character = lead & 0x1Fu, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, character = lead & 0x0Fu, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, character = lead & 0x07u, smallest = 0x10000;
    } else {
        return std::nullopt;
    }
    // A sequence cut off by the end of the text is refused.
    if (at + length > text.size()) return std::nullopt;
    for (std::size_t index = 1; index < length; ++index) {
        if ((byte(at + index) & 0xC0) != 0x80) return std::nullopt;
        character = (character << 6) | (byte(at + index) & 0x3Fu);
    }
    if (character < smallest || character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF))
        return std::nullopt;
    return std::pair{character, length};
}

std::string CodePoint(std::uint32_t character)
{
    char text[16];
    // Pads to at least four hex digits: 0x1 gives "U+0001", and 0x10FFFF keeps all six.
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(character));
    return text;
}

}  // namespace

std::string WhyNotXmlText(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        auto decoded = DecodeAt(text, at);
        // at counts from 0, so one is added for the message.
        if (!decoded) return "byte " + std::to_string(at + 1) + " is not UTF-8 text";
        if (!IsXmlCharacter(decoded->first))
            return "byte " + std::to_string(at + 1) + " is " + CodePoint(decoded->first) +
                   ", a character XML cannot hold";
        at += decoded->second;
    }
    return "";
}

}  // namespace xml_characters
