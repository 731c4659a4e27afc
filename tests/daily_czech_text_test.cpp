// Windows-1250 text as a Czech reader compares it: folded for a search, in Czech order for sorting;
// and the sorted rows of a list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "daily/czech_text.h"
#include "playlog/text.h"

namespace tq8 {
namespace {

TEST(CzechText, SearchFoldsCaseAndAccents) {
  struct Case {
    const char* text;  // UTF-8 here, Windows-1250 when matched
    const char* find;
    bool holds;
  };
  const Case cases[] = {
      {"Skleněná Růže", "ruze", true},
      {"Skleněná Růže", "RŮŽE", true},
      {"ŠÁRKA ŠŤASTNÁ", "sarka stastna", true},
      {"Ďábelské údolí", "dabelske UDOLI", true},
      {"Příliš žluťoučký kůň úpěl ďábelské ódy", "prilis zlutoucky kun upel dabelske ody", true},
      {"Růže", "ruže", true},
      {"Růže", "rize", false},   // a letter is not any letter
      {"Růže", "ruzee", false},  // longer than the text
      {"Růže", "", true},
      {"", "", true},
      {"a;b", ";", true},  // other bytes as they are
      {"ß", "s", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.find);
    EXPECT_EQ(HoldsFolded(Utf8ToCp1250(c.text), FoldedForSearch(Utf8ToCp1250(c.find))), c.holds);
  }
  EXPECT_EQ(FoldedForSearch(Utf8ToCp1250("ŽLUŤOUČKÝ Kůň")), "zlutoucky kun") << "one byte for one byte";
}

// Each text sorts after the one before it.
TEST(CzechText, CzechOrder) {
  const std::vector<const char*> ascending = {
      "",      " x",    "1",     "10 lodí", "9 lodí", "a",     "A",      "á",     "Ab",    "b",
      "Cyril", "čáp",   "Čáp",   "d",       "ďábel",  "Eva",   "Éva",    "Hora",  "hrad",  "chata",
      "Chata", "CHATA", "Ivan",  "Nadra",   "Ňadra",  "Nora",  "Oskar",  "Rudolf", "Řepa", "Sára",
      "Šárka", "Tomáš", "Ťuk",   "ul",      "úl",     "Urban", "Úterý",  "Yma",   "Ýma",   "Yvona",
      "Zora",  "Žofie",
  };
  for (size_t k = 1; k < ascending.size(); ++k) {
    SCOPED_TRACE(std::string(ascending[k - 1]) + " < " + ascending[k]);
    const std::string a = Utf8ToCp1250(ascending[k - 1]), b = Utf8ToCp1250(ascending[k]);
    EXPECT_LT(CompareCzech(a, b), 0);
    EXPECT_GT(CompareCzech(b, a), 0);
    EXPECT_EQ(CompareCzech(a, a), 0);
  }
  // An accent counts only where the letters are the same.
  EXPECT_LT(CompareCzech(Utf8ToCp1250("Ábel"), Utf8ToCp1250("Adam")), 0);
  EXPECT_LT(CompareCzech(Utf8ToCp1250("Adam"), Utf8ToCp1250("Ádám")), 0);
}

TEST(CzechText, SortedRowsKeepEqualRowsInTheirOrder) {
  const std::vector<int> values = {3, 1, 3, 2, 1};
  const auto compare = [&](size_t a, size_t b) { return values[a] - values[b]; };
  EXPECT_EQ(SortedRows(values.size(), compare, false), (std::vector<size_t>{1, 4, 3, 0, 2}));
  EXPECT_EQ(SortedRows(values.size(), compare, true), (std::vector<size_t>{0, 2, 3, 1, 4}));
  EXPECT_EQ(SortedRows(0, compare, false), std::vector<size_t>{});

  ColumnSort sort;
  EXPECT_EQ(sort.column, -1);
  sort.Clicked(2);
  EXPECT_EQ(sort.column, 2);
  EXPECT_FALSE(sort.descending);
  sort.Clicked(2);
  EXPECT_TRUE(sort.descending) << "a second click the other way";
  sort.Clicked(3);
  EXPECT_EQ(sort.column, 3);
  EXPECT_FALSE(sort.descending) << "another column starts ascending";
}

}  // namespace
}  // namespace tq8
