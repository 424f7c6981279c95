#pragma once
#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>

// The name of a parameterised test case made from a text of the case (an
// expression, a path): its number, then its letters and digits with every
// other character as '_', so that "/r/a/@id" is case "1_r_a_id".
inline std::string CaseName(std::size_t index, std::string_view text)
{
    std::string name = std::to_string(index);
    name += '_';
    for (char c : text) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}
