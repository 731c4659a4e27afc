// The user's regional date and time settings, passed in as a value so tests can fix them.
// Pictures are in the Windows style: d dd M MM yy yyyy, h hh H HH m mm s ss t tt; other
// characters (and text in single quotes) stand for themselves.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "playlog/calendar.h"

namespace tq8 {

struct RegionalSettings {
  std::string shortDate = "d.M.yyyy";
  std::string longTime = "H:mm:ss";
  std::string am = "AM";
  std::string pm = "PM";

  // Windows: the user's locale (GetLocaleInfo), the defaults above where it gives no usable
  // picture. POSIX: the defaults above, whatever LANG and LC_* say.
  static RegionalSettings FromSystem();
};

std::string FormatDate(const Date& d, const RegionalSettings& rs);      // short date picture
std::string FormatTime(const DateTime& t, const RegionalSettings& rs);  // long time picture
std::string FormatWithPicture(const DateTime& t, std::string_view picture, const RegionalSettings& rs);

// A date-time text as the regional settings read it: a date in the short-date order with its
// separator, optionally followed by blanks and a time of day; or a time of day alone (its date is
// then 1899-12-30). A time of day is h:mm, optionally :ss, optionally with the AM/PM designator.
std::optional<DateTime> ParseDateTime(std::string_view text, const RegionalSettings& rs);

}  // namespace tq8
