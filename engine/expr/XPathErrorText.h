#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// How error messages about an expression name it: once, in quotes, and when
// it is long only the stretch around the fault.
namespace xpath_error_text {

// The expression in double quotes; a long one is cut to the part around
// `position` (a byte offset), with "..." where text was left out.
std::string Quoted(std::string_view expression, std::size_t position = 0);

// "<cause> at character <position + 1> of <quoted expression>".
std::string DescribeFault(const std::string& cause, std::string_view expression, std::size_t position);

}  // namespace xpath_error_text
