// The shared text helpers: each table row names the fault it would show.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "playlog/file_error.h"
#include "playlog/language.h"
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

TEST(Utf8ToCp1250, TakesBackWhatCp1250ToUtf8Gives) {
  const std::string all = [] {
    std::string bytes;
    for (int b = 0x20; b < 0x100; ++b)
      if (b != 0x81 && b != 0x83 && b != 0x88 && b != 0x90 && b != 0x98) bytes += static_cast<char>(b);
    return bytes;
  }();
  EXPECT_EQ(Utf8ToCp1250(Cp1250ToUtf8(all)), all);
  const struct {
    std::string utf8, cp1250;
  } cases[] = {
      {"Soubor „a“ nelze uložit…",
       "Soubor \x84"
       "a\x93 nelze ulo\x9eit\x85"},
      {"Ж and ü", "? and \xfc"},    // a letter the code page lacks
      {"broken \xc3", "broken ?"},  // a sequence cut short
      {"\xef\xbf\xbd", "?"},        // U+FFFD has no byte of its own
      {"\xf0\x9f\x8e\xb5 \xe0\x80\xaf", "?? ???"},  // two UTF-16 units; an overlong form is no character
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToCp1250(c.utf8), c.cp1250) << c.utf8;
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
      // Thousands grouped by a no-break space, as Czech writes numbers.
      {999, "999 skladeb"}, {2277, "2\u00a0277 skladeb"}, {1000000, "1\u00a0000\u00a0000 skladeb"},
  };
  // The nouns keep their bytes, whatever their encoding.
  EXPECT_EQ(Counted(Language::kCzech, 5, "||pozn\xe1mek"), "5 pozn\xe1mek");
  for (const auto& c : czech) EXPECT_EQ(Counted(Language::kCzech, c.n, "skladba|skladby|skladeb"), c.text);
  EXPECT_EQ(Counted(Language::kEnglish, 1, "day|days"), "1 day");
  EXPECT_EQ(Counted(Language::kEnglish, 2, "day|days"), "2 days");
  EXPECT_EQ(Counted(Language::kEnglish, 2277, "day|days"), "2277 days");
  EXPECT_EQ(NumberText(Language::kCzech, -12345), "-12\u00a0345");
  EXPECT_EQ(Counted(Language::kCzech, 7, "přehrání"), "7 přehrání") << "one form serves every number";
}

TEST(FillIn, PutsEachValueInItsPlaceOnce) {
  EXPECT_EQ(FillIn("{2} before {1}", {"one", "two"}), "two before one");
  EXPECT_EQ(FillIn("{1} is {1}", {"{2}", "x"}), "{2} is {2}") << "a value is not filled in again";
  EXPECT_EQ(FillIn("{3} {x} {", {"a"}), "{3} {x} {") << "no value, no placeholder";
}

// The program's words for a file it could not write, read or delete, in both languages.
TEST(FileErrorWords, NameTheFileAndTheReasonInEachLanguage) {
  const struct {
    FileReason reason;
    FileAction action;
    const char* english;
    const char* czech;
  } cases[] = {
      {FileProblem::kFolderMissing, FileAction::kWrite, "Cannot create file \"F\". The folder does not exist",
       "Soubor „F“ nelze uložit: složka neexistuje."},
      {FileProblem::kDiskFull, FileAction::kWrite, "Cannot create file \"F\". Not enough space on the disk",
       "Soubor „F“ nelze uložit: na disku není dost místa."},
      {FileProblem::kAccessDenied, FileAction::kDelete, "Cannot delete file \"F\". Access denied",
       "Soubor „F“ nelze smazat: přístup byl odepřen."},
      {FileProblem::kUnreadable, FileAction::kRead, "Cannot read file \"F\". The file cannot be read",
       "Soubor „F“ nelze přečíst: jeho dosavadní obsah nelze přečíst."},
      {FileReason("Input/output error.", 5), FileAction::kWrite,
       "Cannot create file \"F\". Input/output error.", "Soubor „F“ nelze uložit: Input/output error."},
      {FileProblem::kEarlierReportStore, FileAction::kDelete,
       "Cannot delete file \"F\", the report store of an earlier run; a new run starts only without it",
       "Pracovní soubor minulého reportu „F“ nelze smazat. Nový report začne, až půjde smazat: zkontrolujte, "
       "zda není jen pro čtení nebo otevřený jiným programem."},
  };
  for (const auto& c : cases) {
    const FileError error("F", c.reason, c.action);
    EXPECT_EQ(std::string(error.what()), c.english);
    EXPECT_EQ(error.Worded(Language::kEnglish, "F"), c.english);
    EXPECT_EQ(error.Worded(Language::kCzech, "F"), c.czech);
  }
  // The system's words in its own language stand for its English ones.
  const FileError system("F", FileReason("Input/output error", 5));
  EXPECT_EQ(system.Worded(Language::kCzech, "F", "Chyba vstupu a výstupu."),
            "Soubor „F“ nelze uložit: Chyba vstupu a výstupu.");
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
