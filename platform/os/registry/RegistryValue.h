#pragma once
#include <cstdint>
#include <string>

// The kinds of data a registry value holds, numbered as the system numbers them.
enum RegistryValueType : std::uint32_t {
    REG_SZ = 1,         // text
    REG_EXPAND_SZ = 2,  // text in which %NAME% stands for an environment variable
    REG_DWORD = 4,      // a 32-bit number
};

// One value's data: its type and its text or number.
class RegistryValue {
public:
    static RegistryValue String(std::string text);
    static RegistryValue ExpandString(std::string text);
    static RegistryValue Dword(std::uint32_t number);

    RegistryValueType type() const { return type_; }
    // The text of REG_SZ and REG_EXPAND_SZ ("" for REG_DWORD).
    const std::string& text() const { return text_; }
    // The number of REG_DWORD (0 for text).
    std::uint32_t dword() const { return dword_; }
    bool isText() const { return type_ != REG_DWORD; }
    // The text with each %NAME% of REG_EXPAND_SZ replaced by the environment
    // variable NAME; a name that is not set stays as written.
    std::string expandedText() const;

    friend bool operator==(const RegistryValue&, const RegistryValue&) = default;

private:
    RegistryValue(RegistryValueType type, std::string text, std::uint32_t dword);

    RegistryValueType type_;
    std::string text_;
    std::uint32_t dword_;
};

// A value with its name; the default value of a key has the empty name.
struct RegistryNamedValue {
    std::string name;
    RegistryValue value;

    friend bool operator==(const RegistryNamedValue&, const RegistryNamedValue&) = default;
};
