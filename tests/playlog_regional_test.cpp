#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "playlog/calendar.h"
#include "playlog/regional.h"
#include "tests/test_support.h"

namespace tq8 {
namespace {

DateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return {{y, mo, d}, h, mi, s};
}
DateTime TimeOnly(int h, int mi, int s = 0) {
  return At(1899, 12, 30, h, mi, s);
}

const RegionalSettings kCzech{"d.M.yyyy", "H:mm:ss", "dop.", "odp."};
const RegionalSettings kUs{"M/d/yyyy", "h:mm:ss tt", "AM", "PM"};
const RegionalSettings kIso{"yyyy-MM-dd", "HH:mm:ss", "", ""};
const RegionalSettings kDotTime{"dd.MM.yy", "HH.mm.ss", "", ""};

TEST(Calendar, DayNumbers) {
  const struct {
    Date date;
    int64_t n;
  } cases[] = {
      {{1970, 1, 1}, 0},     {{1969, 12, 31}, -1}, {{2000, 3, 1}, 11017},     {{1899, 12, 30}, -25569},
      {{2010, 3, 5}, 14673}, {{1, 1, 1}, -719162}, {{9999, 12, 31}, 2932896},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.date.DayNumber(), c.n) << c.date.year << '-' << c.date.month << '-' << c.date.day;
    EXPECT_EQ(Date::FromDayNumber(c.n), c.date) << c.n;
  }
  // Every day of four centuries, leap days included, survives the round trip and follows the last.
  Date previous = Date::FromDayNumber(-146097);
  for (int64_t n = -146096; n <= 146097; ++n) {
    const Date d = Date::FromDayNumber(n);
    ASSERT_TRUE(d.IsValid()) << n;
    ASSERT_EQ(d.DayNumber(), n);
    ASSERT_LT(previous, d);
    previous = d;
  }
  EXPECT_EQ((Date{2012, 2, 28}.AddDays(1)), (Date{2012, 2, 29}));
  EXPECT_EQ((Date{2011, 2, 28}.AddDays(1)), (Date{2011, 3, 1}));
  EXPECT_EQ((Date{2010, 1, 1}.AddDays(-90)), (Date{2009, 10, 3}));
}

TEST(Calendar, Validity) {
  const struct {
    Date date;
    bool valid;
  } cases[] = {
      {{2000, 2, 29}, true},  {{1900, 2, 29}, false}, {{2012, 2, 29}, true},  {{2011, 2, 29}, false},
      {{2010, 4, 31}, false}, {{2010, 12, 31}, true}, {{2010, 13, 1}, false}, {{2010, 0, 1}, false},
      {{2010, 1, 0}, false},  {{0, 1, 1}, false},     {{1, 1, 1}, true},      {{9999, 12, 31}, true},
      {{10000, 1, 1}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.date.IsValid(), c.valid) << c.date.year << '-' << c.date.month << '-' << c.date.day;
  }
}

TEST(Calendar, FixedPatterns) {
  const Date d{2010, 3, 5};
  EXPECT_EQ(FormatDayLogPart(d), "2010\\03\\05");
  EXPECT_EQ(FormatMonthPart(d), "2010\\03");
  EXPECT_EQ(FormatDottedDate(d), "2010.03.05");
  EXPECT_EQ(FormatDdMmYy(d), "050310");
  EXPECT_EQ(FormatDdMmYy({1999, 12, 31}), "311299");
  EXPECT_EQ(FormatDdMmYy({2000, 1, 2}), "020100");
}

TEST(Calendar, NowIsAValidLocalTime) {
  const DateTime now = Now();
  EXPECT_TRUE(now.date.IsValid());
  EXPECT_GE(now.date.year, 2020);
  EXPECT_TRUE(now.hour >= 0 && now.hour <= 23 && now.minute >= 0 && now.minute <= 59 && now.second >= 0 &&
              now.second <= 59);
}

