#include "engine/expr/XFormsDateParser.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "engine/expr/XFormsDateParseError.h"

namespace {

constexpr const char* kNoDigits = "No digits";
constexpr const char* kTooManyDigits = "Too many digits";
constexpr const char* kNotTwoDigits = "NN must have 2 ciffers";
constexpr const char* kBelowLimit = "NN below limit";
constexpr const char* kAboveLimit = "NN above limit";
constexpr const char* kShortYear = "Year must have four digits";
constexpr const char* kYearZero = "0 is not a year";
constexpr const char* kDashExpected = "- expected";
constexpr const char* kTimeColonExpected = ": expected timev(1)";
constexpr const char* kSecondFractionDigitsRequired = "DIGITS ARE REQUIRED (secondV)";
constexpr const char* kZoneColonExpected = ": expected";
constexpr const char* kZoneBeyondFourteenHours = "Illigal";
constexpr const char* kTExpected = "T expected";
constexpr const char* kEndExpected = "<EOF> expected";
constexpr const char* kPExpected = "P Expected";
constexpr const char* kWrongDesignator = "Next after M is D (datePartV)";
constexpr const char* kFractionOnlyForSeconds = "Only S can have decimals";
constexpr const char* kFractionDigitExpected = "Expected a digit";
constexpr const char* kDesignatorExpected = "Designator expected";

constexpr std::int64_t kLargestZoneHours = 14;

XFormsDateTime Negated(XFormsDateTime duration)
{
    duration.year = -duration.year;
    duration.month = -duration.month;
    duration.day = -duration.day;
    duration.hour = -duration.hour;
    duration.minute = -duration.minute;
    duration.seconds = -duration.seconds;
    return duration;
}

}  // namespace

XFormsDateTime XFormsDateParser::ParseDateTime(std::string_view text)
{
    XFormsDateParser parser(text);
    parser.readDate();
    parser.expect('T', kTExpected);
    parser.readTime();
    parser.readTimeZone();
    parser.expectEnd();
    return parser.value_;
}

XFormsDateTime XFormsDateParser::ParseDate(std::string_view text)
{
    XFormsDateParser parser(text);
    parser.readDate();
    parser.readTimeZone();
    parser.expectEnd();
    return parser.value_;
}

XFormsDateTime XFormsDateParser::ParseDuration(std::string_view text)
{
    XFormsDateParser parser(text);
    const bool negative = parser.accept('-');
    parser.expect('P', kPExpected);
    const bool timeOnly = parser.accept('T');
    if (!timeOnly) parser.readDurationDatePart();
    if (timeOnly || parser.accept('T')) parser.readDurationTimePart(true);
    parser.expectEnd();
    return negative ? Negated(parser.value_) : parser.value_;
}

void XFormsDateParser::readDate()
{
    value_.year = readYear();
    expect('-', kDashExpected);
    value_.month = readTwoDigitField(1, 12);
    expect('-', kDashExpected);
    // Whether the day exists in that month is the calendar's question.
    value_.day = readTwoDigitField(1, 31);
}

void XFormsDateParser::readTime()
{
    value_.hour = readTwoDigitField(0, 23);
    expect(':', kTimeColonExpected);
    value_.minute = readTwoDigitField(0, 59);
    expect(':', kTimeColonExpected);
    value_.seconds = readSeconds();
}

// "Z", or a sign with hours and minutes; without either the offset stays 0.
void XFormsDateParser::readTimeZone()
{
    if (accept('Z')) return;
    const bool west = accept('-');
    if (!west && !accept('+')) return;
    const std::int64_t hours = readTwoDigitField(0, kLargestZoneHours);
    expect(':', kZoneColonExpected);
    const std::int64_t minutes = readTwoDigitField(0, 59);
    if (hours == kLargestZoneHours && minutes != 0) throw XFormsDateParseError(kZoneBeyondFourteenHours);
    const std::int64_t offset = hours * 60 + minutes;
    value_.timeZoneMinutes = west ? -offset : offset;
}

// Years, months and days in this order, each optional but at least one.
void XFormsDateParser::readDurationDatePart()
{
    const std::int64_t number = readDigits();
    if (accept('Y')) {
        value_.year = number;
        if (!atDigit()) return;
        const std::int64_t next = readDigits();
        if (accept('D')) {
            value_.day = next;
            return;
        }
        expect('M', kWrongDesignator);
        value_.month = next;
    } else if (accept('M')) {
        value_.month = number;
    } else {
        expect('D', kDesignatorExpected);
        value_.day = number;
        return;
    }
    readDurationDaysAfterMonths();
}

