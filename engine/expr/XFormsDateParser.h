#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/expr/XFormsDateTime.h"

// Reads the date, date-and-time and duration texts of the XForms date
// functions. Only ASCII digits count as digits and the whole text must be
// used. A text that breaks a rule raises XFormsDateParseError with a message
// that names the rule.
class XFormsDateParser {
public:
    // yyyy-mm-ddThh:mm:ss[.s+] with an optional time zone ("Z" or +hh:mm / -hh:mm).
    static XFormsDateTime ParseDateTime(std::string_view text);
    // yyyy-mm-dd with an optional time zone.
    static XFormsDateTime ParseDate(std::string_view text);
    // [-]P[nY][nM][nD][T[nH][nM][n[.n]S]], at least one component.
    static XFormsDateTime ParseDuration(std::string_view text);

private:
    // A duration component: its whole part, and its value with the fraction.
    struct DurationNumber {
        std::int64_t whole = 0;
        double value = 0;
        bool hasFraction = false;
    };

    explicit XFormsDateParser(std::string_view text) : text_(text) {}

    void readDate();
    void readTime();
    void readTimeZone();
    void readDurationDatePart();
    void readDurationDaysAfterMonths();
    void readDurationTimePart(bool hoursAllowed);
    void readDurationSecondsAfterMinutes();
    void expectEnd();

    std::int64_t readYear();
    std::int64_t readTwoDigitField(std::int64_t minimum, std::int64_t maximum);
    double readSeconds();
    DurationNumber readDurationNumber();
    std::int64_t readDigits();
    void readFractionDigits(const char* message);
    double decimalValueFrom(std::size_t start) const;

    bool atDigit() const;
    bool accept(char expected);
    void expect(char expected, const char* message);

    std::string_view text_;
    std::size_t next_ = 0;  // the first character not yet read
    XFormsDateTime value_;
};
