/*
 * Values are made only through the three factories, which leave the unused text empty or the
 * unused number 0, so the defaulted equality compares like with like. expandedText returns the
 * text unchanged except for REG_EXPAND_SZ, where it scans %NAME% pairs from left to right.
 */
#include "platform/os/registry/RegistryValue.h"

#include <cstdlib>

RegistryValue::RegistryValue(RegistryValueType type, std::string text, std::uint32_t dword)
    : type_(type), text_(std::move(text)), dword_(dword)
{
}

RegistryValue RegistryValue::String(std::string text)
{
    return RegistryValue(REG_SZ, std::move(text), 0);
}

RegistryValue RegistryValue::ExpandString(std::string text)
{
    return RegistryValue(REG_EXPAND_SZ, std::move(text), 0);
}

RegistryValue RegistryValue::Dword(std::uint32_t number)
{
    return RegistryValue(REG_DWORD, {}, number);
}

std::string RegistryValue::expandedText() const
{
    if (type_ != REG_EXPAND_SZ) return text_;
    std::string expanded;
    std::size_t position = 0;
    while (position < text_.size()) {
        std::size_t open = text_.find('%', position);
        std::size_t close = open == std::string::npos ? std::string::npos : text_.find('%', open + 1);
        // A % with no closing % ends the scan, and the rest is copied as written.
        if (close == std::string::npos) break;
        const char* variable = std::getenv(text_.substr(open + 1, close - open - 1).c_str());
        expanded += text_.substr(position, open - position);
        if (variable) {
            expanded += variable;
            position = close + 1;
        } else {
            // Not a variable: the first % stays and the second may open a name.
            expanded += '%';
            // For %NOPE%HOME% with only HOME set, NOPE keeps its first %, and HOME's % pair is
            // replaced: the result is %NOPE followed by HOME's value.
            position = open + 1;
        }
    }
    return expanded + text_.substr(std::min(position, text_.size()));
}
