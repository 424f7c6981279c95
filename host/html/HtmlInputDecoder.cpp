/*
 * Turns raw page bytes into well-formed UTF-8. toUtf8 picks the encoding from a leading byte-order
 * mark, with no mark meaning UTF-8. UTF-8 goes through repairUtf8 and UTF-16 through fromUtf16.
 * Both emit code points with appendUtf8, replacing invalid input with U+FFFD one unit at a time.
 */
#include "host/html/HtmlInputDecoder.h"

namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

bool StartsWith(std::string_view bytes, std::string_view mark)
{
    return bytes.substr(0, mark.size()) == mark;
}

}  // namespace

std::string HtmlInputDecoder::toUtf8(std::string_view bytes)
{
    // The mark is dropped from the output in each case.
    if (StartsWith(bytes, "\xEF\xBB\xBF")) return repairUtf8(bytes.substr(3));
    if (StartsWith(bytes, "\xFF\xFE")) return fromUtf16(bytes.substr(2), false);
    if (StartsWith(bytes, "\xFE\xFF")) return fromUtf16(bytes.substr(2), true);
    return repairUtf8(bytes);
}

std::string HtmlInputDecoder::repairUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t length = validSequenceLength(text.substr(i));
        // Only the one bad byte is replaced. The following continuation bytes then fail as leads
        // too, so a cut-off 3-byte sequence becomes one U+FFFD per byte.
        if (length == 0) {
            appendUtf8(out, kReplacementCharacter);
            ++i;
            continue;
        }
        out.append(text.data() + i, length);
        i += length;
    }
    return out;
}

// Does no validation; callers pass code points at or below U+10FFFF. Traced: 0xE9 gives 0xC3 0xA9.
void HtmlInputDecoder::appendUtf8(std::string& out, char32_t codePoint)
{
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

// Pairs surrogates; a lone surrogate or a dangling last byte becomes U+FFFD.
std::string HtmlInputDecoder::fromUtf16(std::string_view bytes, bool bigEndian)
{
    auto unitAt = [&](std::size_t i) -> char32_t {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        return bigEndian ? (first << 8) | second : (second << 8) | first;
    };
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        char32_t unit = unitAt(i);
        const bool isHigh = unit >= 0xD800 && unit <= 0xDBFF;
        const bool isLow = unit >= 0xDC00 && unit <= 0xDFFF;
        // A high unit pairs only with a following low unit whose two bytes exist. D83D DE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (isHigh && i + 3 < bytes.size() && unitAt(i + 2) >= 0xDC00 && unitAt(i + 2) <= 0xDFFF) {
            unit = 0x10000 + ((unit - 0xD800) << 10) + (unitAt(i + 2) - 0xDC00);
            i += 2;
        } else if (isHigh || isLow || unit == 0) {
            unit = kReplacementCharacter;
        }
        appendUtf8(out, unit);
    }
    if (i < bytes.size()) appendUtf8(out, kReplacementCharacter);
    return out;
}

std::size_t HtmlInputDecoder::validSequenceLength(std::string_view text)
{
    const auto lead = static_cast<unsigned char>(text[0]);
    // The zero byte is left out here and falls through to return 0, so NUL becomes U+FFFD.
    if (lead != 0 && lead < 0x80) return 1;
    std::size_t length = 0;
    char32_t minimum = 0;
    char32_t codePoint = 0;
    // Leads 0xC0 and 0xC1 could only encode overlong 2-byte forms and are rejected. Leads above
    // 0xF4 would exceed U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, minimum = 0x80, codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, minimum = 0x800, codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, minimum = 0x10000, codePoint = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto continuation = static_cast<unsigned char>(text[i]);
        if ((continuation & 0xC0) != 0x80) return 0;
        codePoint = (codePoint << 6) | (continuation & 0x3F);
    }
    const bool isSurrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    // minimum rejects overlong forms, for example E0 80 80 decodes to 0, which is below 0x800, and
    // the checks also reject values past U+10FFFF and UTF-16 surrogates.
    if (codePoint < minimum || codePoint > 0x10FFFF || isSurrogate) return 0;
    return length;
}
