#include "playlog/calendar.h"

#include <ctime>

#include "playlog/text.h"

namespace tq8 {

namespace {

bool IsLeapYear(int y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(int y, int m) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

}  // namespace

// Days from civil: eras of 400 years (146097 days) make the arithmetic exact for any year.
int64_t Date::DayNumber() const {
  const int64_t y = static_cast<int64_t>(year) - (month <= 2 ? 1 : 0);
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t mp = month > 2 ? month - 3 : month + 9;
  const int64_t doy = (153 * mp + 2) / 5 + day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

Date Date::FromDayNumber(int64_t n) {
  n += 719468;
  const int64_t era = (n >= 0 ? n : n - 146096) / 146097;
  const int64_t doe = n - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  Date d;
  d.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  d.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  d.year = static_cast<int>(yoe + era * 400 + (d.month <= 2 ? 1 : 0));
  return d;
}

bool Date::IsValid() const {
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= DaysInMonth(year, month);
}

DateTime Now() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &t);
#else
  localtime_r(&t, &local);
#endif
  DateTime now;
  now.date = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
  now.hour = local.tm_hour;
  now.minute = local.tm_min;
  now.second = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second is no valid time of day here
  return now;
}

std::string FormatDayLogPart(const Date& d) {
  return ZeroPadded(d.year, 4) + "\\" + ZeroPadded(d.month, 2) + "\\" + ZeroPadded(d.day, 2);
}

std::string FormatMonthPart(const Date& d) {
  return ZeroPadded(d.year, 4) + "\\" + ZeroPadded(d.month, 2);
}

std::string FormatDottedDate(const Date& d) {
  return ZeroPadded(d.year, 4) + "." + ZeroPadded(d.month, 2) + "." + ZeroPadded(d.day, 2);
}

std::string CzechDateText(const Date& d, bool withYear) {
  std::string text = std::to_string(d.day) + ". " + std::to_string(d.month) + ".";
  return withYear ? text + " " + std::to_string(d.year) : text;
}

std::string FormatDdMmYy(const Date& d) {
  return ZeroPadded(d.day, 2) + ZeroPadded(d.month, 2) + ZeroPadded(((d.year % 100) + 100) % 100, 2);
}

}  // namespace tq8