void XFormsDateParser::readDurationDaysAfterMonths()
{
    if (!atDigit()) return;
    const std::int64_t number = readDigits();
    expect('D', kWrongDesignator);
    value_.day = number;
}

// Hours, minutes and seconds in this order, each optional but at least one;
// only seconds may have a fraction.
void XFormsDateParser::readDurationTimePart(bool hoursAllowed)
{
    const DurationNumber number = readDurationNumber();
    if (number.hasFraction) {
        expect('S', kFractionOnlyForSeconds);
        value_.seconds = number.value;
    } else if (hoursAllowed && accept('H')) {
        value_.hour = number.whole;
        if (atDigit()) readDurationTimePart(false);
    } else if (accept('M')) {
        value_.minute = number.whole;
        readDurationSecondsAfterMinutes();
    } else {
        expect('S', kDesignatorExpected);
        value_.seconds = number.value;
    }
}

void XFormsDateParser::readDurationSecondsAfterMinutes()
{
    if (!atDigit()) return;
    const DurationNumber number = readDurationNumber();
    expect('S', kWrongDesignator);
    value_.seconds = number.value;
}

void XFormsDateParser::expectEnd()
{
    if (next_ != text_.size()) throw XFormsDateParseError(kEndExpected);
}

// An optional sign and at least four digits; a year before 1 is stored as 1
// minus its absolute value, so "-0001" is year 0.
std::int64_t XFormsDateParser::readYear()
{
    const bool negative = accept('-');
    if (!negative) accept('+');
    const std::size_t start = next_;
    const std::int64_t year = readDigits();
    if (next_ - start < 4) throw XFormsDateParseError(kShortYear);
    if (year == 0) throw XFormsDateParseError(kYearZero);
    return negative ? 1 - year : year;
}

std::int64_t XFormsDateParser::readTwoDigitField(std::int64_t minimum, std::int64_t maximum)
{
    const std::size_t start = next_;
    const std::int64_t number = readDigits();
    if (next_ - start != 2) throw XFormsDateParseError(kNotTwoDigits);
    if (number < minimum) throw XFormsDateParseError(kBelowLimit);
    if (number > maximum) throw XFormsDateParseError(kAboveLimit);
    return number;
}

// Two digits 00 to 59, optionally with a fraction. A long fraction of nines
// can round up to 60 in a double; the seconds stay just below it, as written.
double XFormsDateParser::readSeconds()
{
    const std::size_t start = next_;
    readTwoDigitField(0, 59);
    if (accept('.')) readFractionDigits(kSecondFractionDigitsRequired);
    return std::min(decimalValueFrom(start), std::nextafter(60.0, 0.0));
}

XFormsDateParser::DurationNumber XFormsDateParser::readDurationNumber()
{
    const std::size_t start = next_;
    DurationNumber number;
    number.whole = readDigits();
    number.hasFraction = accept('.');
    if (number.hasFraction) readFractionDigits(kFractionDigitExpected);
    number.value = number.hasFraction ? decimalValueFrom(start) : static_cast<double>(number.whole);
    return number;
}

// At least one digit, read as a decimal number. A number that does not fit
// 64 bits is refused rather than wrapped.
std::int64_t XFormsDateParser::readDigits()
{
    if (!atDigit()) throw XFormsDateParseError(kNoDigits);
    constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max();
    std::int64_t number = 0;
    while (atDigit()) {
        const std::int64_t digit = text_[next_++] - '0';
        if (number > (kLargest - digit) / 10) throw XFormsDateParseError(kTooManyDigits);
        number = number * 10 + digit;
    }
    return number;
}

// The digits after a decimal point; any number of them, at least one.
void XFormsDateParser::readFractionDigits(const char* message)
{
    if (!atDigit()) throw XFormsDateParseError(message);
    while (atDigit()) ++next_;
}

// The text read since `start` ("12" or "12.5") as a double. Its whole part
// fits 64 bits, so the only range error left is a fraction too small for a
// double, which reads as 0.
double XFormsDateParser::decimalValueFrom(std::size_t start) const
{
    const std::string_view digits = text_.substr(start, next_ - start);
    double value = 0;
    if (std::from_chars(digits.data(), digits.data() + digits.size(), value).ec != std::errc()) return 0;
    return value;
}

bool XFormsDateParser::atDigit() const
{
    return next_ < text_.size() && text_[next_] >= '0' && text_[next_] <= '9';
}

bool XFormsDateParser::accept(char expected)
{
    if (next_ >= text_.size() || text_[next_] != expected) return false;
    ++next_;
    return true;
}

void XFormsDateParser::expect(char expected, const char* message)
{
    if (!accept(expected)) throw XFormsDateParseError(message);
}
