// Calendar dates and times of day, without time zones; enough for day logs and report ranges.
#pragma once

#include <compare>
#include <cstdint>
#include <string>

namespace tq8 {

struct Date {
  int year = 1899;
  int month = 12;
  int day = 30;

  auto operator<=>(const Date&) const = default;

  // Days since 1970-01-01 (proleptic Gregorian); negative before it.
  int64_t DayNumber() const;
  static Date FromDayNumber(int64_t n);
  Date AddDays(int64_t n) const { return FromDayNumber(DayNumber() + n); }
  bool IsValid() const;  // a real calendar day, years 1..9999
};

struct DateTime {
  Date date;
  int hour = 0;
  int minute = 0;
  int second = 0;

  auto operator<=>(const DateTime&) const = default;
};

// The local wall-clock date and time now.
DateTime Now();

// "yyyy\mm\dd", "yyyy\mm", "yyyy.mm.dd", "ddmmyy": the fixed patterns of playout paths and reports.
std::string FormatDayLogPart(const Date& d);  // 2010\03\05
std::string FormatMonthPart(const Date& d);   // 2010\03
std::string FormatDottedDate(const Date& d);  // 2010.03.05
std::string FormatDdMmYy(const Date& d);      // 050310
// The date as the program's Czech sentences write it: "5. 3. 2010", or "5. 3." without the year.
std::string CzechDateText(const Date& d, bool withYear = true);

}  // namespace tq8
