/*
 * Writes arbitrary bytes as a JSON string literal that is valid UTF-8. AppendQuoted walks the
 * bytes once. SequenceLength checks each non-ASCII sequence: valid ones are copied unchanged, and
 * each byte that starts no valid sequence becomes U+FFFD. ASCII quotes, backslashes, control bytes
 * and "<" are escaped, and Quoted wraps AppendQuoted to fill a fresh string.
 */
#include "host/live/JsonText.h"

namespace json_text {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The length of the UTF-8 sequence at text[i], or 0 when it is not one.
std::size_t SequenceLength(std::string_view text, std::size_t i)
{
    // Leads 0xC2–0xDF start two bytes, 0xE0–0xEF three and 0xF0–0xF4 four. Continuation bytes,
    // 0xC0, 0xC1 and 0xF5 and above give 0.
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    unsigned minimum = 0;
    unsigned value = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        minimum = 0x80;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        minimum = 0x800;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        minimum = 0x10000;
        value = lead & 0x07;
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) return 0;
        value = (value << 6) | (next & 0x3F);
    }
    // Rejects overlong forms, values past U+10FFFF and surrogates. E2 82 AC builds 0x2, then 0x82,
    // then 0x20AC, which is at least 0x800, so the length is 3. E0 80 80 builds 0 and is refused.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    return length;
}

}  // namespace

void AppendQuoted(std::string& out, std::string_view text)
{
    constexpr std::string_view kHex = "0123456789abcdef";
    out.push_back('"');
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x80) {
            const std::size_t length = SequenceLength(text, i);
            // Only the bad byte is replaced and scanning resumes at the next one, so C3 followed
            // by "(" becomes U+FFFD then an ordinary "(".
            if (length == 0) {
                out += kReplacement;
                ++i;
            } else {
                out.append(text.substr(i, length));
                i += length;
            }
            continue;
        }
        switch (byte) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '<':
                out += "\\u003c";
                break;
            default:
                if (byte < 0x20) {
                    out += "\\u00";
                    out.push_back(kHex[byte >> 4]);
                    out.push_back(kHex[byte & 0xF]);
                } else {
                    out.push_back(static_cast<char>(byte));
                }
        }
        ++i;
    }
    out.push_back('"');
}

std::string Quoted(std::string_view text)
{
    std::string out;
    AppendQuoted(out, text);
    return out;
}

}  // namespace json_text
