#pragma once
#include <cstdint>

// A date, a date and time, or a duration, as the date parser fills it. Fields
// that the text does not give stay 0. A duration keeps its years, months,
// days, hours, minutes and seconds in the same fields, all negative for a
// negative duration. Whole-number fields are 64-bit so that no text the parser
// accepts overflows them; every total is computed in double.
struct XFormsDateTime {
    std::int64_t year = 0;  // a year before 1 is stored as 1 minus its absolute value
    std::int64_t month = 0;
    std::int64_t day = 0;
    std::int64_t hour = 0;
    std::int64_t minute = 0;
    double seconds = 0;
    std::int64_t timeZoneMinutes = 0;  // positive east of UTC; 0 for "Z" and when absent

    // A Gregorian date that exists (the day fits the month, 29 February only
    // in leap years) in the years 100 to 9999, with a time of day.
    bool isValidCalendarDateTime() const;

    // Whole days from 1970-01-01 to the UTC date of this date and time,
    // negative before 1970; NaN when it is not a valid calendar date and time.
    double daysSinceEpoch() const;

    // Seconds from 1970-01-01T00:00:00Z to this instant, the fraction of the
    // seconds included; NaN when it is not a valid calendar date and time.
    double secondsSinceEpoch() const;

    // A duration's days, hours, minutes and seconds as seconds; years and
    // months have no fixed length and are left out.
    double durationSeconds() const;

    // A duration's years and months as months; days and smaller are left out.
    double durationMonths() const;
};
