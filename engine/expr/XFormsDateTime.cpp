/*
 * Turns parsed dates, date-times and durations into numbers. It checks validity, counts days and
 * seconds from the 1970 epoch for valid calendar values, and totals durations in seconds or
 * months. Both epoch totals go through WholeUtcSeconds, which validates the value, counts its date
 * in days, adds the time of day and subtracts the zone offset. An invalid value gives NaN.
 * Duration totals skip validation and ignore the zone.
 */
#include "engine/expr/XFormsDateTime.h"

#include <cmath>
#include <limits>

namespace {

constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();
constexpr std::int64_t kFirstYear = 100;
constexpr std::int64_t kLastYear = 9999;
constexpr std::int64_t kLargestZoneOffsetMinutes = 14 * 60;
constexpr std::int64_t kSecondsPerDay = 24 * 60 * 60;

bool IsLeapYear(std::int64_t year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

std::int64_t DaysInMonth(std::int64_t year, std::int64_t month)
{
    constexpr std::int64_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && IsLeapYear(year)) return 29;
    return kDays[month - 1];
}

// Days from 1970-01-01 to a Gregorian date of a year from 1 on. The year is
// counted from March so that the leap day falls at its end; 146097 days make
// a 400-year cycle and 719468 days lie between 0000-03-01 and 1970-01-01.
std::int64_t DaysFromCivil(std::int64_t year, std::int64_t month, std::int64_t day)
{
    const std::int64_t marchYear = month <= 2 ? year - 1 : year;
    // Years start at 100, so marchYear is positive, truncating division equals floor division, and
    // yearOfEra stays between 0 and 399.
    const std::int64_t era = marchYear / 400;
    const std::int64_t yearOfEra = marchYear - era * 400;
    const std::int64_t monthFromMarch = month > 2 ? month - 3 : month + 9;
    // This maps months from March to day offsets: March gives (0+2)/5 = 0 and April gives
    // (153+2)/5 = 31. Tracing 1970-01-01: marchYear 1969, era 4, yearOfEra 369, dayOfYear 306,
    // dayOfEra 134685+92-3+306 = 135080. Then 4*146097 + 135080 - 719468 = 0.
    const std::int64_t dayOfYear = (153 * monthFromMarch + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

std::int64_t FloorDivide(std::int64_t dividend, std::int64_t divisor)
{
    const std::int64_t quotient = dividend / divisor;
    // Rounds toward minus infinity for a positive divisor: -1 / 86400 truncates to 0, the
    // remainder -1 is negative, so the result is -1.
    return dividend % divisor < 0 ? quotient - 1 : quotient;
}

// The whole seconds from the epoch to the UTC instant, when valid.
bool WholeUtcSeconds(const XFormsDateTime& value, std::int64_t& utcSeconds)
{
    if (!value.isValidCalendarDateTime()) return false;
    const std::int64_t localSeconds = DaysFromCivil(value.year, value.month, value.day) * kSecondsPerDay +
                                      value.hour * 3600 + value.minute * 60 +
                                      static_cast<std::int64_t>(value.seconds);
    // For example, 10:00 at +02:00 has an offset of 120 minutes, so 7200 seconds are subtracted,
    // giving 08:00 UTC.
    utcSeconds = localSeconds - value.timeZoneMinutes * 60;
    return true;
}

}  // namespace

bool XFormsDateTime::isValidCalendarDateTime() const
{
    if (year < kFirstYear || year > kLastYear) return false;
    if (month < 1 || month > 12) return false;
    if (day < 1 || day > DaysInMonth(year, month)) return false;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59) return false;
    // Written as a negated comparison so that NaN seconds also fail.
    if (!(seconds >= 0 && seconds < 60)) return false;
    return timeZoneMinutes >= -kLargestZoneOffsetMinutes && timeZoneMinutes <= kLargestZoneOffsetMinutes;
}

double XFormsDateTime::daysSinceEpoch() const
{
    std::int64_t utcSeconds = 0;
    if (!WholeUtcSeconds(*this, utcSeconds)) return kNotANumber;
    // The zone can move the UTC date across midnight: 1970-01-01T01:00+02:00 gives -3600 seconds,
    // which is day -1.
    return static_cast<double>(FloorDivide(utcSeconds, kSecondsPerDay));
}

double XFormsDateTime::secondsSinceEpoch() const
{
    std::int64_t utcSeconds = 0;
    if (!WholeUtcSeconds(*this, utcSeconds)) return kNotANumber;
    return static_cast<double>(utcSeconds) + (seconds - std::trunc(seconds));
}

double XFormsDateTime::durationSeconds() const
{
    // Summed in double so that large 64-bit fields cannot overflow. A negative duration has every
    // field negative, so the total stays negative.
    const double minutes =
        (static_cast<double>(day) * 24 + static_cast<double>(hour)) * 60 + static_cast<double>(minute);
    return minutes * 60 + seconds;
}

double XFormsDateTime::durationMonths() const
{
    // P1Y2M gives 14.
    return static_cast<double>(year) * 12 + static_cast<double>(month);
}
