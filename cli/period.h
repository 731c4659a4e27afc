// Date ranges a scheduled job names instead of dates (--period), and the range's days in file names.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "playlog/calendar.h"

namespace tq8::cli {

struct DateRange {
  Date from;
  Date to;
  bool operator==(const DateRange&) const = default;
};

// The period names, as --help lists them.
inline constexpr std::string_view kPeriodNames[] = {"yesterday", "last-week",  "last-month",  "last-quarter",
                                                    "last-year", "this-month", "this-quarter"};

// The days of a named period as seen on the day today: the whole of the last week (Monday to Sunday),
// month, quarter or year, or this month or quarter from its first day up to today. nullopt for an
// unknown name.
std::optional<DateRange> PeriodRange(std::string_view name, const Date& today);

// name with every "{from}" and "{to}" replaced by the range's first and last day as yyyy-mm-dd.
std::string WithRangeDays(std::string_view name, const DateRange& range);

}  // namespace tq8::cli
