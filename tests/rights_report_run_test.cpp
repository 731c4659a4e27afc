// The report run over small stations in temporary folders: merging, the producer write-back, the
// report store's bytes, the report file's bytes, the progress posts and the file errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "playlog/file_error.h"
#include "playlog/ini_file.h"
#include "playlog/playout.h"
#include "playlog/text.h"
#include "rights/report_output.h"
#include "rights/report_run.h"
#include "tests/test_support.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tq8 {
namespace {

namespace stdfs = std::filesystem;

using test::Play;
using test::StoredEntries;
using test::StoredEntry;
using Station = test::TempStation;

constexpr Date kDay1{2024, 3, 1};
constexpr Date kDay2{2024, 3, 2};
constexpr Date kDay3{2024, 3, 3};

ReportResult RunRange(const Station& station, const Date& from, const Date& to, ReportProgress& progress) {
  return RunReport({station.base(), from, to}, station.fs(), progress, [&] { return station.Output(); });
}

ReportResult RunRange(const Station& station, const Date& from, const Date& to) {
  ReportProgress quiet;
  return RunRange(station, from, to, quiet);
}

std::string Settings(const Station& station, const std::string& songPath, const std::string& key) {
  IniFile sidecar(station.fs(), SidecarPath(songPath));
  return sidecar.ReadString("Settings", key, "<missing>");
}

// ---------------------------------------------------------------------------------------------
// Merging plays into entries

TEST(ReportRunMerge, OneEntryPerPathInOrderOfFirstPlay) {
  Station station;
  for (const char* name : {"A", "B", "C"}) station.Sidecar(station.Song(name), {"Report=1", "Length=225999"});
  station.DayLog(kDay1, {{station.Song("A"), "pa", "ta"},
                         {station.Song("B"), "pb", "tb"},
                         {station.Song("A"), "pa", "ta"},
                         {station.Song("C"), "pc", "tc"},
                         {station.Song("B"), "pb", "tb"}});

  const ReportResult result = RunRange(station, kDay1, kDay1);

  EXPECT_EQ(result.entries, 3);
  EXPECT_EQ(result.outputFile, station.Output());
  EXPECT_TRUE(result.refusedWriteBacks.empty());
  const std::vector<StoredEntry> expected = {
      {station.Song("A"), "pa", "ta", "Unknown", "0:03:45", 2},
      {station.Song("B"), "pb", "tb", "Unknown", "0:03:45", 2},
      {station.Song("C"), "pc", "tc", "Unknown", "0:03:45", 1},
  };
  EXPECT_EQ(StoredEntries(station), expected);
}

TEST(ReportRunMerge, CountsOverSeveralDaysAndKeepsTheTextsOfTheFirstPlay) {
  Station station;
  const std::string a = station.Song("A");
  station.Sidecar(a, {"Report=1", "Length=245999"});  // no Artist or Song: the day log's texts are used
  station.DayLog(kDay1, {{a, "First performer", "First title", "First producer"}, {a, "p2", "t2", "q2"}});
  // kDay2 has no day log
  station.DayLog(kDay3, {{a, "p3", "t3"}, {a, "p4", "t4"}, {a, "p5", "t5"}});

  RunRange(station, kDay1, kDay3);

  const std::vector<StoredEntry> expected = {
      {a, "First performer", "First title", "First producer", "0:04:05", 5}};
  EXPECT_EQ(StoredEntries(station), expected);
}

TEST(ReportRunMerge, SidecarTextsWinOverTheDayLogAndUnreportedPlaysAreLeftOut) {
  Station station;
  const std::string a = station.Song("A");
  station.Sidecar(a, {"Report=-1", "Artist=Sidecar artist", "Song=Sidecar song", "Producer=Sidecar producer",
                      "Length=3725000"});
  station.Sidecar(station.Song("Off"), {"Report=0"});
  station.Sidecar(station.Song("Word"), {"Report=True"});
  station.DayLog(kDay1, {{station.Song("Off"), "p", "t"},
                         {station.Song("NoSidecar"), "p", "t"},
                         {station.Song("Word"), "p", "t"},
                         {a, "log artist", "log song", "log producer"}});

  RunRange(station, kDay1, kDay1);

  const std::vector<StoredEntry> expected = {
      {a, "Sidecar artist", "Sidecar song", "Sidecar producer", "1:02:05", 1}};
  EXPECT_EQ(StoredEntries(station), expected);
}

TEST(ReportRunMerge, PathsThatDifferInLetterCaseAreTwoEntries) {
  Station station;
  const std::string lower = station.Music("song.mp3");
  const std::string upper = station.Music("SONG.mp3");
  // One sidecar serves both, as names are found without regard to letter case.
  station.Sidecar(lower, {"Report=1"});
  if (!station.fs().FileExists(SidecarPath(upper))) station.Sidecar(upper, {"Report=1"});
  station.DayLog(kDay1, {{lower, "p", "t"}, {upper, "p", "t"}, {lower, "p", "t"}});

  RunRange(station, kDay1, kDay1);

  const std::vector<StoredEntry> expected = {{lower, "p", "t", "Unknown", "0:00:00", 2},
                                             {upper, "p", "t", "Unknown", "0:00:00", 1}};
  EXPECT_EQ(StoredEntries(station), expected);
}

TEST(ReportRunMerge, ASecondRunStartsAfresh) {
  Station station;
  for (const char* name : {"A", "B", "C"}) station.Sidecar(station.Song(name), {"Report=1"});
  station.DayLog(kDay1, {{station.Song("A"), "pa", "ta"}, {station.Song("B"), "pb", "tb"}});
  station.DayLog(kDay2, {{station.Song("C"), "pc", "tc"}, {station.Song("C"), "pc", "tc"}});
  RunRange(station, kDay1, kDay2);
  ASSERT_EQ(StoredEntries(station).size(), 3u);

  const ReportResult second = RunRange(station, kDay2, kDay2);

  EXPECT_EQ(second.entries, 1);
  const std::vector<StoredEntry> expected = {{station.Song("C"), "pc", "tc", "Unknown", "0:00:00", 2}};
  EXPECT_EQ(StoredEntries(station), expected);
  IniFile store(station.fs(), station.Store());
  EXPECT_EQ(store.ReadString("Data", "FileName_2", "<missing>"), "<missing>");
}

TEST(ReportRunMerge, ARangeWithoutReportablePlaysDeletesTheStoreAndWritesTheHeaderAlone) {
  Station station;
  station.Write(station.Store(), "[Global]\r\nItems=1\r\n[Data]\r\nFileName_1=old\r\n");
  station.Sidecar(station.Song("A"), {"Report=0"});
  station.DayLog(kDay2, {{station.Song("A"), "p", "t"}});

  const ReportResult result = RunRange(station, kDay1, kDay3);

  EXPECT_EQ(result.entries, 0);
  EXPECT_FALSE(station.fs().FileExists(station.Store()));
  EXPECT_EQ(station.Read(station.Output()), " 010324 030324\r\n");
}

TEST(ReportRunMerge, DayLogsWithoutUsableItemsGiveNoRecords) {
  Station station;
  const std::string a = station.Song("A");
  station.Sidecar(a, {"Report=1"});
  const std::string record = "[Data]\r\nFileName_1=" + a + "\r\nFileName_2=" + a + "\r\n";
  station.Write(DayLogPath(station.base(), kDay1), "[Global]\r\nItems=-2\r\n" + record);
  station.Write(DayLogPath(station.base(), kDay2), "[Global]\r\nItems=2ms\r\n" + record);
  station.Write(DayLogPath(station.base(), kDay3), "[Global]\r\nItems=0x2\r\n" + record);

  RunRange(station, kDay1, kDay3);

  const std::vector<StoredEntry> expected = {{a, "", "", "Unknown", "0:00:00", 2}};
  EXPECT_EQ(StoredEntries(station), expected);
}

// ---------------------------------------------------------------------------------------------
// The producer write-back

struct WriteBackCase {
  const char* name;
  std::vector<std::string> sidecar;            // [Settings] lines
  std::optional<std::string> dayLogProducer;   // Producer_1
  std::optional<std::string> sidecarProducer;  // Producer afterwards; nullopt: the sidecar is untouched
  std::optional<std::string> entryProducer;    // nullopt: no entry
};

// Test listings and failures name the case rather than dump its bytes.
void PrintTo(const WriteBackCase& c, std::ostream* out) {
  *out << c.name;
}

class ReportRunWriteBack : public ::testing::TestWithParam<WriteBackCase> {};

TEST_P(ReportRunWriteBack, FillsUnknownProducersFromOrigin) {
  const WriteBackCase& c = GetParam();
  Station station;
  const std::string a = station.Song("A");
  station.Sidecar(a, c.sidecar);
  const std::string sidecarBefore = *station.Read(SidecarPath(a));
  station.DayLog(kDay1, {{a, "p", "t", c.dayLogProducer}});

  const ReportResult result = RunRange(station, kDay1, kDay1);

  EXPECT_TRUE(result.refusedWriteBacks.empty());
  if (c.sidecarProducer) {
    EXPECT_EQ(Settings(station, a, "Producer"), *c.sidecarProducer);
    EXPECT_EQ(Settings(station, a, "Origin"), "Arcona Records");  // the rest of the sidecar stays
  } else {
    EXPECT_EQ(station.Read(SidecarPath(a)), sidecarBefore);
  }
  const std::vector<StoredEntry> entries = StoredEntries(station);
  if (c.entryProducer) {
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].producer, *c.entryProducer);
  } else {
    EXPECT_TRUE(entries.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReportRunWriteBack,
    ::testing::Values(WriteBackCase{"UnknownRewrittenEvenWhenNotReported",
                                    {"Report=0", "Producer=Unknown", "Origin=Arcona Records"},
                                    std::nullopt,
                                    "Arcona Records",
                                    std::nullopt},
                      WriteBackCase{"NoProducerAnywhereGainsOrigin",
                                    {"Report=1", "Origin=Arcona Records"},
                                    std::nullopt,
                                    "Arcona Records",
                                    "Arcona Records"},
                      WriteBackCase{"DayLogUnknownCountsAsNoProducer",
                                    {"Report=1", "Origin=Arcona Records"},
                                    "Unknown",
                                    "Arcona Records",
                                    "Arcona Records"},
                      WriteBackCase{"DayLogProducerIsKept",
                                    {"Report=1", "Origin=Arcona Records"},
                                    "Studio Sever",
                                    std::nullopt,
                                    "Studio Sever"},
                      WriteBackCase{"SmallLettersAreLeftAlone",
                                    {"Report=1", "Producer=unknown", "Origin=Arcona Records"},
                                    std::nullopt,
                                    std::nullopt,
                                    "unknown"},
                      WriteBackCase{"EmptyOriginWritesNothing",
                                    {"Report=1", "Producer=Unknown", "Origin="},
                                    std::nullopt,
                                    std::nullopt,
                                    "Unknown"},
                      WriteBackCase{"KnownProducerIsLeftAlone",
                                    {"Report=1", "Producer=Studio Jih", "Origin=Arcona Records"},
                                    std::nullopt,
                                    std::nullopt,
                                    "Studio Jih"}),
    [](const ::testing::TestParamInfo<WriteBackCase>& info) { return std::string(info.param.name); });

TEST(ReportRunWriteBackRefused, TheRunGoesOnAndNamesTheSidecarOnce) {
  Station station;
  const std::string a = station.SongsPrefix() + "Locked\\A.mp3";
  const std::string b = station.Song("B");
  station.Sidecar(a, {"Report=1", "Origin=Arcona Records"});
  station.Sidecar(b, {"Report=1", "Origin=Studio Jih"});
  const std::string lockedBefore = *station.Read(SidecarPath(a));
  if (!station.MakeUnwritable(SidecarPath(a))) GTEST_SKIP() << "files cannot be made unwritable here (root?)";
  station.DayLog(kDay1, {{a, "pa", "ta"}, {b, "pb", "tb"}, {a, "pa", "ta"}});

  const ReportResult result = RunRange(station, kDay1, kDay1);

  ASSERT_EQ(result.refusedWriteBacks.size(), 1u);
  EXPECT_EQ(result.refusedWriteBacks[0].path(), SidecarPath(a));
  EXPECT_EQ(result.refusedWriteBacks[0].reason().problem, FileProblem::kAccessDenied) << "the reason is kept";
  EXPECT_EQ(station.Read(SidecarPath(a)), lockedBefore);
  EXPECT_EQ(Settings(station, b, "Producer"), "Studio Jih");
  const std::vector<StoredEntry> expected = {{a, "pa", "ta", "Arcona Records", "0:00:00", 2},
                                             {b, "pb", "tb", "Studio Jih", "0:00:00", 1}};
  EXPECT_EQ(StoredEntries(station), expected);
}

// ---------------------------------------------------------------------------------------------
// The report store's bytes

// The store a run leaves is byte for byte what the same writes leave when each reaches the file at
// once: the entry keys in their order, and the counters rewritten in place.
TEST(ReportRunStore, HoldsExactlyWhatWritingThroughWouldLeave) {
  Station station;
  const std::string a = station.Song("A"), b = station.Song("B"), c = station.Song("C");
  station.Sidecar(a, {"Report=1", "Length=225000", "Producer=Studio Sever"});
  station.Sidecar(b, {"Report=1", "Length=60000", "Origin=Arcona Records"});
  station.Sidecar(c, {"Report=1", "Length=1000"});
  station.DayLog(kDay1, {{a, "pa", "ta"}, {b, "pb", "tb"}, {a, "pa", "ta"}});
  station.DayLog(kDay3, {{c, "pc", "tc"}, {a, "pa", "ta"}, {b, "pb", "tb"}});

  RunRange(station, kDay1, kDay3);

  const std::string expectedPath = station.base() + "expected.dat";
  {
    IniFile expected(station.fs(), expectedPath);
    auto entry = [&](int32_t e, const std::string& path, const char* performer, const char* title,
                     const char* producer, const char* length) {
      expected.WriteInteger("Global", "Items", e);
      expected.WriteString("Data", IndexedKey("FileName_", e), path);
      expected.WriteString("Data", IndexedKey("Interpret_", e), performer);
      expected.WriteString("Data", IndexedKey("Song_", e), title);
      expected.WriteString("Data", IndexedKey("Producer_", e), producer);
      expected.WriteString("Data", IndexedKey("Length_", e), length);
      expected.WriteInteger("Data", IndexedKey("Counter_", e), 1);
    };
    auto counter = [&](int32_t e, int32_t value) {
      expected.WriteInteger("Data", IndexedKey("Counter_", e), value);
    };
    entry(1, a, "pa", "ta", "Studio Sever", "0:03:45");
    entry(2, b, "pb", "tb", "Arcona Records", "0:01:00");
    counter(1, 2);
    entry(3, c, "pc", "tc", "Unknown", "0:00:01");
    counter(1, 3);
    counter(2, 2);
  }
  const std::optional<std::string> stored = station.Read(station.Store());
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(*stored, *station.Read(expectedPath));
}

// The entries hold what writing each text into the store and reading it back gives: the file keeps
// a text without its outer blanks, the report reads it without one more pair of quotes.
TEST(ReportRunStore, TextsAreWhatTheStoreReadsBack) {
  Station station;
  const struct {
    const char* artist;
    const char* song;
    const char* storedArtist;
    const char* storedSong;
    const char* reportArtist;
    const char* reportSong;
  } cases[] = {
      {"plain", "\"\"Nested\"\"", "plain", "\"Nested\"", "plain", "Nested"},
      {"\" Spaced \"", "\"\tq\t\"", "Spaced", "q", "Spaced", "q"},
      {"\"'y'\"", "\" \"in\" \"", "'y'", "\"in\"", "y", "in"},
  };
  std::vector<Play> plays;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string song = station.Song("S" + std::to_string(i));
    station.Sidecar(song, {"Report=1", std::string("Artist=") + cases[i].artist,
                           std::string("Song=") + cases[i].song, "Producer=\"\" P \"\""});
    plays.push_back({song});
  }
  station.DayLog(kDay1, plays);

  RunRange(station, kDay1, kDay1);

  const std::string store = station.Read(station.Store()).value();
  std::string report = station.Read(station.Output()).value();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string n = std::to_string(i + 1);
    EXPECT_NE(store.find("\r\nInterpret_" + n + "=" + cases[i].storedArtist + "\r\nSong_" + n + "=" +
                         cases[i].storedSong + "\r\nProducer_" + n + "=\" P \"\r\n"),
              std::string::npos)
        << store;
    const std::string line = ReportEntryLine({cases[i].reportSong, 1, "0:00:00", cases[i].reportArtist, " P "});
    EXPECT_NE(report.find("\r\n" + line + "\r\n"), std::string::npos) << line << "\n" << report;
  }
}

