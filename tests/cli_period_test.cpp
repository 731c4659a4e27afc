// The periods a scheduled job names, against fixed days, and the range's days in file names.
#include <gtest/gtest.h>

#include <string>

#include "cli/period.h"
#include "rights/check.h"

namespace tq8::cli {
namespace {

TEST(Period, NamesTheDaysBeforeToday) {
  const struct {
    Date today;
    const char* name;
    Date from, to;
  } cases[] = {
      {{2026, 12, 24}, "yesterday", {2026, 12, 23}, {2026, 12, 23}},
      {{2027, 1, 1}, "yesterday", {2026, 12, 31}, {2026, 12, 31}},
      {{2024, 3, 1}, "yesterday", {2024, 2, 29}, {2024, 2, 29}},  // leap day
      // 2026-12-24 is a Thursday; a Monday and a Sunday see the same last week as each other's week.
      {{2026, 12, 24}, "last-week", {2026, 12, 14}, {2026, 12, 20}},
      {{2026, 12, 21}, "last-week", {2026, 12, 14}, {2026, 12, 20}},
      {{2026, 12, 20}, "last-week", {2026, 12, 7}, {2026, 12, 13}},
      {{2027, 1, 6}, "last-week", {2026, 12, 28}, {2027, 1, 3}},  // across the new year
      {{2026, 12, 24}, "last-month", {2026, 11, 1}, {2026, 11, 30}},
      {{2027, 1, 1}, "last-month", {2026, 12, 1}, {2026, 12, 31}},
      {{2024, 3, 31}, "last-month", {2024, 2, 1}, {2024, 2, 29}},
      {{2023, 3, 15}, "last-month", {2023, 2, 1}, {2023, 2, 28}},
      {{2026, 12, 24}, "last-quarter", {2026, 7, 1}, {2026, 9, 30}},
      {{2027, 1, 1}, "last-quarter", {2026, 10, 1}, {2026, 12, 31}},
      {{2026, 3, 31}, "last-quarter", {2025, 10, 1}, {2025, 12, 31}},
      {{2026, 4, 1}, "last-quarter", {2026, 1, 1}, {2026, 3, 31}},
      {{2026, 7, 1}, "last-quarter", {2026, 4, 1}, {2026, 6, 30}},
      {{2026, 12, 24}, "last-year", {2025, 1, 1}, {2025, 12, 31}},
      {{2027, 1, 1}, "last-year", {2026, 1, 1}, {2026, 12, 31}},
      {{2026, 12, 24}, "this-month", {2026, 12, 1}, {2026, 12, 24}},
      {{2026, 12, 1}, "this-month", {2026, 12, 1}, {2026, 12, 1}},
      {{2026, 12, 24}, "this-quarter", {2026, 10, 1}, {2026, 12, 24}},
      {{2027, 1, 1}, "this-quarter", {2027, 1, 1}, {2027, 1, 1}},
      {{2026, 6, 30}, "this-quarter", {2026, 4, 1}, {2026, 6, 30}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " on " + IsoDateText(c.today));
    const std::optional<DateRange> range = PeriodRange(c.name, c.today);
    ASSERT_TRUE(range.has_value());
    EXPECT_EQ(IsoDateText(range->from), IsoDateText(c.from));
    EXPECT_EQ(IsoDateText(range->to), IsoDateText(c.to));
  }
}

TEST(Period, EveryListedNameIsKnownAndNoOther) {
  for (const std::string_view name : kPeriodNames) {
    EXPECT_TRUE(PeriodRange(name, {2026, 12, 24}).has_value()) << name;
  }
  for (const char* name : {"", "today", "last-months", "Last-Month", "last_month"}) {
    EXPECT_FALSE(PeriodRange(name, {2026, 12, 24}).has_value()) << name;
  }
}

TEST(Period, FileNamesGetTheRangesDays) {
  const DateRange range{{2026, 11, 1}, {2026, 11, 30}};
  const struct {
    const char *name, *expected;
  } cases[] = {
      {"osa-{from}-{to}.prn", "osa-2026-11-01-2026-11-30.prn"},
      {"{to}/{to}.csv", "2026-11-30/2026-11-30.csv"},
      {"selector.prn", "selector.prn"},
      {"{from", "{from"},
      {"{FROM}{}{t}", "{FROM}{}{t}"},
      {"{{from}}", "{2026-11-01}"},
  };
  for (const auto& c : cases) EXPECT_EQ(WithRangeDays(c.name, range), c.expected) << c.name;
}

}  // namespace
}  // namespace tq8::cli
