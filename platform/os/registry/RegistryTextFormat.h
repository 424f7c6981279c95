#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/os/registry/RegistryValue.h"

// The pieces of the registry's text forms (its file and its scripts): quoted
// strings, type names, numbers and the names a key may have.
class RegistryTextFormat {
public:
    // "text" with \\, \", \n, \r, \t and \xHH for other control characters.
    static std::string Quote(std::string_view text);
    // Reads a quoted string at the start of `text`; sets `length` to the
    // characters it took. Empty when the string is not closed or has a bad escape.
    static std::optional<std::string> Unquote(std::string_view text, std::size_t* length);

    static std::string_view TypeName(RegistryValueType type);
    static std::optional<RegistryValueType> ParseTypeName(std::string_view name);

    // A 32-bit number in decimal or in hexadecimal after "0x".
    static std::optional<std::uint32_t> ParseDword(std::string_view text);

    // Whether a key may have this name: not empty, no backslash (it parts the
    // keys of a path) and no control character (the file holds one key a line).
    static bool IsKeyName(std::string_view name);

    // How deep keys nest below a root at most. The file names every key by
    // its whole path, so deeper keys would make it grow with the square of
    // the depth.
    static constexpr std::size_t kMostKeyDepth = 512;
};
