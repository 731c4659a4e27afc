// The shared text helpers: each table row names the fault it would show.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "playlog/text.h"

namespace tq8 {
namespace {

TEST(Cp1250ToUtf8, ConvertsTheUpperHalf) {
  const struct {
    std::string cp1250, utf8;
  } cases[] = {
      {"plain ASCII; 0-9", "plain ASCII; 0-9"},
      {"P\xf8\xedli\x9a \x9elu\x9dou\xe8k\xfd k\xf9\xf2 \xfap\xecl \xef\xe1"
       "belsk\xe9 \xf3"
       "dy",
       "Příliš žluťoučký kůň úpěl ďábelské ódy"},
      {"P\xd8\xcdLI\x8a \x8eLU\x8dOU\xc8K\xdd K\xd9\xd2 \xdaP\xccL \xcf\xc1"
       "BELSK\xc9 \xd3"
       "DY",
       "PŘÍLIŠ ŽLUŤOUČKÝ KŮŇ ÚPĚL ĎÁBELSKÉ ÓDY"},
      {"\x80 \x84\x93\x94 \x96\x97 \xa0\xff", "€ „“” –— \u00a0˙"},
      {"\x81\x83\x88\x90\x98", "\ufffd\ufffd\ufffd\ufffd\ufffd"},
  };
  for (const auto& c : cases) EXPECT_EQ(Cp1250ToUtf8(c.cp1250), c.utf8);
}

TEST(ParseIsoDate, TakesExactlyARealDayInTenCharacters) {
  const struct {
    const char* text;
    std::optional<Date> date;
  } cases[] = {
      {"2024-02-29", Date{2024, 2, 29}},  // a leap day
      {"0001-01-01", Date{1, 1, 1}},
      {"2023-02-29", std::nullopt},  // not a leap year
      {"2024-13-01", std::nullopt},
      {"2024-00-10", std::nullopt},
      {"2024-1-05", std::nullopt},    // one digit short
      {"2024-01-05 ", std::nullopt},  // trailing blank
      {"2024/01/05", std::nullopt},
      {"+024-01-05", std::nullopt},  // a sign is no digit
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseIsoDate(c.text), c.date);
    if (c.date) {
      EXPECT_EQ(IsoDateText(*c.date), c.text);  // the text is the date's own
    }
  }
}

TEST(CountedNouns, EnglishAndCzechNumber) {
  EXPECT_EQ(CountText(0, "play", "plays"), "0 plays");
  EXPECT_EQ(CountText(1, "play", "plays"), "1 play");
  EXPECT_EQ(CountText(12345678901, "day", "days"), "12345678901 days");
  const struct {
    int64_t n;
    const char* text;
  } czech[] = {
      {0, "0 skladeb"}, {1, "1 skladba"},   {2, "2 skladby"},   {4, "4 skladby"},
      {5, "5 skladeb"}, {11, "11 skladeb"}, {21, "21 skladeb"}, {22, "22 skladeb"},
  };
  for (const auto& c : czech) EXPECT_EQ(CzechCount(c.n, "skladba", "skladby", "skladeb"), c.text);
  // The nouns keep their bytes, whatever their encoding.
  EXPECT_EQ(CzechCount(5, "", "", "pozn\xe1mek"), "5 pozn\xe1mek");
}

TEST(ZeroPadded, PadsToTheWidthAndNeverCuts) {
  EXPECT_EQ(ZeroPadded(7, 2), "07");
  EXPECT_EQ(ZeroPadded(0, 4), "0000");
  EXPECT_EQ(ZeroPadded(123, 2), "123");
  EXPECT_EQ(ZeroPadded(5, 1), "5");
  EXPECT_EQ(ZeroPadded(-5, 3), "-05");  // the sign counts toward the width
}

}  // namespace
}  // namespace tq8
