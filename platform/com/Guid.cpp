/*
 * Formats a Guid as braced upper-case text and parses that text back. parse checks the total
 * length first. TakeHex and TakeDash then consume the view piece by piece: 8 digits, 4, 4, then
 * eight two-digit bytes with a dash after the second. Because the pieces add up to exactly 36
 * characters, the length check alone ensures nothing is left over. Any bad digit or missing dash
 * yields nullopt.
 */
#include "platform/com/Guid.h"

#include <cstdio>

namespace {

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads `count` hexadecimal digits from the front of `text` and consumes them.
std::optional<std::uint64_t> TakeHex(std::string_view& text, std::size_t count)
{
    if (text.size() < count) return std::nullopt;
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        int digit = HexDigitValue(text[i]);
        if (digit < 0) return std::nullopt;
        // Each digit adds four bits; with at most eight digits the value stays within 32 bits.
        value = (value << 4) | static_cast<std::uint64_t>(digit);
    }
    text.remove_prefix(count);
    return value;
}

bool TakeDash(std::string_view& text)
{
    if (text.empty() || text.front() != '-') return false;
    text.remove_prefix(1);
    return true;
}

}  // namespace

std::string Guid::toString() const
{
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", data1, data2,
                  data3, data4[0], data4[1], data4[2], data4[3], data4[4], data4[5], data4[6], data4[7]);
    return buffer;
}

std::optional<Guid> Guid::parse(std::string_view text)
{
    // Braces are removed only when both are present on 38 characters; a single brace leaves a
    // length other than 36 and fails the next check.
    if (text.size() == 38 && text.front() == '{' && text.back() == '}') text = text.substr(1, 36);
    if (text.size() != 36) return std::nullopt;
    Guid guid;
    auto first = TakeHex(text, 8);
    if (!first || !TakeDash(text)) return std::nullopt;
    auto second = TakeHex(text, 4);
    if (!second || !TakeDash(text)) return std::nullopt;
    auto third = TakeHex(text, 4);
    if (!third || !TakeDash(text)) return std::nullopt;
    guid.data1 = static_cast<std::uint32_t>(*first);
    guid.data2 = static_cast<std::uint16_t>(*second);
    guid.data3 = static_cast<std::uint16_t>(*third);
    for (std::size_t i = 0; i < 8; ++i) {
        if (i == 2 && !TakeDash(text)) return std::nullopt;
        auto byte = TakeHex(text, 2);
        if (!byte) return std::nullopt;
        guid.data4[i] = static_cast<std::uint8_t>(*byte);
    }
    return guid;
}
