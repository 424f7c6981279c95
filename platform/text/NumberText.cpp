/*
 * Converts between doubles and text without reading the process locale. FormatNumber uses to_chars
 * in fixed notation. ParseXPathNumber checks the XPath number form itself before calling
 * from_chars. ParseDecimal uses strtod_l with a C locale made once.
 */
#include "platform/text/NumberText.h"

#include <locale.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/text/CharacterClasses.h"

namespace number_text {

namespace {

using namespace character_class;

}  // namespace

std::string FormatNumber(double value)
{
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    // Negative zero compares equal to 0, so it gives "0" and not "-0".
    if (value == 0) return "0";  // also for negative zero
    // Plain notation of the largest and the smallest doubles runs to a few hundred characters,
    // which fits here.
    char buffer[400];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (error != std::errc()) return "NaN";
    return std::string(buffer, end);
}

double ParseXPathNumber(std::string_view text)
{
    constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();
    text = Trim(text, IsXmlWhitespace);
    // Only a leading - counts as a sign, so "+1" is NaN; ".5" and "1." are numbers, while "." is
    // not.
    bool negative = !text.empty() && text.front() == '-';
    std::string_view digits = negative ? text.substr(1) : text;
    bool sawDigit = false;
    bool sawPoint = false;
    for (char c : digits) {
        if (c >= '0' && c <= '9') {
            sawDigit = true;
        } else if (c == '.' && !sawPoint) {
            sawPoint = true;
        } else {
            return kNotANumber;
        }
    }
    if (!sawDigit) return kNotANumber;
    double magnitude = 0;
    // The result is not checked, because the loop above has already allowed only digits and one
    // point.
    std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, std::chars_format::fixed);
    return negative ? -magnitude : magnitude;
}

std::optional<double> ParseDecimal(std::string_view text)
{
    text = Trim(text, IsXmlWhitespace);
    if (text.empty()) return std::nullopt;
    // strtod_l with the "C" locale object: strtod's rules (overflow to
    // infinity, underflow to zero) without reading the process locale.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    // strtod_l needs a NUL-terminated string, which a string_view need not be.
    std::string copy(text);
    char* end = nullptr;
    double value = strtod_l(copy.c_str(), &end, cLocale);
    // The whole text must be used: "1.5x" stops at x and gives nullopt.
    if (end != copy.c_str() + copy.size()) return std::nullopt;
    return value;
}

}  // namespace number_text
