#include "cli/period.h"

#include "playlog/text.h"

namespace tq8::cli {

namespace {

Date FirstOfMonth(int year, int month) {
  // month may run one below 1 or past 12
  while (month < 1) {
    month += 12;
    --year;
  }
  while (month > 12) {
    month -= 12;
    ++year;
  }
  return {year, month, 1};
}

Date DayBefore(const Date& d) {
  return d.AddDays(-1);
}

int QuarterStartMonth(int month) {
  return (month - 1) / 3 * 3 + 1;
}

}  // namespace

std::optional<DateRange> PeriodRange(std::string_view name, const Date& today) {
  if (name == "yesterday") return DateRange{DayBefore(today), DayBefore(today)};
  if (name == "last-week") {
    const int64_t n = today.DayNumber();
    const int64_t sinceMonday = ((n + 3) % 7 + 7) % 7;  // 1970-01-01 was a Thursday
    const Date monday = Date::FromDayNumber(n - sinceMonday);
    return DateRange{monday.AddDays(-7), DayBefore(monday)};
  }
  if (name == "last-month") {
    const Date first = FirstOfMonth(today.year, today.month);
    return DateRange{FirstOfMonth(today.year, today.month - 1), DayBefore(first)};
  }
  if (name == "last-quarter") {
    const int start = QuarterStartMonth(today.month);
    return DateRange{FirstOfMonth(today.year, start - 3), DayBefore(FirstOfMonth(today.year, start))};
  }
  if (name == "last-year") return DateRange{Date{today.year - 1, 1, 1}, Date{today.year - 1, 12, 31}};
  if (name == "this-month") return DateRange{FirstOfMonth(today.year, today.month), today};
  if (name == "this-quarter")
    return DateRange{FirstOfMonth(today.year, QuarterStartMonth(today.month)), today};
  return std::nullopt;
}

std::string WithRangeDays(std::string_view name, const DateRange& range) {
  std::string text;
  for (size_t at = 0; at < name.size();) {
    const std::string_view rest = name.substr(at);
    if (rest.starts_with("{from}")) {
      text += IsoDateText(range.from);
      at += 6;
    } else if (rest.starts_with("{to}")) {
      text += IsoDateText(range.to);
      at += 4;
    } else {
      text += name[at++];
    }
  }
  return text;
}

}  // namespace tq8::cli
