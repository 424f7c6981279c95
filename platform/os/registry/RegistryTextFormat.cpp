/*
 * Converts between strings and numbers in memory and the quoted, escaped text that the registry
 * file and scripts use. Quote writes only escapes that Unescape reads back, and it escapes every
 * backslash and quote, so any byte string survives Quote followed by Unquote. The rest checks type
 * names, 32-bit numbers and key names.
 */
#include "platform/os/registry/RegistryTextFormat.h"

#include <charconv>

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

bool IsControl(unsigned char character)
{
    return character < 0x20 || character == 0x7f;
}

void AppendEscaped(std::string& out, unsigned char character)
{
    switch (character) {
        case '\\':
            out += "\\\\";
            return;
        case '"':
            out += "\\\"";
            return;
        case '\n':
            out += "\\n";
            return;
        case '\r':
            out += "\\r";
            return;
        case '\t':
            out += "\\t";
            return;
    }
    // Bytes from 0x80 up pass through unchanged; the unsigned type keeps them out of the control
    // range.
    if (!IsControl(character)) {
        out += static_cast<char>(character);
        return;
    }
    // Two lowercase hex digits follow, so 0x1b becomes \x1b.
    out += "\\x";
    out += kHexDigits[character >> 4];
    out += kHexDigits[character & 0xf];
}

// The character an escape stands for; `escape` starts after the backslash.
// Sets `length` to the characters of the escape.
std::optional<char> Unescape(std::string_view escape, std::size_t* length)
{
    *length = 1;
    if (escape.empty()) return std::nullopt;
    switch (escape[0]) {
        case '\\':
            return '\\';
        case '"':
            return '"';
        case 'n':
            return '\n';
        case 'r':
            return '\r';
        case 't':
            return '\t';
        case 'x':
            break;
        default:
            return std::nullopt;
    }
    unsigned value = 0;
    // Exactly two hex digits must follow x: in "x1b", the digits 1 and b give 27 with length 3.
    if (escape.size() < 3) return std::nullopt;
    auto [end, error] = std::from_chars(escape.data() + 1, escape.data() + 3, value, 16);
    if (error != std::errc() || end != escape.data() + 3) return std::nullopt;
    *length = 3;
    return static_cast<char>(value);
}

}  // namespace

std::string RegistryTextFormat::Quote(std::string_view text)
{
    std::string quoted = "\"";
    for (char character : text) AppendEscaped(quoted, static_cast<unsigned char>(character));
    return quoted + "\"";
}

std::optional<std::string> RegistryTextFormat::Unquote(std::string_view text, std::size_t* length)
{
    if (text.empty() || text[0] != '"') return std::nullopt;
    std::string unquoted;
    for (std::size_t i = 1; i < text.size(); ++i) {
        // length is set only on success. Example: "a\x41b" takes 8 characters and gives aAb.
        if (text[i] == '"') {
            *length = i + 1;
            return unquoted;
        }
        if (text[i] != '\\') {
            unquoted += text[i];
            continue;
        }
        std::size_t escapeLength = 0;
        auto character = Unescape(text.substr(i + 1), &escapeLength);
        if (!character) return std::nullopt;
        unquoted += *character;
        // i still points at the backslash. Adding the escape's length lands on its last character,
        // and the loop's ++i moves past it.
        i += escapeLength;
    }
    return std::nullopt;
}

std::string_view RegistryTextFormat::TypeName(RegistryValueType type)
{
    switch (type) {
        case REG_SZ:
            return "REG_SZ";
        case REG_EXPAND_SZ:
            return "REG_EXPAND_SZ";
        case REG_DWORD:
            return "REG_DWORD";
    }
    return {};
}

std::optional<RegistryValueType> RegistryTextFormat::ParseTypeName(std::string_view name)
{
    // Matching is exact and case-sensitive.
    for (RegistryValueType type : {REG_SZ, REG_EXPAND_SZ, REG_DWORD}) {
        if (name == TypeName(type)) return type;
    }
    return std::nullopt;
}

std::optional<std::uint32_t> RegistryTextFormat::ParseDword(std::string_view text)
{
    int base = 10;
    // Example: "0x1F" gives 31. "4294967296" is out of range for 32 bits, and "0x" alone is empty
    // after the prefix; both give no value.
    if (text.starts_with("0x") || text.starts_with("0X")) {
        text.remove_prefix(2);
        base = 16;
    }
    std::uint32_t number = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number, base);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return number;
}

bool RegistryTextFormat::IsKeyName(std::string_view name)
{
    if (name.empty()) return false;
    for (char character : name) {
        // The cast keeps bytes from 0x80 up from turning negative, so they are allowed rather than
        // taken for control characters.
        if (character == '\\' || IsControl(static_cast<unsigned char>(character))) return false;
    }
    return true;
}
