/*
 * Checks that XFormsDateParser reads dateTime, date and duration texts into XFormsDateTime fields,
 * refuses bad texts with one exact message each, and that the parsed values count days and seconds
 * from 1970-01-01 in UTC. Most tests walk a table of cases through one of three Parse functions,
 * so one table can mix the kinds. Calendar results are checked against std::chrono's proleptic
 * Gregorian calendar, with NaN standing for dates that calendar rejects. Durations are checked as
 * two totals, seconds and months, because a month has no fixed length in seconds.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/expr/XFormsDateParseError.h"
#include "engine/expr/XFormsDateParser.h"

namespace {

using Parse = std::function<XFormsDateTime(std::string_view)>;

// All three parsers fit the same Parse signature, which lets a case hold whichever one it tests.
const Parse kDateTime = &XFormsDateParser::ParseDateTime;
const Parse kDate = &XFormsDateParser::ParseDate;
const Parse kDuration = &XFormsDateParser::ParseDuration;

// Durations use the same fields, with the sign applied to every field. timeZoneMinutes is the
// offset in minutes: +01:00 gives 60 and -05:30 gives -330, while Z or no offset gives 0.
struct Fields {
    std::int64_t year, month, day, hour, minute;
    double seconds;
    std::int64_t timeZoneMinutes;
};

// Each field is compared on its own so a failure names the field. Seconds use EXPECT_DOUBLE_EQ,
// which allows four units in the last place, so 59.999 matches whatever double the parser builds
// from its decimal digits.
void ExpectFields(const XFormsDateTime& value, const Fields& expected, const std::string& text)
{
    EXPECT_EQ(value.year, expected.year) << text;
    EXPECT_EQ(value.month, expected.month) << text;
    EXPECT_EQ(value.day, expected.day) << text;
    EXPECT_EQ(value.hour, expected.hour) << text;
    EXPECT_EQ(value.minute, expected.minute) << text;
    EXPECT_DOUBLE_EQ(value.seconds, expected.seconds) << text;
    EXPECT_EQ(value.timeZoneMinutes, expected.timeZoneMinutes) << text;
}

// The message of the error a text raises, or "(accepted)".
std::string ErrorOf(const Parse& parse, const std::string& text)
{
    // Only XFormsDateParseError is caught. Any other exception escapes and fails the test, and
    // what() is returned verbatim, so the message tables below must match the parser's text
    // exactly.
    try {
        parse(text);
    } catch (const XFormsDateParseError& error) {
        return error.what();
    }
    return "(accepted)";
}

TEST(XFormsDateParserTest, ReadsTheFieldsOfValidTexts)
{
    struct Case {
        const char* kind;
        Parse parse;
        std::string text;
        Fields expected;
    };
    // Fields for the negative year -0044 hold -43. 400 zeros and a 1 after the point give 1e-401
    // seconds, which is below the smallest double and becomes 0. P9223372036854775807Y is the
    // largest int64 and is still accepted.
    const std::vector<Case> cases{
        {"dateTime", kDateTime, "2002-01-01T00:30:00+01:00", {2002, 1, 1, 0, 30, 0, 60}},
        {"dateTime", kDateTime, "1970-01-01T00:00:01.25Z", {1970, 1, 1, 0, 0, 1.25, 0}},
        {"dateTime", kDateTime, "1999-12-31T23:59:59.999-05:30", {1999, 12, 31, 23, 59, 59.999, -330}},
        {"dateTime", kDateTime, "2002-06-15T08:09:10+14:00", {2002, 6, 15, 8, 9, 10, 840}},
        {"dateTime", kDateTime, "2002-06-15T08:09:10-14:00", {2002, 6, 15, 8, 9, 10, -840}},
        {"dateTime", kDateTime, "2002-06-15T08:09:10", {2002, 6, 15, 8, 9, 10, 0}},
        {"dateTime", kDateTime, "+2002-06-15T08:09:10", {2002, 6, 15, 8, 9, 10, 0}},
        {"dateTime", kDateTime, "-0044-03-15T12:00:00", {-43, 3, 15, 12, 0, 0, 0}},
        {"dateTime", kDateTime, "12345-01-01T00:00:00", {12345, 1, 1, 0, 0, 0, 0}},
        // The day is not compared with the month while parsing.
        {"dateTime", kDateTime, "2002-02-30T00:00:00", {2002, 2, 30, 0, 0, 0, 0}},
        {"dateTime",
         kDateTime,
         "2002-01-01T00:00:00." + std::string(400, '0') + "1Z",
         {2002, 1, 1, 0, 0, 0, 0}},
        {"date", kDate, "2002-01-01", {2002, 1, 1, 0, 0, 0, 0}},
        {"date", kDate, "2002-01-01Z", {2002, 1, 1, 0, 0, 0, 0}},
        {"date", kDate, "2002-01-01-05:00", {2002, 1, 1, 0, 0, 0, -300}},
        {"duration", kDuration, "P1Y2M3DT4H5M6.5S", {1, 2, 3, 4, 5, 6.5, 0}},
        {"duration", kDuration, "-P1Y2M3DT4H5M6.5S", {-1, -2, -3, -4, -5, -6.5, 0}},
        {"duration", kDuration, "P1Y3D", {1, 0, 3, 0, 0, 0, 0}},
        {"duration", kDuration, "P2M3D", {0, 2, 3, 0, 0, 0, 0}},
        {"duration", kDuration, "P25000D", {0, 0, 25000, 0, 0, 0, 0}},
        {"duration", kDuration, "PT1.5S", {0, 0, 0, 0, 0, 1.5, 0}},
        {"duration", kDuration, "PT1H30S", {0, 0, 0, 1, 0, 30, 0}},
        {"duration", kDuration, "PT1H2.5S", {0, 0, 0, 1, 0, 2.5, 0}},
        {"duration", kDuration, "PT10M20.25S", {0, 0, 0, 0, 10, 20.25, 0}},
        {"duration", kDuration, "PT36H", {0, 0, 0, 36, 0, 0, 0}},
        {"duration", kDuration, "-PT1M", {0, 0, 0, 0, -1, 0, 0}},
        {"duration", kDuration, "P1DT0S", {0, 0, 1, 0, 0, 0, 0}},
        {"duration", kDuration, "P9223372036854775807Y", {9223372036854775807, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // The trace adds the kind and text to any failure reported by ExpectFields.
        SCOPED_TRACE(std::string(c.kind) + " " + c.text);
        ExpectFields(c.parse(c.text), c.expected, c.text);
    }
}

TEST(XFormsDateParserTest, RefusesInvalidTextsWithTheMessageOfTheBrokenRule)
{
    struct Case {
        Parse parse;
        std::string text;
        std::string message;
    };
    // The limits are checked by digit count and by value. P9223372036854775808Y is one more than
    // the largest int64, so it is refused, and so are 400 integer nines before a fraction. No
    // whitespace is skipped at either end, and offsets past fourteen hours, such as +14:30, raise
    // a message of their own even though +14:00 is accepted.
    const std::vector<Case> cases{
        {kDateTime, "", "No digits"},
        {kDateTime, "02-01-01T00:00:00", "Year must have four digits"},
        {kDateTime, "-02-01-01T00:00:00", "Year must have four digits"},
        {kDateTime, "+200-01-01T00:00:00", "Year must have four digits"},
        {kDateTime, "0000-01-01T00:00:00", "0 is not a year"},
        {kDateTime, "-0000-01-01T00:00:00", "0 is not a year"},
        {kDateTime, "2002/01/01T00:00:00", "- expected"},
        {kDateTime, "2002-01/01T00:00:00", "- expected"},
        {kDateTime, "2002-1-01T00:00:00", "NN must have 2 ciffers"},
        {kDateTime, "2002-001-01T00:00:00", "NN must have 2 ciffers"},
        {kDateTime, "2002--01T00:00:00", "No digits"},
        {kDateTime, "2002-00-01T00:00:00", "NN below limit"},
        {kDateTime, "2002-13-01T00:00:00", "NN above limit"},
        {kDateTime, "2002-01-00T00:00:00", "NN below limit"},
        {kDateTime, "2002-01-32T00:00:00", "NN above limit"},
        {kDateTime, "2002-01-01 00:00:00", "T expected"},
        {kDateTime, "2002-01-01", "T expected"},
        {kDateTime, "2002-01-01T24:00:00", "NN above limit"},
        {kDateTime, "2002-01-01T00:60:00", "NN above limit"},
        {kDateTime, "2002-01-01T00:00:60", "NN above limit"},
        {kDateTime, "2002-01-01T00-00:00", ": expected timev(1)"},
        {kDateTime, "2002-01-01T00:00", ": expected timev(1)"},
        {kDateTime, "2002-01-01T00:00:0", "NN must have 2 ciffers"},
        {kDateTime, "2002-01-01T00:00:00.", "DIGITS ARE REQUIRED (secondV)"},
        {kDateTime, "2002-01-01T00:00:00.Z", "DIGITS ARE REQUIRED (secondV)"},
        {kDateTime, "2002-01-01T00:00:00+01-00", ": expected"},
        {kDateTime, "2002-01-01T00:00:00+0100", "NN must have 2 ciffers"},
        {kDateTime, "2002-01-01T00:00:00+1:00", "NN must have 2 ciffers"},
        {kDateTime, "2002-01-01T00:00:00+15:00", "NN above limit"},
        {kDateTime, "2002-01-01T00:00:00+01:60", "NN above limit"},
        {kDateTime, "2002-01-01T00:00:00+14:30", "Illigal"},
        {kDateTime, "2002-01-01T00:00:00-14:01", "Illigal"},
        {kDateTime, "2002-01-01T00:00:00Zx", "<EOF> expected"},
        {kDateTime, "2002-01-01T00:00:00 ", "<EOF> expected"},
        {kDateTime, " 2002-01-01T00:00:00", "No digits"},
        // Only ASCII digits count: a full-width two is not a digit.
        {kDateTime,
         "\xEF\xBC\x92"
         "002-01-01T00:00:00",
         "No digits"},
        {kDateTime, "99999999999999999999-01-01T00:00:00", "Too many digits"},
        {kDate, "2002-01-01T00:00:00", "<EOF> expected"},
        {kDate, "2002-01", "- expected"},
        {kDate, "02-01-01", "Year must have four digits"},
        {kDate, "2002-01-01+05", ": expected"},
        {kDuration, "", "P Expected"},
        {kDuration, "1Y", "P Expected"},
        {kDuration, "--P1D", "P Expected"},
        {kDuration, "p1D", "P Expected"},
        {kDuration, "P", "No digits"},
        {kDuration, "PT", "No digits"},
        {kDuration, "P1YT", "No digits"},
        {kDuration, "P-1D", "No digits"},
        {kDuration, "P5", "Designator expected"},
        {kDuration, "PT5", "Designator expected"},
        {kDuration, "P1.5Y", "Designator expected"},
        {kDuration, "PT1H2H", "Designator expected"},
        {kDuration, "P1Y2Y", "Next after M is D (datePartV)"},
        {kDuration, "P1Y2", "Next after M is D (datePartV)"},
        {kDuration, "P1M2M", "Next after M is D (datePartV)"},
        {kDuration, "P1Y2M3", "Next after M is D (datePartV)"},
        {kDuration, "PT1M2.5H", "Next after M is D (datePartV)"},
        {kDuration, "PT1M2H", "Next after M is D (datePartV)"},
        {kDuration, "PT1.5M", "Only S can have decimals"},
        {kDuration, "PT1H1.5M", "Only S can have decimals"},
        {kDuration, "PT1.S", "Expected a digit"},
        {kDuration, "P1D2H", "<EOF> expected"},
        {kDuration, "P1DT1S2S", "<EOF> expected"},
        {kDuration, "P1D ", "<EOF> expected"},
        {kDuration, "P9223372036854775808Y", "Too many digits"},
        {kDuration, "P99999999999999999999Y", "Too many digits"},
        {kDuration, "PT" + std::string(400, '9') + ".5S", "Too many digits"},
    };
    // A case that parses without error reports "(accepted)", which never equals an expected
    // message.
    for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.parse, c.text), c.message) << c.text;
}

// Days from 1970-01-01 by the standard library's calendar, the reference for
// the parser's own day arithmetic.
double ReferenceDays(int year, unsigned month, unsigned day)
{
    using namespace std::chrono;
    // year_month_day::ok() is false for days the month lacks, such as 2002-02-30 or 1900-02-29, so
    // those return NaN. Otherwise sys_days counts days from 1970-01-01, so 1970-01-02 gives 1.
    const year_month_day date{std::chrono::year{year}, std::chrono::month{month}, std::chrono::day{day}};
    if (!date.ok()) return std::nan("");
    return static_cast<double>(sys_days{date}.time_since_epoch().count());
}

std::string DateText(int year, unsigned month, unsigned day)
{
    char text[32];
    // %04d pads the year to four digits, so year 100 becomes "0100" and passes the parser's
    // four-digit rule.
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", year, month, day);
    return text;
}

TEST(XFormsDateTimeTest, CountsDaysAndSecondsFromTheEpochInUtc)
{
    struct Case {
        Parse parse;
        std::string text;
        double days;
        double seconds;
    };
    const double day = 86400;
    const double nan = std::nan("");
    // The offset is subtracted. For 2002-01-01T00:30:00+01:00, taking away 60 minutes gives
    // 2001-12-31T23:30Z, so days falls on the earlier date and seconds is midnight minus 1800.
    // 2208988800 lies above the int32 maximum of 2147483647, and -2147483649 lies one below the
    // int32 minimum. Forty nines after 59 round to 60.0 as a double, yet the expected value is the
    // largest double below 60. 0100-01-01 at +14:00 stays valid though its UTC day lies in year
    // 99.
    const std::vector<Case> cases{
        {kDate, "1970-01-01", 0, 0},
        {kDate, "1970-01-02", 1, day},
        {kDate, "1969-12-31", -1, -day},
        {kDate, "2002-01-01", ReferenceDays(2002, 1, 1), ReferenceDays(2002, 1, 1) * day},
        // The offset is subtracted: half past midnight at +01:00 is still 2001-12-31 in UTC.
        {kDateTime, "2002-01-01T00:30:00+01:00", ReferenceDays(2001, 12, 31),
         ReferenceDays(2002, 1, 1) * day - 1800},
        {kDateTime, "2001-12-31T23:30:00-01:00", ReferenceDays(2002, 1, 1),
         ReferenceDays(2002, 1, 1) * day + 1800},
        {kDateTime, "1970-01-01T00:00:01.25Z", 0, 1.25},
        {kDateTime, "1969-12-31T23:59:59.5Z", -1, -0.5},
        // Nines that round up to 60 in a double still stay within their minute.
        {kDateTime, "1970-01-01T00:00:59." + std::string(40, '9') + "Z", 0, std::nextafter(60.0, 0.0)},
        // Beyond the signed 32-bit range of seconds.
        {kDateTime, "2040-01-01T00:00:00Z", ReferenceDays(2040, 1, 1), 2208988800},
        {kDateTime, "1901-12-13T20:45:51Z", ReferenceDays(1901, 12, 13), -2147483649.0},
        {kDateTime, "0100-01-01T00:00:00+14:00", ReferenceDays(99, 12, 31),
         ReferenceDays(100, 1, 1) * day - 14 * 3600},
        {kDateTime, "9999-12-31T23:59:59.75-14:00", ReferenceDays(10000, 1, 1),
         ReferenceDays(10000, 1, 1) * day + 13 * 3600 + 59 * 60 + 59.75},
        {kDate, "2000-02-29", ReferenceDays(2000, 2, 29), ReferenceDays(2000, 2, 29) * day},
        {kDate, "1900-02-29", nan, nan},
        {kDate, "2002-02-30", nan, nan},
        {kDate, "2002-04-31", nan, nan},
        {kDate, "0099-12-31", nan, nan},
        {kDate, "10000-01-01", nan, nan},
        {kDate, "-0044-03-15", nan, nan},
    };
    for (const Case& c : cases) {
        const XFormsDateTime value = c.parse(c.text);
        // NaN never compares equal, so these cases check the validity flag and both totals for
        // NaN, then skip the exact comparison.
        if (std::isnan(c.days)) {
            EXPECT_FALSE(value.isValidCalendarDateTime()) << c.text;
            EXPECT_TRUE(std::isnan(value.daysSinceEpoch())) << c.text;
            EXPECT_TRUE(std::isnan(value.secondsSinceEpoch())) << c.text;
            continue;
        }
        EXPECT_TRUE(value.isValidCalendarDateTime()) << c.text;
        // Exact equality holds because whole day and second counts of this size are exact in a
        // double.
        EXPECT_EQ(value.daysSinceEpoch(), c.days) << c.text;
        EXPECT_EQ(value.secondsSinceEpoch(), c.seconds) << c.text;
    }
}

TEST(XFormsDateTimeTest, AgreesWithTheGregorianCalendarOverTheWholeRange)
{
    // This covers 9900 years, four months and five days, 198000 dates in all. Days 29 to 31
    // produce both impossible dates and leap days, so the leap rules for 1900 and 2000 are
    // exercised. FAIL() returns at the first mismatch, so a fault in the day arithmetic is
    // reported once rather than thousands of times.
    for (int year = 100; year <= 9999; ++year) {
        for (unsigned month : {1u, 2u, 3u, 12u}) {
            for (unsigned day : {1u, 28u, 29u, 30u, 31u}) {
                const std::string text = DateText(year, month, day);
                const double days = XFormsDateParser::ParseDate(text).daysSinceEpoch();
                const double expected = ReferenceDays(year, month, day);
                // When the reference is NaN the parser must give NaN too; otherwise the day counts
                // must be equal.
                if (std::isnan(expected) ? !std::isnan(days) : days != expected) {
                    FAIL() << text << ": " << days << " instead of " << expected;
                }
            }
        }
    }
}

TEST(XFormsDateTimeTest, TotalsDurationsInSecondsAndMonths)
{
    struct Case {
        std::string text;
        double seconds;
        double months;
    };
    // Days, hours, minutes and seconds go into the seconds total, and years times 12 plus months
    // go into the months total. For example, P1DT2H is 86400 + 7200 = 93600. Twelve times the
    // largest int64 does not fit in an int64, so the expected totals are computed in double.
    const std::vector<Case> cases{
        {"P1DT2H", 93600, 0},
        {"P1Y", 0, 12},
        {"PT1.5S", 1.5, 0},
        {"-PT1M", -60, 0},
        {"P1Y2M", 0, 14},
        {"P1Y2M3D", 3 * 86400, 14},
        {"-P1Y2M3DT4H5M6.5S", -(3 * 86400 + 4 * 3600 + 5 * 60 + 6.5), -14},
        {"P25000D", 2160000000, 0},
        {"PT3000000000S", 3000000000, 0},
        {"P9223372036854775807Y", 0, 9223372036854775807.0 * 12},
        {"P9223372036854775807DT9223372036854775807H",
         (9223372036854775807.0 * 24 + 9223372036854775807.0) * 3600, 0},
    };
    for (const Case& c : cases) {
        const XFormsDateTime value = XFormsDateParser::ParseDuration(c.text);
        // The large products such as (9223372036854775807 × 24 + 9223372036854775807) × 3600 are
        // rounded in double, so the comparison uses the four-ULP tolerance rather than exact
        // equality.
        EXPECT_DOUBLE_EQ(value.durationSeconds(), c.seconds) << c.text;
        EXPECT_DOUBLE_EQ(value.durationMonths(), c.months) << c.text;
    }
}

}  // namespace
