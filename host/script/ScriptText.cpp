/*
 * Converts text between UTF-8 and CESU-8. Each sequence is decoded by DecodeSequence, which
 * accepts surrogate code points, and written again by AppendEncoded. ToScript splits a character
 * above U+FFFF into two encoded surrogates, and FromScript joins a high surrogate followed by a
 * low one back into one character. Pure ASCII is returned unchanged in both directions.
 */
#include "host/script/ScriptText.h"

#include <cstdint>

namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

bool IsAscii(std::string_view text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

bool IsHighSurrogate(char32_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char32_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}
bool IsSurrogate(char32_t c)
{
    return c >= 0xD800 && c <= 0xDFFF;
}

// The length of the sequence a lead byte starts; 0 when it cannot start one.
int SequenceLength(std::uint8_t lead)
{
    if (lead < 0x80) return 1;
    // Bytes 0x80 to 0xBF are continuation bytes and 0xC0 and 0xC1 could only start overlong forms;
    // from 0xF5 on, a value would pass U+10FFFF.
    if (lead < 0xC2) return 0;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    return lead < 0xF5 ? 4 : 0;
}

// Decodes one sequence of up to four bytes at position, surrogates included,
// and moves past it; a malformed sequence gives U+FFFD and skips one byte.
char32_t DecodeSequence(std::string_view text, std::size_t& position)
{
    const auto byteAt = [&](std::size_t index) { return static_cast<std::uint8_t>(text[index]); };
    const std::uint8_t lead = byteAt(position);
    const int length = SequenceLength(lead);
    // A sequence cut off by the end of the text is malformed too.
    if (length == 0 || position + length > text.size()) {
        ++position;
        return kReplacementCharacter;
    }
    // The lead keeps its low 7 - length bits: for the three-byte lead 0xE2, 0x7F >> 3 is 0x0F,
    // giving 2.
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        const std::uint8_t next = byteAt(position + i);
        if ((next & 0xC0) != 0x80) {
            ++position;
            return kReplacementCharacter;
        }
        code = (code << 6) | (next & 0x3F);
    }
    constexpr char32_t kSmallestOfLength[] = {0, 0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms, such as E0 80 80 decoding to 0, which is below 0x800, and values
    // past U+10FFFF; surrogates pass.
    if (code < kSmallestOfLength[length] || code > 0x10FFFF) {
        ++position;
        return kReplacementCharacter;
    }
    position += length;
    return code;
}

void AppendEncoded(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace

std::string ScriptText::ToScript(std::string_view utf8)
{
    if (IsAscii(utf8)) return std::string(utf8);
    std::string out;
    // A four-byte UTF-8 character becomes six bytes, so the output grows by at most half again.
    out.reserve(utf8.size() + utf8.size() / 2);
    for (std::size_t position = 0; position < utf8.size();) {
        char32_t code = DecodeSequence(utf8, position);
        // Surrogates written directly in the input are never paired here, only replaced.
        if (IsSurrogate(code)) code = kReplacementCharacter;
        if (code < 0x10000) {
            AppendEncoded(out, code);
            continue;
        }
        // For U+1F600, 0xF600 remains, giving high 0xD83D and low 0xDE00.
        code -= 0x10000;
        AppendEncoded(out, 0xD800 + (code >> 10));
        AppendEncoded(out, 0xDC00 + (code & 0x3FF));
    }
    return out;
}

std::string ScriptText::FromScript(std::string_view cesu8)
{
    if (IsAscii(cesu8)) return std::string(cesu8);
    std::string out;
    // The output never exceeds the input: a six-byte pair becomes four bytes.
    out.reserve(cesu8.size());
    for (std::size_t position = 0; position < cesu8.size();) {
        char32_t code = DecodeSequence(cesu8, position);
        // The low half is decoded into a copy of the position, so a next sequence that is not a
        // low surrogate is decoded again on its own turn.
        if (IsHighSurrogate(code) && position < cesu8.size()) {
            std::size_t afterLow = position;
            const char32_t low = DecodeSequence(cesu8, afterLow);
            if (IsLowSurrogate(low)) {
                // 0xD83D and 0xDE00 give 0x10000 + (0x3D << 10) + 0x200, which is 0x1F600.
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                position = afterLow;
            }
        }
        // A high half without a low one, or a lone low half, becomes U+FFFD.
        AppendEncoded(out, IsSurrogate(code) ? kReplacementCharacter : code);
    }
    return out;
}
