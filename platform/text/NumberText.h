#pragma once
#include <optional>
#include <string>
#include <string_view>

// The one place where numbers become text and text becomes numbers. Every
// conversion uses "." as the decimal separator, whatever the process locale.
namespace number_text {

// XPath's string() of a number: "NaN", "Infinity", "-Infinity", integers
// without a decimal point, others in plain decimal notation with the fewest
// digits that read back as the same double (never an exponent).
std::string FormatNumber(double value);

// XPath's number() of a string: optional white space, an optional "-", digits
// with at most one ".", optional white space; anything else is NaN.
double ParseXPathNumber(std::string_view text);

// A decimal number that must fill the whole text (sign, fraction and exponent
// allowed, surrounding white space allowed); nullopt when it does not.
std::optional<double> ParseDecimal(std::string_view text);

}  // namespace number_text
