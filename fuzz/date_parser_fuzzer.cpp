// Feeds arbitrary bytes to the date, dateTime and duration parsers and to the
// calendar, and checks what each promises: accepted texts have fields in
// range, the day count agrees with the standard library's calendar, and
// durations never total NaN.
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/expr/XFormsDateParseError.h"
#include "engine/expr/XFormsDateParser.h"

namespace {

void Require(bool condition)
{
    if (!condition) std::abort();
}

void CheckDateFields(const XFormsDateTime& value)
{
    Require(value.month >= 1 && value.month <= 12);
    Require(value.day >= 1 && value.day <= 31);
    Require(value.timeZoneMinutes >= -14 * 60 && value.timeZoneMinutes <= 14 * 60);
}

void CheckTimeFields(const XFormsDateTime& value)
{
    Require(value.hour >= 0 && value.hour <= 23);
    Require(value.minute >= 0 && value.minute <= 59);
    Require(value.seconds >= 0 && value.seconds < 60);
}

// A valid date and time counts from the epoch exactly as the standard
// library's calendar does; anything else is NaN.
void CheckCalendar(const XFormsDateTime& value)
{
    const double days = value.daysSinceEpoch();
    const double seconds = value.secondsSinceEpoch();
    if (!value.isValidCalendarDateTime()) {
        Require(std::isnan(days) && std::isnan(seconds));
        return;
    }
    using namespace std::chrono;
    const year_month_day date{year{static_cast<int>(value.year)}, month{static_cast<unsigned>(value.month)},
                              day{static_cast<unsigned>(value.day)}};
    Require(date.ok());
    const std::int64_t localDays = sys_days{date}.time_since_epoch().count();
    const std::int64_t wholeSeconds = localDays * 86400 + value.hour * 3600 + value.minute * 60 +
                                      static_cast<std::int64_t>(value.seconds) - value.timeZoneMinutes * 60;
    Require(seconds == static_cast<double>(wholeSeconds) + (value.seconds - std::trunc(value.seconds)));
    Require(days == std::floor(static_cast<double>(wholeSeconds) / 86400));
}

template <class Check>
void TryParse(XFormsDateTime (*parse)(std::string_view), std::string_view text, Check check)
{
    try {
        check(parse(text));
    } catch (const XFormsDateParseError& error) {
        Require(error.what() != nullptr && error.what()[0] != '\0');
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    TryParse(&XFormsDateParser::ParseDateTime, text, [](const XFormsDateTime& value) {
        CheckDateFields(value);
        CheckTimeFields(value);
        CheckCalendar(value);
    });
    TryParse(&XFormsDateParser::ParseDate, text, [](const XFormsDateTime& value) {
        CheckDateFields(value);
        Require(value.hour == 0 && value.minute == 0 && value.seconds == 0);
        CheckCalendar(value);
    });
    TryParse(&XFormsDateParser::ParseDuration, text, [](const XFormsDateTime& value) {
        Require(value.timeZoneMinutes == 0);
        Require(!std::isnan(value.durationSeconds()) && !std::isnan(value.durationMonths()));
    });
    return 0;
}