// ---------------------------------------------------------------------------------------------
// The report file

TEST(ReportRunOutput, TheWorkedExampleByteForByte) {
  Station station;
  const std::string letni = station.Song("Letni noc"), kdyz = station.Song("Kdyz prsi");
  station.Sidecar(letni, {"Report=1", "Length=225000", "Artist=Orchestr a sbor Mestskeho divadla",
                          "Song=Letni noc", "Producer=Studio Sever"});
  station.Sidecar(kdyz,
                  {"Report=1", "Length=3725999", "Artist=Modre Nebe", "Song=Kdyz prsi nad velkym mestem"});
  std::vector<Play> plays(11, Play{letni, "", ""});
  plays.insert(plays.begin() + 5, Play{kdyz, "", ""});
  station.DayLog({2024, 3, 1}, {plays.begin(), plays.begin() + 4});
  station.DayLog({2024, 4, 15}, {plays.begin() + 4, plays.end()});
  station.DayLog({2024, 5, 31}, {{letni, "", ""}});

  const ReportResult result = RunRange(station, {2024, 3, 1}, {2024, 5, 31});

  // Column by column: blanks at 1, 26, 31, 39, 65 and 86.
  const std::string line1 = " Letni noc" + std::string(15, ' ') + " 0012 0003:45 Orchestr a sbor Mestskeho" +
                            " Orchestr a sbor Mest Studio Sever" + std::string(13, ' ');
  const std::string line2 = " Kdyz prsi nad velkym mes 0001 0062:05 Modre Nebe" + std::string(15, ' ') +
                            " Modre Nebe" + std::string(10, ' ') + " Unknown" + std::string(18, ' ');
  EXPECT_EQ(line1.size(), 111u);
  EXPECT_EQ(line2.size(), 111u);
  const std::string expected = " 010324 310524\r\n" + line1 + "\r\n" + line2 + "\r\n";
  EXPECT_EQ(station.Read(station.Output()), expected);
  // The lines handed back for the export window's buffer are the file's lines.
  EXPECT_EQ(result.lines, (std::vector<std::string>{" 010324 310524", line1, line2}));
}

