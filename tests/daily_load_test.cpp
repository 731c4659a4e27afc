// The day load on small stations written by each test: rows, count states, CSV bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "daily/csv.h"
#include "daily/day_load.h"
#include "playlog/calendar.h"
#include "playlog/file_system.h"
#include "playlog/regional.h"
#include "tests/test_support.h"

namespace tq8 {
namespace {

namespace fs = std::filesystem;

using test::IniText;
using test::TempStation;

const Date kDay{2026, 12, 24};
const DateTime kNow{{2026, 12, 24}, 9, 8, 7};  // shown as 9:08:07
const char kDayLog[] = "Logs/2026/12/24.sng";
const std::string kHeader = "Date:;Time:;Interpret:;Song:;Album:;Length:;Karta:;FileName:\r\n";

DayLoad Load(const TempStation& station, const RegionalSettings& rs = {}) {
  return LoadDay(station.base(), kDay, rs, station.fs(), kNow);
}

std::vector<std::string> Texts(const DayRow& r) {
  return {r.path, r.time, r.artist, r.song, r.album, r.length, r.card};
}

// One record (Items=1) per case. "@" in a text stands for BaseDir, so paths point into the station.
struct RowCase {
  const char* name;
  std::vector<std::string> dataLines;     // section Data of the day log
  std::vector<std::string> sidecarLines;  // written to Music/song.ini when not empty
  bool sidecar;
  bool cardList;
  std::vector<std::string> expected;  // path, time, artist, song, album, length, card
};

std::string Expand(std::string text, const std::string& base) {
  for (size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, base);
  return text;
}

TEST(DayLoadRows, ValuesComeFromTheirSourcesWithTheReadersDefaults) {
  const std::string song = "FileName_1=@Music\\song.mp3";
  const RowCase cases[] = {
      {"day log only",
       {song, "Interpret_1=Log Artist", "Song_1=Log Song", "Album_1=Log Album", "Length_1=245999",
        "PlayedTime_1=24.12.2026 14:05:09"},
       {},
       false,
       true,
       {"@Music\\song.mp3", "14:05:09", "Log Artist", "Log Song", "Log Album", "0:04:05", "(no)"}},
      {"record with only a key no reader asks for",
       {"Card_1=Deck2", "Song_2=another record, beyond Items"},
       {},
       false,
       true,
       {"", "9:08:07", "?", "", "?", "0:00:00", "(no)"}},
      {"sidecar over day log",
       {song, "Interpret_1=Log Artist", "Song_1=Log Song", "Album_1=Log Album", "Length_1=1000",
        "PlayedTime_1=7:05"},
       {"[Settings]", "Artist=Side Artist", "Song=Side Song", "Album=Side Album", "Length=3725000",
        "CardName=Deck2"},
       true,
       true,
       {"@Music\\song.mp3", "7:05:00", "Side Artist", "Side Song", "Side Album", "1:02:05", "Studio B"}},
      {"sidecar without keys looks up the card key Name",
       {song, "Interpret_1=Log Artist", "Song_1=Log Song", "Length_1=60000"},
       {"[Settings]"},
       true,
       true,
       {"@Music\\song.mp3", "9:08:07", "?", "?", "?", "0:00:00", "Default card"}},
      {"sidecar with an empty artist and a card the list lacks",
       {song},
       {"[Settings]", "Artist=", "CardName=Deck9", "Length=999"},
       true,
       true,
       {"@Music\\song.mp3", "9:08:07", "", "?", "?", "0:00:00", ""}},
      {"card list missing",
       {song},
       {"[Settings]", "CardName=Deck2"},
       true,
       false,
       {"@Music\\song.mp3", "9:08:07", "?", "?", "?", "0:00:00", ""}},
      {"keys in other letter case, negative length, unreadable play time",
       {"FILENAME_1=@Music\\song.mp3", "interpret_1=Log Artist", "LENGTH_1=-5000", "PlayedTime_1=yesterday"},
       {},
       false,
       true,
       {"@Music\\song.mp3", "9:08:07", "Log Artist", "", "?", "0:00:00", "(no)"}},
      {"empty play time",
       {song, "PlayedTime_1="},
       {},
       false,
       true,
       {"@Music\\song.mp3", "9:08:07", "?", "", "?", "0:00:00", "(no)"}},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempStation station;
    std::vector<std::string> log = {"[Global]", "Items=1", "[Data]"};
    for (const std::string& line : c.dataLines) log.push_back(Expand(line, station.SongsPrefix()));
    station.dir().Write(kDayLog, IniText(log));
    if (c.sidecar) station.dir().Write("Music/song.ini", IniText(c.sidecarLines));
    if (c.cardList)
      station.dir().Write("Cards.ini", IniText({"[Cards]", "Deck2Name=Studio B", "Name=Default card"}));

    const DayLoad load = Load(station);
    ASSERT_EQ(load.rows.size(), 1u);
    std::vector<std::string> expected;
    for (const std::string& text : c.expected) expected.push_back(Expand(text, station.SongsPrefix()));
    EXPECT_EQ(Texts(load.rows[0]), expected);
  }
}

TEST(DayLoadRows, PlayTimeIsReadAndShownInTheRegionalFormat) {
  TempStation station;
  station.dir().Write(kDayLog, IniText({"[Global]", "Items=2", "[Data]", "PlayedTime_1=2026-12-24 14:05:09",
                                        "PlayedTime_2=24.12.2026 14:05:09"}));
  RegionalSettings rs;
  rs.shortDate = "yyyy-MM-dd";
  rs.longTime = "hh:mm:ss tt";
  const DayLoad load = Load(station, rs);
  ASSERT_EQ(load.rows.size(), 2u);
  EXPECT_EQ(load.rows[0].time, "02:05:09 PM");
  EXPECT_EQ(load.rows[1].time, "09:08:07 AM");  // not a date in this order: the load's time
  EXPECT_EQ(load.csv, kHeader + "2026-12-24;02:05:09 PM;?;;?;0:00:00;(no);\r\n" +
                          "2026-12-24;09:08:07 AM;?;;?;0:00:00;(no);\r\n");
}

// Light shades of white, red and green, readable on the dark blue.
constexpr uint32_t kWhite = 0xFFFFFF, kRed = 0xFF9A9A, kGreen = 0x7CFC7C;

// The contrast of two colours (0xRRGGBB) as the accessibility guidelines define it, 1 to 21.
double Contrast(uint32_t a, uint32_t b) {
  const auto luminance = [](uint32_t rgb) {
    double sum = 0;
    for (const auto& [shift, weight] : {std::pair{16, 0.2126}, std::pair{8, 0.7152}, std::pair{0, 0.0722}}) {
      const double c = ((rgb >> shift) & 0xFF) / 255.0;
      sum += weight * (c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
    }
    return sum;
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

DayLoad InState(CountState state) {
  DayLoad load;
  load.state = state;
  return load;
}

TEST(DayLoadCount, EveryStateIsReadableOnTheGroupBox) {
  EXPECT_LT(Contrast(0xFF0000, kDayListBackground), 4.5) << "a plain red would not do";
  for (const CountState state : {CountState::kLoading, CountState::kNoMonthDirectory, CountState::kNoDayLog,
                                 CountState::kUnreadable, CountState::kDamaged, CountState::kLoaded}) {
    const DayLoad load = InState(state);
    EXPECT_GE(Contrast(load.CountColour(), kDayListBackground), 4.5) << load.CountText();
  }
  EXPECT_EQ(InState(CountState::kLoading).CountText(), "Načítám…");
  EXPECT_EQ(InState(CountState::kUnreadable).CountText(), "záznam nelze přečíst");
}

struct CountCase {
  const char* name;
  const char* items;  // nullptr: no Items key; "-": no day log; "--": no month directory
  CountState state;
  int32_t count;
  size_t rows;
  const char* text;
  uint32_t colour;
};

TEST(DayLoadCount, StatesTextsAndColours) {
  const CountCase cases[] = {
      {"month directory missing", "--", CountState::kNoMonthDirectory, 0, 0, "? složka měsíce chybí", kWhite},
      {"day log missing", "-", CountState::kNoDayLog, 0, 0, "0 záznamů", kRed},
      {"day log of bytes without a section", "#", CountState::kDamaged, 0, 0, "záznam je poškozený", kRed},
      {"Items missing", nullptr, CountState::kLoaded, 0, 0, "0 záznamů", kGreen},
      {"Items 0", "0", CountState::kLoaded, 0, 0, "0 záznamů", kGreen},
      {"Items negative", "-3", CountState::kLoaded, -3, 0, "-3 záznamů", kGreen},
      {"Items not a number", "12.5", CountState::kLoaded, 0, 0, "0 záznamů", kGreen},
      {"Items above the records present", "3", CountState::kLoaded, 3, 1, "3 záznamů", kGreen},
  };
  for (const CountCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempStation station;
    const std::string items = c.items ? c.items : "";
    if (items == "--") {
      fs::create_directories(station.root() / "Logs/2026/11");
    } else if (items == "#") {
      station.dir().Write(kDayLog, std::string(300, '\x9c') + "\r\nItems=3\r\n");
    } else if (items == "-") {
      fs::create_directories(station.root() / "Logs/2026/12");
      station.dir().Write("Logs/2026/12/23.sng", IniText({"[Global]", "Items=5"}));
    } else {
      std::vector<std::string> log = {"[Global]"};
      if (c.items) log.push_back("Items=" + items);
      // One record: a larger Items shows as read, and gives that one row.
      log.insert(log.end(), {"[Data]", "Song_1=Only one", "Album_1=Only one", "Length_1=1000"});
      station.dir().Write(kDayLog, IniText(log));
    }
    const DayLoad load = Load(station);
    EXPECT_EQ(load.caption, station.base() + "Logs\\2026\\12\\24.sng");
    EXPECT_EQ(load.state, c.state);
    EXPECT_EQ(load.items, c.count);
    EXPECT_EQ(load.rows.size(), c.rows);
    EXPECT_EQ(load.CountText(), c.text);
    EXPECT_EQ(load.CountColour(), c.colour);
    if (c.rows == 0) {
      EXPECT_EQ(load.csv, kHeader);
    }
  }
}

TEST(DayLoadCount, DirectoryInPlaceOfAFileCountsAsMissing) {
  TempStation station;
  fs::create_directories(station.root() / "Logs/2026/12/24.sng");
  EXPECT_EQ(Load(station).state, CountState::kNoDayLog);

  TempStation other;
  other.dir().Write("Logs/2026/12", "not a folder");
  EXPECT_EQ(Load(other).state, CountState::kNoMonthDirectory);
}

TEST(DayLoadCount, DamagedHugeItemsStopsAtTheKeyLinesOfData) {
  TempStation station;
  station.dir().Write(kDayLog, IniText({"[Global]", "Items=2147483647", "[Data]", "Song_1=a", "Song_2=b"}));
  const DayLoad load = Load(station);
  EXPECT_EQ(load.items, 2147483647);
  EXPECT_EQ(load.CountText(), "2147483647 záznamů");
  EXPECT_EQ(load.rows.size(), 2u);
}

// A day with a sidecar, a record without one, and values that hold ";" and quotes.
void WriteMixedDay(const TempStation& station) {
  station.dir().Write(
      kDayLog, IniText({"[Global]", "Items=3", "[Data]", "FileName_1=" + station.Music("Deck\\one.mp3"),
                        "Interpret_1=ignored", "PlayedTime_1=24.12.2026 6:00:01",
                        "FileName_2=" + station.Music("two.wav"), "Interpret_2=Jana Nová",
                        "Song_2=Píseň; druhá", "Album_2=Best \"Of\"", "Length_2=185500",
                        "PlayedTime_2=24.12.2026 6:03:02", "FileName_3=" + station.Music("three.mp3"),
                        "Song_3=\"Quoted\" title", "PlayedTime_3=23.12.2026 23:59:59"}));
  station.dir().Write("Music/Deck/one.ini", IniText({"[Settings]", "Artist=The Band", "Song=First",
                                                     "Album=Debut", "Length=240000", "CardName=Deck1"}));
  station.dir().Write("Cards.ini", IniText({"[Cards]", "Deck1Name=Ranní"}));
}

TEST(DayLoadCsv, GoldenBytes) {
  TempStation station;
  WriteMixedDay(station);
  const std::string b = station.SongsPrefix();
  const DayLoad load = Load(station);
  EXPECT_EQ(load.csv, kHeader + "24.12.2026;6:00:01;The Band;First;Debut;0:04:00;Ranní;" + b +
                          "Music\\Deck\\one.mp3\r\n" +
                          "24.12.2026;6:03:02;Jana Nová;\"Píseň; druhá\";\"Best \"\"Of\"\"\";0:03:05;(no);" +
                          b + "Music\\two.wav\r\n" +
                          "24.12.2026;23:59:59;?;\"\"\"Quoted\"\" title\";?;0:00:00;(no);" + b +
                          "Music\\three.mp3\r\n");
  // Rows keep the values as read; quoting is only the CSV's.
  ASSERT_EQ(load.rows.size(), 3u);
  EXPECT_EQ(load.rows[1].song, "Píseň; druhá");
  EXPECT_EQ(load.rows[2].song, "\"Quoted\" title");
}

TEST(DayLoadCsv, SameDateTwiceGivesTheSameLoadAndLaterPlaysAppear) {
  TempStation station;
  WriteMixedDay(station);
  const DayLoad first = Load(station);
  const DayLoad second = Load(station);
  EXPECT_EQ(second.csv, first.csv);
  ASSERT_EQ(second.rows.size(), first.rows.size());
  for (size_t i = 0; i < first.rows.size(); ++i) EXPECT_EQ(Texts(second.rows[i]), Texts(first.rows[i]));

  station.dir().Write(kDayLog, IniText({"[Global]", "Items=1", "[Data]", "Song_1=Later"}));
  const DayLoad third = Load(station);
  ASSERT_EQ(third.rows.size(), 1u);
  EXPECT_EQ(third.rows[0].song, "Later");
  EXPECT_EQ(third.csv, kHeader + "24.12.2026;9:08:07;?;Later;?;0:00:00;(no);\r\n");
}

TEST(CsvField, QuotesOnlyValuesWithSemicolonOrQuote) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"plain, with comma", "plain, with comma"},
      {" blanks kept ", " blanks kept "},
      {"a;b", "\"a;b\""},
      {";", "\";\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"\"", "\"\"\"\""},
      {"\xE8\x65sk\xFD", "\xE8\x65sk\xFD"},  // Windows-1250 bytes pass untouched
  };
  for (const auto& [value, field] : cases) EXPECT_EQ(CsvField(value), field) << value;
  EXPECT_EQ(CsvLine({"a", "b;c", "", "d"}), "a;\"b;c\";;d");
  EXPECT_EQ(CsvHeaderLine() + std::string(kCsvLineEnd), kHeader);
}

}  // namespace
}  // namespace tq8