TEST(Regional, FormatWithPicture) {
  const DateTime t = At(2010, 3, 5, 14, 7, 9);
  const struct {
    const char* picture;
    const char* text;
  } cases[] = {
      {"d.M.yyyy", "5.3.2010"},
      {"dd.MM.yyyy", "05.03.2010"},
      {"M/d/yy", "3/5/10"},
      {"y", "10"},
      {"yyyy-MM-dd", "2010-03-05"},
      {"H:mm:ss", "14:07:09"},
      {"HH:m:s", "14:7:9"},
      {"h:mm:ss tt", "2:07:09 odp."},
      {"hh t", "02 o"},
      {"'day' d", "day 5"},
      {"'It''s' H", "It's 14"},
      {"d'", "5"},  // an unclosed quote runs to the end
      {"ddd dddd", "Fri Friday"},
      {"MMM MMMM", "Mar March"},
      {"x-d/z", "x-5/z"},  // letters that are no pattern stand for themselves
  };
  for (const auto& c : cases) EXPECT_EQ(FormatWithPicture(t, c.picture, kCzech), c.text) << c.picture;
  EXPECT_EQ(FormatWithPicture(At(2010, 3, 5, 0, 5), "h:mm tt", kUs), "12:05 AM");
  EXPECT_EQ(FormatWithPicture(At(2010, 3, 5, 12, 5), "h:mm tt", kUs), "12:05 PM");
  EXPECT_EQ(FormatDate({2010, 3, 5}, kCzech), "5.3.2010");
  EXPECT_EQ(FormatTime(t, kUs), "2:07:09 PM");
}

TEST(Regional, ParseDateTime) {
  const struct {
    const RegionalSettings* rs;
    const char* text;
    std::optional<DateTime> expected;
  } cases[] = {
      {&kCzech, "5.3.2010 14:07:09", At(2010, 3, 5, 14, 7, 9)},
      {&kCzech, "05.03.2010 14:07", At(2010, 3, 5, 14, 7)},
      {&kCzech, "5.3.2010", At(2010, 3, 5)},
      {&kCzech, "  5.3.2010   14:07:09  ", At(2010, 3, 5, 14, 7, 9)},
      {&kCzech, "5. 3. 2010 14:07:09", At(2010, 3, 5, 14, 7, 9)},
      {&kCzech, "5.3.10 1:02:03", At(2010, 3, 5, 1, 2, 3)},
      {&kCzech, "5.3.29 1:02:03", At(2029, 3, 5, 1, 2, 3)},
      {&kCzech, "5.3.30 1:02:03", At(1930, 3, 5, 1, 2, 3)},
      {&kCzech, "5.3.99", At(1999, 3, 5)},
      {&kCzech, "14:07:09", TimeOnly(14, 7, 9)},
      {&kCzech, "7:05", TimeOnly(7, 5)},
      {&kCzech, "2:07:09 odp.", TimeOnly(14, 7, 9)},
      {&kCzech, "2:07:09 ODP.", TimeOnly(14, 7, 9)},
      {&kCzech, "2:07:09 PM", TimeOnly(14, 7, 9)},
      {&kCzech, "12:00:00 dop.", TimeOnly(0, 0)},
      {&kCzech, "12:30 odp.", TimeOnly(12, 30)},
      {&kCzech, "5.3.2010 14:07:09,25", At(2010, 3, 5, 14, 7, 9)},
      {&kCzech, "5.3.2010 14:07:09.5", At(2010, 3, 5, 14, 7, 9)},
      {&kCzech, "29.2.2012 0:00", At(2012, 2, 29)},
      {&kCzech, "29.2.2011 0:00", std::nullopt},
      {&kCzech, "31.4.2010", std::nullopt},
      {&kCzech, "1.13.2010", std::nullopt},
      {&kCzech, "0.1.2010", std::nullopt},
      {&kCzech, "5.3.0", At(2000, 3, 5)},
      {&kCzech, "5.3.0000", std::nullopt},
      {&kCzech, "5.3.20100", std::nullopt},
      {&kCzech, "24:00:00", std::nullopt},
      {&kCzech, "12:60", std::nullopt},
      {&kCzech, "12:30:60", std::nullopt},
      {&kCzech, "13:00 PM", std::nullopt},
      {&kCzech, "0:30 AM", std::nullopt},
      {&kCzech, "3/5/2010", std::nullopt},
      {&kCzech, "5.3.2010x", std::nullopt},
      {&kCzech, "5.3.201014:07", std::nullopt},
      {&kCzech, "5.3.2010 14:07:09 x", std::nullopt},
      {&kCzech, "5.3.2010 14", std::nullopt},
      {&kCzech, "5.3", std::nullopt},
      {&kCzech, "", std::nullopt},
      {&kCzech, "   ", std::nullopt},
      {&kCzech, "abc", std::nullopt},
      {&kCzech, "-5.3.2010", std::nullopt},
      {&kUs, "3/5/2010 2:07:09 PM", At(2010, 3, 5, 14, 7, 9)},
      {&kUs, "3/5/2010 12:30:00 am", At(2010, 3, 5, 0, 30)},
      {&kUs, "3/5/2010 14:07:09", At(2010, 3, 5, 14, 7, 9)},
      {&kUs, "13/5/2010", std::nullopt},
      {&kUs, "5.3.2010", std::nullopt},
      {&kIso, "2010-03-05 14:07:09", At(2010, 3, 5, 14, 7, 9)},
      {&kIso, "05-03-2010", std::nullopt},
      {&kDotTime, "05.03.10 14.07.09", At(2010, 3, 5, 14, 7, 9)},
      {&kDotTime, "14.07.09", At(2009, 7, 14)},  // the date is tried first
  };
  for (const auto& c : cases) {
    const auto parsed = ParseDateTime(c.text, *c.rs);
    if (c.expected && parsed) {
      EXPECT_EQ(*parsed, *c.expected) << '"' << c.text << "\" with " << c.rs->shortDate;
    } else {
      EXPECT_EQ(parsed.has_value(), c.expected.has_value()) << '"' << c.text << "\" with " << c.rs->shortDate;
    }
  }
}

