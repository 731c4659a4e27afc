#include "playlog/typy.h"

#include <gtest/gtest.h>

#include <string>

namespace tq8 {
namespace {

TEST(Typy, SecondsToClock) {
  const struct {
    int32_t seconds;
    const char* clock;
  } cases[] = {
      {0, "0:00:00"},
      {245, "0:04:05"},
      {3725, "1:02:05"},
      {36000, "10:00:00"},
      {359999, "99:59:59"},
      {360000, "100:00:00"},
      {59, "0:00:59"},
      {60, "0:01:00"},
      {3599, "0:59:59"},
      {2147483647, "596523:14:07"},
      {-1, "0:00:00"},  // only a damaged length is negative
      {-2147483647 - 1, "0:00:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(SecondsToClock(c.seconds), c.clock) << c.seconds;
}

TEST(Typy, ClockToSeconds) {
  const struct {
    const char* text;
    int32_t seconds;
  } cases[] = {
      {"04:05", 245},
      {"0:04:05", 245},
      {"00:04:05", 245},
      {"1:02:05 ", 3725},  // h:mm:ss and one more character, which is ignored
      {"1:02:05x", 3725},
      {"10:00:00", 36000},
      {"99:59:59", 359999},
      {"4:05", 0},
      {"100:00:00", 0},
      {"", 0},
      {"0:99:99", 99 * 60 + 99},  // parts are not held to 59
      {"01-02-03", 3723},         // separators are not examined
      {" 1:02:05", 3725},         // a blank before a single digit
      {"0: 2: 5", 125},
      {"0:-2:05", 0},  // a minus sign is allowed, but a length never goes below zero
      {"1:-2:05", 3600 - 120 + 5},
      {"ab:cd:ef", 0},  // parts that are not numbers
      {"1:02:0x", 0},
      {"+1:02:05", 0},
      {"a:02:05", 0},
      {"10:04:05 ", 0},  // nine characters
  };
  for (const auto& c : cases) EXPECT_EQ(ClockToSeconds(c.text), c.seconds) << '"' << c.text << '"';
}

TEST(Typy, ClockTextsOfEveryLengthReadBack) {
  for (const int32_t s : {0, 1, 59, 61, 3599, 3600, 35999, 36000, 359999}) {
    EXPECT_EQ(ClockToSeconds(SecondsToClock(s)), s) << s;
  }
}

TEST(Typy, FormatField) {
  const struct {
    std::string text;
    int width;
    const char* kind;
    std::string field;
  } cases[] = {
      {"Nezn\xE1m\xFD", 24, "TXT", "Unknown" + std::string(17, ' ')},
      {"nezn\xE1m\xFD", 10, "TXT", "Unknown   "},
      {"Neznamy", 7, "TXT", "Unknown"},
      {"Neznamy", 3, "TXT", "Unk"},
      {"NEZN\xC1M\xDD", 20, "TXT", "NEZN\xC1M\xDD" + std::string(13, ' ')},
      {"Nezn\xE1m\xFD ", 9, "TXT", "Nezn\xE1m\xFD  "},  // the match is exact
      {"neznamy", 7, "TXT", "neznamy"},
      {"Letters From A Distant Harbour", 24, "TXT", "Letters From A Distant H"},
      {"", 25, "TXT", std::string(25, ' ')},
      {"abc", 0, "TXT", ""},
      {"abc", 3, "txt", "abc"},
      {"0:04:05", 7, "TIME", "0004:05"},
      {"0:04:05", 99, "time", "0004:05"},
      {"1:02:05", 7, "TIME", "0062:05"},
      {"99:59:59", 7, "TIME", "5999:59"},
      {"100:00:00", 7, "TIME", "0000:00"},
      {"0:00:00", 7, "TIME", "0000:00"},
      {"04:05", 0, "Time", "0004:05"},
      {"garbage!", 7, "TIME", "0000:00"},
      {"7", 4, "COUNTER", "0007"},
      {"12345", 4, "COUNTER", "12345"},
      {"", 4, "COUNTER", "0000"},
      {"7", 0, "counter", "7"},
      {"any text", 10, "TEXT", ""},
      {"any text", 10, " TXT", ""},
      {"any text", 10, "TXT ", ""},
      {"0:04:05", 7, "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatField(c.text, c.width, c.kind), c.field)
        << '"' << c.text << "\" " << c.width << ' ' << c.kind;
  }
}

}  // namespace
}  // namespace tq8