TEST(ReportRunOutput, LongCountersAndLengthsOfAHundredHoursOrMore) {
  Station station;
  const std::string many = station.Song("Many"), huge = station.Song("Huge");
  station.Sidecar(many, {"Report=1", "Length=359999999", "Song=Many", "Artist=P", "Producer=Q"});
  station.Sidecar(huge, {"Report=1", "Length=360000000", "Song=Huge", "Artist=P", "Producer=Q"});
  station.DayLog(kDay1, std::vector<Play>(10000, Play{many, "", ""}));
  station.DayLog(kDay2, {{huge, "", ""}});

  RunRange(station, kDay1, kDay2);

  const std::optional<std::string> file = station.Read(station.Output());
  ASSERT_TRUE(file.has_value());
  const std::string manyLine = " " + std::string("Many") + std::string(20, ' ') + " 10000 5999:59 P" +
                               std::string(24, ' ') + " P" + std::string(19, ' ') + " Q" +
                               std::string(24, ' ');
  const std::string hugeLine = " " + std::string("Huge") + std::string(20, ' ') + " 0001 0000:00 P" +
                               std::string(24, ' ') + " P" + std::string(19, ' ') + " Q" +
                               std::string(24, ' ');
  EXPECT_EQ(manyLine.size(), 112u);
  EXPECT_EQ(*file, " 010324 020324\r\n" + manyLine + "\r\n" + hugeLine + "\r\n");
}