// What the regional settings write, they read back: the day list shows play times this way.
TEST(Regional, FormattedDateAndTimeReadBack) {
  const RegionalSettings settings[] = {kCzech,
                                       kUs,
                                       kIso,
                                       kDotTime,
                                       {"dd/MM/yyyy", "hh:mm:ss tt", "a", "p"},
                                       {"yyyy. MM. dd.", "H:mm:ss", "", ""},
                                       {"d. M. yyyy", "H:mm:ss", "dop.", "odp."},
                                       RegionalSettings{}};
  for (const RegionalSettings& rs : settings) {
    for (const DateTime& t : {At(2010, 3, 5, 14, 7, 9), At(1999, 12, 31, 0, 0, 0),
                              At(2024, 2, 29, 12, 59, 59), At(2029, 1, 1, 23, 0, 1)}) {
      const std::string text = FormatDate(t.date, rs) + " " + FormatTime(t, rs);
      const auto parsed = ParseDateTime(text, rs);
      ASSERT_TRUE(parsed.has_value()) << text << " with " << rs.shortDate << " / " << rs.longTime;
      EXPECT_EQ(*parsed, t) << text;
    }
  }
}

TEST(Regional, FromSystemGivesUsablePicturesAndRestoresTheLocale) {
  const std::string before = std::setlocale(LC_TIME, nullptr);
  const RegionalSettings rs = RegionalSettings::FromSystem();
  EXPECT_EQ(std::setlocale(LC_TIME, nullptr), before);
  const DateTime t = At(2010, 3, 5, 14, 7, 9);
  const auto parsed = ParseDateTime(FormatDate(t.date, rs) + " " + FormatTime(t, rs), rs);
  ASSERT_TRUE(parsed.has_value()) << rs.shortDate << " / " << rs.longTime;
  EXPECT_EQ(*parsed, t);
}

#ifndef _WIN32
// The locale variables as a scheduled job may have them; restored afterwards.
class LocaleEnvironment : public ::testing::Test {
 protected:
  static void Set(const char* lcAll, const char* lcTime, const char* lang) {
    test::LocaleVariables::Set(lcAll, lcTime, lang);
  }
  const test::LocaleVariables saved_;
};

// Whatever locale a job runs with, the pictures are those the playout PC writes with.
TEST_F(LocaleEnvironment, NoLocaleChangesThePictures) {
  const struct {
    const char *lcAll, *lcTime, *lang;
  } cases[] = {
      {nullptr, nullptr, nullptr},  // cron: no locale at all
      {"C", nullptr, nullptr},
      {nullptr, "POSIX", nullptr},
      {nullptr, "C", "C.UTF-8"},
      {nullptr, nullptr, "C.UTF-8"},
      {nullptr, "xx_NOWHERE.UTF-8", nullptr},  // a locale that is not installed
      {nullptr, nullptr, "en_US.UTF-8"},
      {"cs_CZ.UTF-8", nullptr, nullptr},
      {nullptr, "de_DE.UTF-8", "en_US.UTF-8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.lcAll ? c.lcAll : "-") + " " + (c.lcTime ? c.lcTime : "-") + " " +
                 (c.lang ? c.lang : "-"));
    Set(c.lcAll, c.lcTime, c.lang);
    const RegionalSettings rs = RegionalSettings::FromSystem();
    EXPECT_EQ(rs.shortDate, "d.M.yyyy");
    EXPECT_EQ(rs.longTime, "H:mm:ss");
    EXPECT_EQ(rs.am, "AM");
    EXPECT_EQ(rs.pm, "PM");
  }
}
#endif

}  // namespace
}  // namespace tq8