TEST(ReportRunOutput, AnEmptyTitleIsBlankNotUnknown) {
  Station station;
  const std::string a = station.Song("A");
  station.Sidecar(a, {"Report=1", "Song=", "Artist=P", "Producer=Q", "Length=1000"});
  station.DayLog(kDay1, {{a, "", "log title"}});

  RunRange(station, kDay1, kDay1);

  EXPECT_EQ(station.Read(station.Output()), " 010324 010324\r\n " + std::string(24, ' ') + " 0001 0000:01 P" +
                                                std::string(24, ' ') + " P" + std::string(19, ' ') + " Q" +
                                                std::string(24, ' ') + "\r\n");
}

struct LineCase {
  const char* name;
  ReportEntry entry;
  std::string line;
};

void PrintTo(const LineCase& c, std::ostream* out) {
  *out << c.name;
}

class ReportEntryLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(ReportEntryLineTest, BuildsTheFixedWidthLine) {
  EXPECT_EQ(ReportEntryLine(GetParam().entry), GetParam().line);
}

const std::string kBlanks25(25, ' ');

INSTANTIATE_TEST_SUITE_P(
    Cases, ReportEntryLineTest,
    ::testing::Values(
        LineCase{"Defaults", ReportEntry{},
                 " Unknown" + kBlanks25.substr(0, 17) + " 0000 0000:00 Unknown" + kBlanks25.substr(0, 18) +
                     " Unknown" + kBlanks25.substr(0, 13) + " Unknown" + kBlanks25.substr(0, 18)},
        LineCase{"ExactWidthsAndOneCharacterTooMany",
                 ReportEntry{"Title of twenty-four chr", 7, "0:00:59", "Performer of 30 characters!!",
                             "Producer of exactly 25 ch+"},
                 " Title of twenty-four chr 0007 0000:59 Performer of 30 character Performer of 30 char "
                 "Producer of exactly 25 ch"},
        LineCase{"EmptyTitleIsBlankNotUnknown", ReportEntry{"", 1, "10:00:00", "P", "Q"},
                 " " + std::string(24, ' ') + " 0001 0600:00 P" + std::string(24, ' ') + " P" +
                     std::string(19, ' ') + " Q" + std::string(24, ' ')},
        LineCase{"CzechPlaceholdersBecomeUnknown",
                 ReportEntry{"x", 12345, "99:59:59", "Nezn\xe1m\xfd", "Neznamy"},
                 " x" + std::string(23, ' ') + " 12345 5999:59 Unknown" + kBlanks25.substr(0, 18) +
                     " Unknown" + kBlanks25.substr(0, 13) + " Unknown" + kBlanks25.substr(0, 18)}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST(ReportEntryLineTest, IsOneHundredElevenCharactersUpToFourCounterDigits) {
  for (int32_t counter : {0, 1, 9999}) {
    EXPECT_EQ(ReportEntryLine(ReportEntry{"s", counter, "0:01:00", "p", "q"}).size(), 111u) << counter;
  }
  EXPECT_EQ(ReportEntryLine(ReportEntry{"s", 10000, "0:01:00", "p", "q"}).size(), 112u);
}

TEST(ReportHeaderLineTest, TwoDatesAsDdMmYy) {
  EXPECT_EQ(ReportHeaderLine({2024, 5, 5}, {2024, 5, 9}), " 050524 090524");
  EXPECT_EQ(ReportHeaderLine({1999, 12, 31}, {2000, 1, 1}), " 311299 010100");
}

// ---------------------------------------------------------------------------------------------
// What the run posts

class RecordingProgress : public ReportProgress {
 public:
  void DaysTotal(int n) override { Add("DaysTotal " + std::to_string(n)); }
  void DayStarted(int d, int n) override { Add("Day " + std::to_string(d) + " from " + std::to_string(n)); }
  void RecordsTotal(int32_t items) override { Add("RecordsTotal " + std::to_string(items)); }
  void RecordStarted(int32_t i) override { Add("Record " + std::to_string(i)); }
  void FileReportable(std::string_view path) override { Add("Reportable " + std::string(path)); }
  void EntryCreated(int32_t e) override { Add("Entry " + std::to_string(e)); }
  void OutputStarted(int32_t entries) override { Add("OutputStarted " + std::to_string(entries)); }
  void OutputLine(int32_t k) override { Add("OutputLine " + std::to_string(k)); }
  void ProcessMessages() override { Add("Messages"); }

  void Add(std::string event) { events.push_back(std::move(event)); }
  std::vector<std::string> events;
};

TEST(ReportRunProgress, PostsEveryStepInOrder) {
  Station station;
  const std::string a = station.Song("A"), off = station.Song("Off"), b = station.Song("B");
  station.Sidecar(a, {"Report=1"});
  station.Sidecar(b, {"Report=1"});
  station.Sidecar(off, {"Report=0"});
  station.DayLog(kDay1, {{a, "", ""}, {off, "", ""}});
  station.DayLog(kDay3, {{b, "", ""}, {a, "", ""}});
  RecordingProgress progress;

  RunReport({station.base(), kDay1, kDay3}, station.fs(), progress, [&] {
    progress.Add("OutputFileName");
    return station.Output();
  });

  const std::vector<std::string> expected = {
      "OutputFileName",  // checked before anything changes, and read again at the end
      "DaysTotal 3",     "Day 1 from 3",   "RecordsTotal 2", "Messages",        "Record 1",
      "Reportable " + a, "Entry 1",        "Messages",       "Record 2",
      "Day 2 from 3",  // no day log
      "Day 3 from 3",    "RecordsTotal 2", "Messages",       "Record 1",        "Reportable " + b,
      "Entry 2",         "Messages",       "Record 2",       "Reportable " + a, "OutputStarted 2",
      "OutputLine 1",    "Messages",       "OutputLine 2",   "Messages",        "OutputFileName",
  };
  EXPECT_EQ(progress.events, expected);
}

TEST(ReportRunProgress, OneDayRangeAndAnEmptyDayLog) {
  Station station;
  station.Write(DayLogPath(station.base(), kDay2), "[Global]\r\n");
  RecordingProgress progress;

  RunReport({station.base(), kDay2, kDay2}, station.fs(), progress, [&] { return station.Output(); });

  const std::vector<std::string> expected = {"DaysTotal 1", "Day 1 from 1", "RecordsTotal 0",
                                             "OutputStarted 0"};
  EXPECT_EQ(progress.events, expected);
}

// ---------------------------------------------------------------------------------------------
// Sidecars within one run: each is read once, yet every play sees the file as it is then

// Calls change() before the second play record of the run.
class BeforeSecondPlay : public ReportProgress {
 public:
  explicit BeforeSecondPlay(std::function<void()> change) : change_(std::move(change)) {}
  void RecordStarted(int32_t n) override {
    if (n == 2 && ++seen_ == 1) change_();
  }

 private:
  std::function<void()> change_;
  int seen_ = 0;
};

// A run reports the station as it first found each sidecar: a change made between two of its plays
// is not half seen (one play counted, one not), and the next run sees it, even at the same size.
TEST(ReportRunSidecars, AChangeDuringARunIsSeenByTheNextRunOnly) {
  const struct {
    const char* name;
    std::vector<std::string> before, after;  // Settings lines
    bool sameSize;
  } cases[] = {
      {"the size changes", {"Report=0"}, {"Report=1", "Artist=Changed"}, false},
      // Rewritten in place within the same inode, only its last write time tells.
      {"the same size, a later write time", {"Report=0", "Artist=Same"}, {"Report=1", "Artist=Same"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Station station;
    const std::string a = station.Song("A");
    station.Sidecar(a, c.before);
    station.DayLog(kDay1, {{a, "pa", "ta"}, {a, "pa", "ta"}});
    const stdfs::path native = station.Native(SidecarPath(a));
    BeforeSecondPlay progress([&] {
      const auto written = stdfs::last_write_time(native);
      {
        std::ofstream out(native, std::ios::binary | std::ios::in | std::ios::out | std::ios::trunc);
        out << test::SidecarText(c.after);
      }
      if (c.sameSize) stdfs::last_write_time(native, written + std::chrono::seconds(1));
    });
    ASSERT_EQ(test::SidecarText(c.before).size() == test::SidecarText(c.after).size(), c.sameSize);

    RunRange(station, kDay1, kDay1, progress);
    EXPECT_EQ(StoredEntries(station), std::vector<StoredEntry>{});

    RunRange(station, kDay1, kDay1);
    const std::vector<StoredEntry> expected = {
        {a, c.sameSize ? "Same" : "Changed", "ta", "Unknown", "0:00:00", 2}};
    EXPECT_EQ(StoredEntries(station), expected);
  }
}

// After the producer is written back, the next play of the sidecar, through the same audio path or
// another that leads to it, reads the written producer: it finds nothing to fill, so a sidecar that
// has since lost its write rights is not written again.
TEST(ReportRunSidecars, AWriteBackIsSeenByTheNextPlayOfTheSameAndOfASharingPath) {
  Station station;
  const std::string mp3 = station.Song("A"), wav = station.Music("A.wav");
  ASSERT_EQ(SidecarPath(mp3), SidecarPath(wav));
  station.Sidecar(mp3, {"Report=1", "Producer=Unknown", "Origin=Arcona Records"});
  station.DayLog(kDay1, {{mp3, "p", "t"}, {mp3, "p", "t"}, {wav, "p", "t"}});
  BeforeSecondPlay progress([&] { test::RemoveWriteRights(station.Native(SidecarPath(mp3))); });

  const ReportResult result = RunRange(station, kDay1, kDay1, progress);

  EXPECT_TRUE(result.refusedWriteBacks.empty());
  EXPECT_EQ(Settings(station, mp3, "Producer"), "Arcona Records");
  const std::vector<StoredEntry> expected = {{mp3, "p", "t", "Arcona Records", "0:00:00", 2},
                                             {wav, "p", "t", "Arcona Records", "0:00:00", 1}};
  EXPECT_EQ(StoredEntries(station), expected);
}

// One file spelled in any way that names it (a trailing period on a folder, "..", "/", doubled
// separators, other letter case, a Czech letter in other case) is one look for the run: the
// producer written back through the first spelling is what the later spellings read, not the
// producer their day-log records carry.
TEST(ReportRunSidecars, EverySpellingOfAFileReadsItsWriteBack) {
  const struct {
    const char* folder;   // UTF-8, as on the disk
    const char* spelled;  // Windows-1250, after the songs' prefix
  } cases[] = {
      {"Hudba", "Hudba.\\Song.mp3"},
      {"Hudba", "x\\..\\Hudba\\Song.mp3"},
      {"Hudba", "Hudba\\\\Song.mp3"},
      {"Hudba", "Hudba/Song.mp3"},
      {"Hudba", "HUDBA\\song.mp3"},
      {"\xC4\x8C" "esk\xC3\xA1", "\xE8" "ESK\xC1\\Song.mp3"},  // Česká, spelled ČESKÁ
  };
  for (const auto& c : cases) {
    Station station;
    std::filesystem::create_directories(station.root() / std::filesystem::path(std::u8string(
                                                             reinterpret_cast<const char8_t*>(c.folder))));
    const std::string folder = Utf8ToCp1250(c.folder);
    const std::string song = station.SongsPrefix() + folder + "\\Song.mp3";
    const std::string spelled = station.SongsPrefix() + c.spelled;
    // Written through the file-system layer: its names are the day log's bytes.
    station.fs().Replace(SidecarPath(song), test::SidecarText({"Report=1", "Song=S", "Origin=Supraphon"}));
    station.DayLog(kDay1, {{song, "p", "t"}, {spelled, "p", "t", "Log Prod"}});

    const ReportResult result = RunRange(station, kDay1, kDay1);

    EXPECT_TRUE(result.refusedWriteBacks.empty()) << c.spelled;
    const std::vector<StoredEntry> expected = {{song, "p", "S", "Supraphon", "0:00:00", 1},
                                               {spelled, "p", "S", "Supraphon", "0:00:00", 1}};
    EXPECT_EQ(StoredEntries(station), expected) << c.spelled;
    EXPECT_EQ(station.fs().Read(SidecarPath(song)).bytes,
              test::SidecarText({"Report=1", "Song=S", "Origin=Supraphon", "Producer=Supraphon"}))
        << c.spelled;
  }
}

// ---------------------------------------------------------------------------------------------
// What a finished run tells beside its count

// Days without a day log, with an empty or damaged one or one that counts no record are the run's
// gaps; damaged day logs and sidecars are counted once each. The report is what the defaults give.
TEST(ReportRunShortfalls, DaysWithoutRecordsAndDamagedFilesAreCounted) {
  Station station;
  station.Sidecar(station.Song("A"), {"Report=1"});
  station.Write(SidecarPath(station.Song("B")), std::string(600, '\x9c'));  // no line of an INI file
  station.DayLog(kDay1, {{station.Song("A"), "pa", "ta"}, {station.Song("B"), "pb", "tb"}});
  station.DayLog(kDay3, {{station.Song("B"), "pb", "tb"}});
  station.Write(DayLogPath(station.base(), {2024, 3, 4}), "\x01\x02garbage");
  station.Write(DayLogPath(station.base(), {2024, 3, 5}), "");
  station.Write(DayLogPath(station.base(), {2024, 3, 6}), "[Global]\r\nItems=0\r\n");
  station.DayLog({2024, 3, 7}, {{station.Song("A"), "pa", "ta"}});

  const ReportResult r = RunRange(station, kDay1, {2024, 3, 9});

  EXPECT_EQ(r.entries, 1);
  EXPECT_EQ(r.daysWithoutRecords, (std::vector<Date>{kDay2, {2024, 3, 4}, {2024, 3, 5}, {2024, 3, 6},
                                                     {2024, 3, 8}, {2024, 3, 9}}));
  EXPECT_EQ(r.damagedDayLogs, 1);
  EXPECT_EQ(r.damagedSidecars, 1);
  EXPECT_EQ(RunShortfallTexts(Language::kEnglish, r),
            (std::vector<std::string>{
                "without a day log or its records: 6 days (2024-03-02, 2024-03-04 to 2024-03-06, 2024-03-08 to "
                "2024-03-09)",
                "damaged files: 1 song sidecar, 1 day log",
                "run check over the range before sending the report"}));
  EXPECT_EQ(RunShortfallTexts(Language::kCzech, r),
            (std::vector<std::string>{"Bez denního záznamu: 6 dní (2. 3. 2024, 4. 3. – 6. 3. 2024, 8. 3. – 9. 3. 2024).",
                                      "Poškozené soubory: 1 informační soubor, 1 denní záznam.",
                                      "Před odesláním spusťte Kontrolu."}));
}

TEST(ReportRunShortfalls, TheFirstThreeRunsOfDaysAreShownThenAnEllipsis) {
  struct Case {
    std::vector<Date> days;
    std::string czech;
  };
  const Case cases[] = {
      {{}, ""},
      {{{2025, 12, 30}, {2025, 12, 31}, {2026, 1, 1}}, "Bez denního záznamu: 3 dny (30. 12. 2025 – 1. 1. 2026)."},
      {{{2026, 3, 1}, {2026, 3, 3}, {2026, 3, 5}, {2026, 3, 7}},
       "Bez denního záznamu: 4 dny (1. 3. 2026, 3. 3. 2026, 5. 3. 2026, …)."},
      {{{2026, 5, 7}}, "Bez denního záznamu: 1 den (7. 5. 2026)."},
  };
  for (const Case& c : cases) {
    ReportResult r;
    r.daysWithoutRecords = c.days;
    const std::vector<std::string> texts = RunShortfallTexts(Language::kCzech, r);
    if (c.czech.empty()) {
      EXPECT_TRUE(texts.empty());
    } else {
      ASSERT_EQ(texts.size(), 2u) << c.czech;
      EXPECT_EQ(texts[0], c.czech);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Files that cannot be written

// The store is written once, after the day loop: a refusal then ends the run before the output
// phase, with the error naming the store, and an earlier report file stays as it was.
#ifndef _WIN32
// A run as root on a station its user owns leaves the files it makes (the lock, the store, a new
// report) to the owner and group of their folders, so that the user's next run may write them; a
// report file that was there keeps its own owner.
TEST(ReportRunOwners, ARunAsRootLeavesItsNewFilesToTheirFoldersOwners) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root: only root makes files for another user";
  Station station;
  station.Sidecar(station.Song("A"), {"Report=1"});
  station.DayLog(kDay1, {{station.Song("A"), "", ""}});
  const stdfs::path logs = station.root() / "Logs", reports = station.root() / "reports";
  stdfs::create_directories(reports);
  ASSERT_EQ(::chown(logs.c_str(), 65534, 65533), 0);
  ASSERT_EQ(::chown(reports.c_str(), 65532, 65531), 0);
  const std::string kept = (reports / "kept.prn").string();
  test::WriteFile(kept, "an earlier report");
  ASSERT_EQ(::chown(kept.c_str(), 65530, 65530), 0);
  auto owner = [](const stdfs::path& file) {
    struct stat st {};
    EXPECT_EQ(::stat(file.c_str(), &st), 0) << file;
    return std::pair{st.st_uid, st.st_gid};
  };
  ReportProgress quiet;
  RunReport({station.base(), kDay1, kDay1}, station.fs(), quiet, [&] { return (reports / "new.prn").string(); });
  RunReport({station.base(), kDay1, kDay1}, station.fs(), quiet, [&] { return kept; });
  EXPECT_EQ(owner(logs / "report.lck"), std::pair(65534u, 65533u));
  EXPECT_EQ(owner(logs / "report.dat"), std::pair(65534u, 65533u));
  EXPECT_EQ(owner(reports / "new.prn"), std::pair(65532u, 65531u));
  EXPECT_EQ(owner(kept), std::pair(65530u, 65530u));
  EXPECT_NE(test::ReadFile(kept), "an earlier report");
}
#endif

TEST(ReportRunErrors, ARefusedStoreWriteEndsTheRunBeforeTheReportFile) {
  Station station;
  station.Sidecar(station.Song("A"), {"Report=1"});
  station.DayLog(kDay2, {{station.Song("A"), "", ""}});
  const std::string earlier = " 010124 020124\r\n";
  station.Write(station.Output(), earlier);
  // A folder put where the store belongs once the day loop is under way, past the start's checks.
  struct SwappingProgress : RecordingProgress {
    const Station* station = nullptr;
    void DayStarted(int d, int n) override {
      if (d == 2) stdfs::create_directories(station->Native(station->Store()));
      RecordingProgress::DayStarted(d, n);
    }
  } progress;
  progress.station = &station;

  try {
    RunRange(station, kDay1, kDay3, progress);
    FAIL() << "no FileError";
  } catch (const FileError& e) {
    EXPECT_EQ(e.path(), station.Store());
  }
  EXPECT_NE(std::find(progress.events.begin(), progress.events.end(), "Day 3 from 3"), progress.events.end());
  EXPECT_EQ(std::find(progress.events.begin(), progress.events.end(), "OutputStarted 1"),
            progress.events.end());
  EXPECT_EQ(station.Read(station.Output()), earlier);
  EXPECT_TRUE(station.fs().DirectoryExists(station.Store()));
}

// The store's folder is proven to take a new file before the day loop, so a folder that refuses
// it ends the run before any producer is written back.
TEST(ReportRunErrors, AStoreFolderThatRefusesNewFilesStopsTheRunBeforeTheDayLoop) {
#ifdef _WIN32
  GTEST_SKIP() << "a Windows folder has no right that refuses new files to this program under Wine";
#else
  Station station;
  station.Sidecar(station.Song("A"), {"Report=1", "Origin=Arcona Records"});
  const std::optional<std::string> sidecar = station.Read(SidecarPath(station.Song("A")));
  station.DayLog(kDay1, {{station.Song("A"), "pa", "ta"}});
  station.Write(ReportLockPath(station.base()), "");  // as an earlier run left it: the lock is taken
  const stdfs::path logs = station.root() / "Logs";
  if (const std::string why = test::RefuseNewFiles(logs, true); !why.empty()) GTEST_SKIP() << why;
  struct Undo {
    const stdfs::path& folder;
    ~Undo() { test::RefuseNewFiles(folder, false); }
  } undo{logs};
  RecordingProgress progress;

  try {
    RunRange(station, kDay1, kDay1, progress);
    FAIL() << "no FileError";
  } catch (const FileError& e) {
    EXPECT_EQ(e.path(), station.Store());
  }
  EXPECT_TRUE(progress.events.empty());
  EXPECT_EQ(station.Read(SidecarPath(station.Song("A"))), sidecar);
  EXPECT_EQ(test::NamesIn(logs), (std::vector<std::string>{"2024", "report.lck"}));
#endif
}

TEST(ReportRunErrors, AStoreThatCannotBeDeletedStopsTheRunBeforeTheDayLoop) {
  Station station;
  const std::string old = "[Global]\r\nItems=1\r\n[Data]\r\nFileName_1=old\r\n";
  station.Write(station.Store(), old);
  station.Write(ReportLockPath(station.base()), "");  // as the earlier run left it
  station.DayLog(kDay1, {});
  if (!station.MakeUnwritable(station.Store()))
    GTEST_SKIP() << "files cannot be made unwritable here (root?)";
  if (station.fs().Delete(station.Store())) GTEST_SKIP() << "a read-only file can be deleted here";
  RecordingProgress progress;

  try {
    RunRange(station, kDay1, kDay1, progress);
    FAIL() << "no FileError";
  } catch (const FileError& e) {
    EXPECT_EQ(e.path(), station.Store());
  }
  EXPECT_TRUE(progress.events.empty());
  EXPECT_EQ(station.Read(station.Store()), old);
}

// A report name that cannot be written is refused with its own reason before the run changes
// anything, an earlier report and the store kept byte for byte; one that turns bad during the run
// (the operator may change it) is refused with the same reason at the output phase.
TEST(ReportRunErrors, AReportFileThatCannotBeWrittenIsRefusedWithItsReason) {
  Station station;
  station.Sidecar(station.Song("A"), {"Report=1"});
  station.DayLog(kDay1, {{station.Song("A"), "pa", "ta"}});
  const std::string folder = station.base() + "Folder";
  station.Write(folder + "\\inside.txt", "kept");
  const std::string readOnly = station.base() + "ReadOnly\\selector.prn";
  const std::string earlierReport = " 010124 020124\r\n";
  station.Write(readOnly, earlierReport);
  if (const std::string why = test::MakeFileReadOnly(station.Native(readOnly), true); !why.empty())
    GTEST_SKIP() << why;
  struct Undo {
    stdfs::path file;
    ~Undo() { test::MakeFileReadOnly(file, false); }
  } undo{station.Native(readOnly)};
  const std::string earlierStore = "[Global]\r\nItems=1\r\n[Data]\r\nFileName_1=from an earlier run\r\n";

  struct Case {
    std::string name;
    FileProblem problem;
  };
  std::vector<Case> cases = {
      {station.base() + "Missing\\selector.prn", FileProblem::kFolderMissing},
      {folder, FileProblem::kIsFolder},
      {std::string(), FileProblem::kNoFileName},
      {readOnly, FileProblem::kReadOnly},
  };
#ifdef _WIN32
  if (!stdfs::exists("Q:\\")) cases.push_back({"Q:\\selector.prn", FileProblem::kNoSuchDrive});
#endif
  for (const bool duringTheRun : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name + (duringTheRun ? ", named during the run" : ", named at the start"));
      station.Write(station.Store(), earlierStore);
      RecordingProgress progress;
      int asked = 0;
      try {
        RunReport({station.base(), kDay1, kDay1}, station.fs(), progress,
                  [&] { return ++asked == 1 && duringTheRun ? station.Output() : c.name; });
        FAIL() << "no FileError";
      } catch (const FileError& e) {
        EXPECT_EQ(e.path(), c.name);
        EXPECT_EQ(e.reason().problem, c.problem) << e.what();
      }
      if (duringTheRun) {
        EXPECT_EQ(StoredEntries(station).size(), 1u) << "the store is complete";
      } else {
        EXPECT_EQ(station.Read(station.Store()), earlierStore) << "nothing changed";
        EXPECT_EQ(progress.events, std::vector<std::string>{}) << "the run did not start";
      }
      EXPECT_FALSE(station.Read(station.Output()).has_value());
    }
  }
  EXPECT_FALSE(station.fs().DirectoryExists(station.base() + "Missing"));
  EXPECT_EQ(station.Read(folder + "\\inside.txt"), "kept");
  EXPECT_EQ(station.Read(readOnly), earlierReport);
  EXPECT_EQ(test::NamesIn(station.Native(readOnly).parent_path()), std::vector<std::string>{"selector.prn"});
}

#ifndef _WIN32
// A new report file's folder is proven to take a file (a probe made and removed) before the store
// is cleared or any producer written back.
TEST(ReportRunErrors, ANewReportFileInAFolderThatRefusesFilesIsRefusedBeforeAnythingChanges) {
  Station station;
  station.Sidecar(station.Song("A"), {"Report=1", "Origin=Arcona Records"});
  const std::optional<std::string> sidecar = station.Read(SidecarPath(station.Song("A")));
  station.DayLog(kDay1, {{station.Song("A"), "pa", "ta"}});
  const std::string earlierStore = "[Global]\r\nItems=1\r\n[Data]\r\nFileName_1=from an earlier run\r\n";
  station.Write(station.Store(), earlierStore);
  const stdfs::path out = station.root() / "Out";
  stdfs::create_directories(out);
  if (const std::string why = test::RefuseNewFiles(out, true); !why.empty()) GTEST_SKIP() << why;
  struct Undo {
    const stdfs::path& folder;
    ~Undo() { test::RefuseNewFiles(folder, false); }
  } undo{out};
  RecordingProgress progress;

  EXPECT_THROW(RunReport({station.base(), kDay1, kDay1}, station.fs(), progress,
                         [&] { return station.base() + "Out\\selector.prn"; }),
               FileError);
  EXPECT_TRUE(progress.events.empty());
  EXPECT_EQ(station.Read(station.Store()), earlierStore);
  EXPECT_EQ(station.Read(SidecarPath(station.Song("A"))), sidecar);
  EXPECT_TRUE(test::NamesIn(out).empty());
}
#endif

TEST(ReportRunErrors, AnEarlierReportFileIsIntactWhenItCannotBeReplaced) {
  Station station;
  station.Sidecar(station.Song("A"), {"Report=1"});
  station.DayLog(kDay1, {{station.Song("A"), "pa", "ta"}});
  const std::string earlier = " 010124 020124\r\n";
  station.Write(station.base() + "Out\\selector.prn", earlier);
  if (!station.MakeUnwritable(station.base() + "Out\\selector.prn")) {
    GTEST_SKIP() << "files cannot be made unwritable here (root?)";
  }
  ReportProgress quiet;

  EXPECT_THROW(RunReport({station.base(), kDay1, kDay1}, station.fs(), quiet,
                         [&] { return station.base() + "Out\\selector.prn"; }),
               FileError);
  EXPECT_EQ(station.Read(station.base() + "Out\\selector.prn"), earlier);
}

TEST(ReportRunErrors, AReversedRangeIsRefusedBeforeAnythingIsTouched) {
  Station station;
  station.Write(station.Store(), "[Global]\r\nItems=0\r\n");
  ReportProgress quiet;
  EXPECT_THROW(RunRange(station, kDay2, kDay1, quiet), std::invalid_argument);
  EXPECT_TRUE(station.fs().FileExists(station.Store()));
}

}  // namespace
}  // namespace tq8
