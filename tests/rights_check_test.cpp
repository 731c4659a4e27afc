// The check of a report range: a small station with a case for every section, the check's
// predictions held against a real report run on the same station, that it writes nothing, and
// tq8report check end to end (exit codes, text, CSV).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "playlog/file_system.h"
#include "playlog/ini_file.h"
#include "playlog/playout.h"
#include "rights/check.h"
#include "rights/report_run.h"
#include "tests/test_support.h"

namespace tq8 {
namespace {

namespace stdfs = std::filesystem;

struct Record {
  Record(std::string file_, std::string performer_ = "", std::string title_ = "",
         std::optional<std::string> producer_ = {})
      : file(std::move(file_)),
        performer(std::move(performer_)),
        title(std::move(title_)),
        producer(std::move(producer_)) {}
  std::string file;  // under the station's Music folder
  std::string performer, title;
  std::optional<std::string> producer;  // Producer_i, left out when not given
};

using Snapshot = test::FolderSnapshot;

// A playout installation in a fresh temporary folder. Audio paths are playout paths: the base
// folder followed by backslash-separated names.
class CheckStation : public ::testing::Test {
 protected:
  void Write(const std::string& relative, const std::string& bytes) const {
    station_.dir().Write(relative, bytes);
  }
  std::optional<std::string> Read(const std::string& relative) const { return station_.dir().Read(relative); }
  Snapshot TakeSnapshot() const { return station_.Snapshot(); }

  std::string Audio(const std::string& file) const { return station_.Music(file); }
  std::string Sidecar(const std::string& file) const { return SidecarPath(Audio(file)); }
  std::string DayLog(const Date& d) const { return DayLogPath(base_, d); }
  std::string Native(const std::string& path) const { return station_.Native(path).string(); }

  void WriteDayLog(const Date& d, const std::vector<Record>& records) const {
    std::vector<test::Play> plays;
    for (const Record& r : records) plays.emplace_back(Audio(r.file), r.performer, r.title, r.producer);
    station_.DayLog(d, plays);
  }
  // A sidecar with the given Settings lines.
  void WriteSidecar(const std::string& file, const std::vector<std::string>& settings) const {
    station_.Sidecar(Audio(file), settings);
  }

  // The range 2024-02-28..2024-03-05 with a case for every section but the long counters.
  static constexpr Date kFrom{2024, 2, 28};
  static constexpr Date kTo{2024, 3, 5};
  static constexpr Date kMarch1{2024, 3, 1};
  static constexpr Date kMarch5{2024, 3, 5};
  void WriteStation() const {
    const std::string fine = "Producer=Lbl";
    WriteSidecar("good.mp3", {"Report=1", "Artist=Good Band", "Song=Fine", fine, "Length=180000"});
    // "Neznámý" in Windows-1250; no producer anywhere and no Origin to fill it from.
    WriteSidecar("unknown.mp3", {"Report=1", "Artist=Nezn\xe1m\xfd", "Song=", "Length=999"});
    WriteSidecar("copy1.mp3", {"Report=1", "Artist=Twins", "Song=Same", fine, "Length=200000"});
    WriteSidecar("copy2.mp3", {"Report=1", "Artist=Twins", "Song=Same", fine, "Length=200000"});
    WriteSidecar("copy3.mp3", {"Report=1", "Artist=Twins", "Song=same", fine, "Length=200000"});
    WriteSidecar("long.mp3", {"Report=1", "Artist=Orchestr a sbor Mestskeho divadla",
                              "Song=Letters From A Distant Harbour", "Producer=Vydavatelstvi Zapadni Cechy",
                              "Length=225000"});
    WriteSidecar("mid.mp3",
                 {"Report=1", "Artist=Jiri a Pratele z Brna", "Song=Mid", fine, "Length=360000000"});
    WriteSidecar("fill.mp3", {"Report=0", "Producer=Unknown", "Origin=Arcona Records"});
    // Shared by shared.mp3 and shared.wav: the first play fills the producer in, and the second
    // path then reads it from the sidecar although its day log names a producer of its own.
    WriteSidecar("shared.mp3", {"Report=1", "Length=100000", "Origin=Long Origin Records International"});

    WriteDayLog(kMarch1, {{"lone.mp3", "Solo", "Once"},
                          {"good.mp3"},
                          {"nosidecar.mp3", "Band", "Jingle"},
                          {"unknown.mp3"},
                          {"copy1.mp3"},
                          {"copy2.mp3"},
                          {"long.mp3"},
                          {"mid.mp3"},
                          {"fill.mp3"},
                          {"shared.mp3", "Duo", "Radio Edit"},
                          {"fill.mp3"}});
    Write("Logs/2024/03/03.sng", "[Global]\r\nItems=0\r\n");
    Write("Logs/2024/03/04.sng", "[Global]\r\nItems=12abc\r\n[Data]\r\nFileName_1=x.mp3\r\n");
    WriteDayLog(kMarch5, {{"shared.wav", "Duo", "Album Version", "Day Label"},
                          {"nosidecar.mp3", "Band", "Jingle"},
                          {"nosidecar.mp3", "Band", "Jingle"},
                          {"copy1.mp3"},
                          {"copy3.mp3"}});
    // An earlier report run's store stays as it is.
    Write("Logs/report.dat", "[Global]\r\nItems=1\r\n[Data]\r\nFileName_1=from an earlier run\r\n");
  }

  const test::TempStation station_{"check"};
  const stdfs::path& root_ = station_.root();
  const std::string& base_ = station_.base();
  const FileSystem& fs_ = station_.fs();
};

struct Expected {
  std::optional<Date> day;
  int32_t record;
  int32_t entry;
  std::string path;
  std::string detail;
};

void ExpectItems(const CheckResult& result, CheckSection s, const std::vector<Expected>& expected) {
  SCOPED_TRACE("section " + std::to_string(static_cast<int>(s)));
  const std::vector<CheckItem>& items = result.Section(s);
  ASSERT_EQ(items.size(), expected.size());
  for (size_t k = 0; k < items.size(); ++k) {
    SCOPED_TRACE("item " + std::to_string(k + 1));
    EXPECT_EQ(items[k].day, expected[k].day);
    EXPECT_EQ(items[k].record, expected[k].record);
    EXPECT_EQ(items[k].entry, expected[k].entry);
    EXPECT_EQ(items[k].path, expected[k].path);
    EXPECT_EQ(items[k].detail, expected[k].detail);
  }
}

TEST_F(CheckStation, FindsEveryCaseOfEverySection) {
  WriteStation();
  const CheckResult r = RunCheck({base_, kFrom, kTo}, fs_);

  EXPECT_EQ(r.days, 7);
  EXPECT_EQ(r.dayLogs, 4);
  EXPECT_EQ(r.plays, 16);
  EXPECT_EQ(r.entries, 9);

  // No day log is looked for in a month without its directory: one finding for the month.
  ExpectItems(r, CheckSection::kMissingDays,
              {{Date{2024, 2, 28}, 0, 0, Native(MonthDirectory(base_, kFrom)),
                "no month directory (2 days of the range)"},
               {Date{2024, 3, 2}, 0, 0, Native(DayLog({2024, 3, 2})), "no day log"},
               {Date{2024, 3, 3}, 0, 0, Native(DayLog({2024, 3, 3})), "no records (Items=0)"},
               {Date{2024, 3, 4}, 0, 0, Native(DayLog({2024, 3, 4})),
                "no records (Items \"12abc\" is not a number)"}});
  for (const CheckItem& item : r.Section(CheckSection::kMissingDays)) EXPECT_TRUE(item.nativePath);

  // Most played first, then in the order of first plays.
  ExpectItems(r, CheckSection::kWithoutSidecar,
              {{kMarch1, 3, 0, Audio("nosidecar.mp3"), "3 plays of \"Band\" / \"Jingle\""},
               {kMarch1, 1, 0, Audio("lone.mp3"), "1 play of \"Solo\" / \"Once\""}});

  ExpectItems(r, CheckSection::kIncompleteEntries,
              {{kMarch1, 4, 2, Audio("unknown.mp3"),
                "entry 2 \"Unknown\" / \"\": producer stays \"Unknown\", performer \"Unknown\", title empty, "
                "length 0:00:00"},
               {kMarch1, 8, 6, Audio("mid.mp3"),
                "entry 6 \"Jiri a Pratele z Brna\" / \"Mid\": length 100:00:00 shows as 0000:00"}});

  // copy3's title differs in letter case, which the report shows.
  ExpectItems(r, CheckSection::kSplitSongs,
              {{kMarch1, 5, 3, Audio("copy1.mp3"), "entry 3 \"Twins\" / \"Same\", one of 2 paths"},
               {kMarch1, 6, 4, Audio("copy2.mp3"), "entry 4 \"Twins\" / \"Same\", one of 2 paths"}});

  ExpectItems(
      r, CheckSection::kCutTexts,
      {{kMarch1, 7, 5, Audio("long.mp3"),
        "entry 5 title \"Letters From A Distant Harbour\" -> \"Letters From A Distant H\""},
       {kMarch1, 7, 5, Audio("long.mp3"),
        "entry 5 performer \"Orchestr a sbor Mestskeho divadla\" -> \"Orchestr a sbor Mestskeho\" and "
        "\"Orchestr a sbor Mest\""},
       {kMarch1, 7, 5, Audio("long.mp3"),
        "entry 5 producer \"Vydavatelstvi Zapadni Cechy\" -> \"Vydavatelstvi Zapadni Cec\""},
       {kMarch1, 8, 6, Audio("mid.mp3"),
        "entry 6 performer \"Jiri a Pratele z Brna\" -> \"Jiri a Pratele z Brn\" in its second field"},
       {kMarch1, 10, 7, Audio("shared.mp3"),
        "entry 7 producer \"Long Origin Records International\" -> \"Long Origin Records Inter\""},
       {kMarch5, 1, 8, Audio("shared.wav"),
        "entry 8 producer \"Long Origin Records International\" -> \"Long Origin Records Inter\""}});

  EXPECT_TRUE(r.Section(CheckSection::kLongCounters).empty());

  // Once per sidecar, at its first fill.
  ExpectItems(r, CheckSection::kProducerFills,
              {{kMarch1, 9, 0, Sidecar("fill.mp3"),
                "Producer \"Unknown\" -> \"Arcona Records\" (the song is not reported)"},
               {kMarch1, 10, 0, Sidecar("shared.mp3"),
                "Producer \"Unknown\" -> \"Long Origin Records International\""}});

  EXPECT_EQ(r.Findings(), 18u);
  // Days the report lacks and incomplete entries are errors; the rest leaves the report right.
  EXPECT_EQ(r.Errors(), 6u);
  EXPECT_EQ(r.Notes(), 12u);
  for (const CheckItem& item : r.Section(CheckSection::kMissingDays))
    EXPECT_EQ(item.severity, CheckSeverity::kError);
  for (const CheckItem& item : r.Section(CheckSection::kIncompleteEntries))
    EXPECT_EQ(item.severity, CheckSeverity::kError);
  for (CheckSection s : {CheckSection::kWithoutSidecar, CheckSection::kSplitSongs, CheckSection::kCutTexts,
                         CheckSection::kProducerFills}) {
    for (const CheckItem& item : r.Section(s)) EXPECT_EQ(item.severity, CheckSeverity::kNote);
  }
}

TEST_F(CheckStation, WritesNothing) {
  WriteStation();
  const Snapshot before = TakeSnapshot();
  const CheckResult r = RunCheck({base_, kFrom, kTo}, fs_);
  EXPECT_FALSE(r.Section(CheckSection::kProducerFills).empty());
  EXPECT_EQ(TakeSnapshot(), before);
}

// What the check says the run will do is what the run then does.
TEST_F(CheckStation, AgreesWithTheReportRunThatFollows) {
  WriteStation();
  const Snapshot before = TakeSnapshot();
  const CheckResult check = RunCheck({base_, kFrom, kTo}, fs_);

  ReportProgress quiet;
  const std::string output = base_ + "selector.prn";
  const ReportResult run = RunReport({base_, kFrom, kTo}, fs_, quiet, [&] { return output; });
  const Snapshot after = TakeSnapshot();

  EXPECT_EQ(run.entries, check.entries);

  // The sidecars the run changed are the ones the check named, and they now hold what it said.
  std::vector<std::string> changedSidecars;
  for (const auto& [name, bytes] : after.files) {
    const auto old = before.files.find(name);
    if (old != before.files.end() && old->second != bytes && name.ends_with(".ini"))
      changedSidecars.push_back(name);
  }
  std::vector<std::string> named;
  for (const CheckItem& item : check.Section(CheckSection::kProducerFills)) {
    named.push_back(stdfs::relative(Native(item.path), root_).generic_string());
  }
  std::sort(named.begin(), named.end());
  EXPECT_EQ(changedSidecars, named);
  EXPECT_NE(after.files.at("Music/shared.ini").find("Producer=Long Origin Records International"),
            std::string::npos);

  // Entry numbers name the report's lines (line k + 1 holds entry k); producers and cuts as predicted.
  IniFile store(fs_, ReportStorePath(base_));
  std::vector<std::string> lines;
  {
    const std::string report = *Read("selector.prn");
    for (size_t at = 0, end; (end = report.find("\r\n", at)) != std::string::npos; at = end + 2) {
      lines.push_back(report.substr(at, end - at));
    }
  }
  ASSERT_EQ(lines.size(), static_cast<size_t>(check.entries) + 1);
  for (int s = 3; s <= 6; ++s) {
    for (const CheckItem& item : check.Section(static_cast<CheckSection>(s))) {
      EXPECT_EQ(store.ReadString(kDataSection, IndexedKey("FileName_", item.entry), ""), item.path);
    }
  }
  std::vector<int32_t> unknownProducers, predicted;
  for (size_t k = 1; k < lines.size(); ++k) {
    if (lines[k].substr(86) == "Unknown" + std::string(18, ' '))
      unknownProducers.push_back(static_cast<int32_t>(k));
  }
  for (const CheckItem& item : check.Section(CheckSection::kIncompleteEntries)) {
    if (item.detail.find("producer stays") != std::string::npos) predicted.push_back(item.entry);
  }
  EXPECT_EQ(unknownProducers, predicted);
  EXPECT_EQ(lines[8].substr(86), "Long Origin Records Inter") << "shared.wav reads the filled-in producer";
  EXPECT_EQ(lines[5].substr(1, 24), "Letters From A Distant H");
  EXPECT_EQ(lines[6].substr(65, 20), "Jiri a Pratele z Brn");

  // A second check finds the producers filled in and has nothing more to say about them.
  const CheckResult again = RunCheck({base_, kFrom, kTo}, fs_);
  EXPECT_TRUE(again.Section(CheckSection::kProducerFills).empty());
  EXPECT_EQ(again.Section(CheckSection::kCutTexts).size(), check.Section(CheckSection::kCutTexts).size());
}

TEST_F(CheckStation, CountersFromTenThousandOutgrowTheLayout) {
  WriteSidecar("nine.mp3", {"Report=1", "Artist=A", "Song=Nine", "Producer=P", "Length=60000"});
  WriteSidecar("ten.mp3", {"Report=1", "Artist=A", "Song=Ten", "Producer=P", "Length=60000"});
  WriteDayLog({2024, 3, 1}, std::vector<Record>(9999, {"nine.mp3"}));
  WriteDayLog({2024, 3, 2}, std::vector<Record>(9999, {"ten.mp3"}));
  WriteDayLog({2024, 3, 3}, {{"ten.mp3"}});

  const CheckResult r = RunCheck({base_, {2024, 3, 1}, {2024, 3, 3}}, fs_);

  ExpectItems(r, CheckSection::kLongCounters,
              {{Date{2024, 3, 2}, 1, 2, Audio("ten.mp3"),
                "entry 2 \"A\" / \"Ten\": 10000 plays, its line has 112 characters instead of 111"}});
  EXPECT_EQ(r.Findings(), 1u);
  EXPECT_EQ(r.Errors(), 1u);
}

TEST_F(CheckStation, AStationInOrderHasNothingToFix) {
  WriteSidecar("good.mp3", {"Report=1", "Artist=Good Band", "Song=Fine", "Producer=Lbl", "Length=180000"});
  WriteSidecar("quiet.mp3", {"Report=0", "Producer=Unknown"});  // no Origin: nothing to fill in
  WriteDayLog({2024, 3, 1}, {{"good.mp3"}, {"quiet.mp3"}, {"good.mp3"}});

  const CheckResult r = RunCheck({base_, {2024, 3, 1}, {2024, 3, 1}}, fs_);
  EXPECT_EQ(r.Findings(), 0u);
  EXPECT_EQ(r.plays, 3);
  EXPECT_EQ(r.entries, 1);
  EXPECT_THROW(RunCheck({base_, {2024, 3, 2}, {2024, 3, 1}}, fs_), std::invalid_argument);
}

// Bytes that make no line of an INI file (no "[" among them, so no section either).
std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 generator(seed);
  std::string bytes(n, '\0');
  for (char& c : bytes) {
    c = static_cast<char>(generator() & 0xFF);
    if (c == '[') c = '(';
  }
  return bytes;
}

// A sidecar or day log whose bytes give no section is damaged: an error that names the file,
// never a play or a day dropped without a word. A sound file with little in it is no finding.
TEST_F(CheckStation, DamagedSidecarsAndDayLogsAreErrorsThatNameThem) {
  Write("Music/noise.ini", RandomBytes(600, 1));
  Write("Music/cut.ini", "[Sett");  // cut off in its first line
  Write("Music/empty.ini", "");     // no byte at all: every default, nothing damaged
  WriteDayLog(kMarch1, {{"noise.mp3", "P", "T"}, {"cut.mp3"}, {"noise.mp3"}, {"empty.mp3"}});
  Write("Logs/2024/03/02.sng", RandomBytes(300, 2));
  Write("Logs/2024/03/03.sng", "[Global]\r\nItems=2\r\n");  // records promised, no Data
  Write("Logs/2024/03/04.sng", "[Global]\r\nItems=0\r\n");  // a day begun without a play

  const CheckResult r = RunCheck({base_, kMarch1, {2024, 3, 4}}, fs_);

  ExpectItems(r, CheckSection::kMissingDays,
              {{Date{2024, 3, 2}, 0, 0, Native(DayLog({2024, 3, 2})),
                "damaged: the file has no section [Global], so the day has no records"},
               {Date{2024, 3, 3}, 0, 0, Native(DayLog({2024, 3, 3})),
                "damaged: the file has no section [Data], so the day has no records"},
               {Date{2024, 3, 4}, 0, 0, Native(DayLog({2024, 3, 4})), "no records (Items=0)"}});
  ExpectItems(r, CheckSection::kWithoutSidecar,
              {{kMarch1, 1, 0, Sidecar("noise.mp3"),
                "damaged: the file has no section [Settings], so its song (2 plays) is missing from the report"},
               {kMarch1, 2, 0, Sidecar("cut.mp3"),
                "damaged: the file has no section [Settings], so its song (1 play) is missing from the report"}});
  for (const CheckSection s : {CheckSection::kMissingDays, CheckSection::kWithoutSidecar})
    for (const CheckItem& item : r.Section(s)) EXPECT_EQ(item.severity, CheckSeverity::kError) << item.detail;
  EXPECT_EQ(r.entries, 0);

  const CheckResult czech = RunCheck({base_, kMarch1, kMarch1, Language::kCzech}, fs_);
  ASSERT_EQ(czech.Section(CheckSection::kWithoutSidecar).size(), 2u);
  EXPECT_EQ(czech.Section(CheckSection::kWithoutSidecar)[0].detail,
            Utf8ToCp1250("Informační soubor je poškozený (nemá oddíl [Settings]): jeho skladba (2 přehrání) v "
                         "reportu chybí."));
}

// A day log's path on no root cannot lead to a sidecar: an error, not a play without one, in both
// builds (natively also a root no mapping reaches). A device name on a mapped root is a play on
// that root without a sidecar: a note, as any other.
TEST_F(CheckStation, PlaysOnNoRootAreErrorsAndDeviceNamesOnARootAreNotes) {
  WriteSidecar("good.mp3", {"Report=1", "Artist=Good Band", "Song=Fine", "Producer=Lbl", "Length=180000"});
  const std::string noDrive = "\\Music\\good.mp3", relative = "Music\\good.mp3";
  const std::string blankFirst = " " + Audio("good.mp3"), strayQuote = "\"" + Audio("good.mp3");
  const std::string unc = "\\\\host\\share\\good.mp3";
  std::vector<test::Play> plays = {{noDrive, "A", "a"},
                             {relative, "B", "b"},
                             {"\"" + blankFirst + "\"", "C", "c"},
                             {strayQuote, "D", "d"},
                             {noDrive, "A", "a"},
                             {Audio("good.mp3"), "", ""},
                             {Audio("CON .mp3"), "E", "e"},
                             {Audio("Con.x.mp3"), "F", "f"},
                             {"x.mp", "G", "g"}};
#ifndef _WIN32
  plays.push_back({unc, "H", "h"});
#endif
  station_.DayLog(kMarch1, plays);

  const CheckResult r = RunCheck({base_, kMarch1, kMarch1}, fs_);
  const std::string where = ": the path is on no drive or UNC root that --drive maps";
  std::vector<Expected> offRoot = {{kMarch1, 1, 0, noDrive, "2 plays of \"A\" / \"a\"" + where},
                                   {kMarch1, 2, 0, relative, "1 play of \"B\" / \"b\"" + where},
                                   {kMarch1, 3, 0, blankFirst, "1 play of \"C\" / \"c\"" + where},
                                   {kMarch1, 4, 0, strayQuote, "1 play of \"D\" / \"d\"" + where}};
#ifndef _WIN32
  offRoot.push_back({kMarch1, 10, 0, unc, "1 play of \"H\" / \"h\"" + where});
#endif
  ExpectItems(r, CheckSection::kPlaysOffRoot, offRoot);
  EXPECT_EQ(CheckSectionSeverity(CheckSection::kPlaysOffRoot), CheckSeverity::kError);
  std::vector<std::string> withoutSidecar;
  for (const CheckItem& item : r.Section(CheckSection::kWithoutSidecar)) withoutSidecar.push_back(item.path);
  // The short name's ".ini": natively in the base folder, which holds none; on Windows where the
  // run works.
  std::vector<std::string> expected = {Audio("CON .mp3"), Audio("Con.x.mp3")};
#ifdef _WIN32
  if (!fs_.FileExists(".ini")) expected.push_back("x.mp");
#else
  expected.push_back("x.mp");
#endif
  std::sort(withoutSidecar.begin(), withoutSidecar.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(withoutSidecar, expected);
  EXPECT_EQ(CheckSectionSeverity(CheckSection::kWithoutSidecar), CheckSeverity::kNote);
  EXPECT_EQ(r.entries, 1);
}

using test::Quoted;
using test::ToolRun;

std::string WithoutCr(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

class CliCheck : public CheckStation {
 protected:
  ToolRun Check(const std::string& args) const {
    return test::RunTq8report("check --base " + Quoted(root_.string()) + station_.DriveOption() + " " + args);
  }

  // One day of plays, the next without a day log.
  void WriteSmallStation() const {
    // Performer "Kůň" in Windows-1250; a title that needs the CSV's quotes.
    WriteSidecar("a.mp3", {"Report=1", "Artist=K\xf9\xf2", "Song=Say \"Hi\"; bye", "Length=180000"});
    WriteDayLog({2024, 3, 1}, {{"a.mp3"}});
  }
};

TEST_F(CliCheck, ExitCodeOneWithFindingsAsTextAndNothingWritten) {
  WriteStation();
  const Snapshot before = TakeSnapshot();

  const ToolRun r = Check("--from 2024-02-28 --to 2024-03-05");

  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string text = WithoutCr(r.out);
  EXPECT_EQ(text.find("Check of 2024-02-28 to 2024-03-05 under " + base_ +
                      ": 7 days, 4 day logs, 16 plays, 9 report entries\n"),
            0u)
      << text;
  const CheckResult findings = RunCheck({base_, kFrom, kTo}, fs_);
  for (int s = 1; s <= kCheckSectionCount; ++s) {
    const auto section = static_cast<CheckSection>(s);
    if (!CheckSectionShown(findings, section)) continue;
    const size_t n = findings.Section(section).size();
    const std::string severity = CheckSectionSeverity(section) == CheckSeverity::kError ? " error" : " note";
    const std::string heading = std::to_string(s) + ". " + std::string(CheckSectionTitle(section)) + ": " +
                                std::to_string(n) +
                                (n == 0 ? "" : " (" + std::to_string(n) + severity + (n == 1 ? ")" : "s)"));
    EXPECT_NE(text.find("\n" + heading + "\n"), std::string::npos) << heading;
  }
  EXPECT_NE(text.find("   note  2024-03-01  #3  " + Audio("nosidecar.mp3") +
                      "\n      3 plays of \"Band\" / \"Jingle\"\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("   error  2024-03-02  " + Native(DayLog({2024, 3, 2})) + "\n      no day log\n"),
            std::string::npos)
      << text;
  EXPECT_TRUE(text.ends_with("\n6 errors, 12 notes.\n")) << text;
  EXPECT_EQ(TakeSnapshot(), before);
}

TEST_F(CliCheck, TextsOfThePlayoutFilesAreConvertedForTheTerminal) {
  WriteSmallStation();
  const ToolRun r = Check("--from 2024-03-01 --to 2024-03-01");
  EXPECT_EQ(r.exitCode, 1) << r.err;
#ifdef _WIN32
  const std::string performer = "K\xf9\xf2";  // not a console: the files' own bytes
#else
  const std::string performer = "Kůň";
#endif
  EXPECT_NE(r.out.find("entry 1 \"" + performer + "\" / \"Say \"Hi\"; bye\": producer stays \"Unknown\""),
            std::string::npos)
      << r.out;
}

TEST_F(CliCheck, CsvHoldsEveryFindingInTheFilesBytes) {
  WriteSmallStation();
  const ToolRun r = Check("--from 2024-03-01 --to 2024-03-02 --format csv");
  EXPECT_EQ(r.exitCode, 1) << r.err;
  const std::string expected =
      "section;severity;day;record;path;detail\r\n"
      "1;error;2024-03-02;;" +
      Native(DayLog({2024, 3, 2})) +
      ";no day log\r\n"
      "3;error;2024-03-01;1;" +
      Audio("a.mp3") +
      ";\"entry 1 \"\"K\xf9\xf2\"\" / \"\"Say \"\"Hi\"\"; bye\"\": producer stays \"\"Unknown\"\"\"\r\n";
  EXPECT_EQ(r.out, expected);
}

// --lang cs: the check window's words, in the text for the terminal and in the CSV it saves.
TEST_F(CliCheck, CzechGivesTheCheckWindowsWords) {
  WriteSmallStation();
  const ToolRun text = Check("--from 2024-03-01 --to 2024-03-02 --lang cs");
  EXPECT_EQ(text.exitCode, 1) << text.err;
  std::string heading = "Kontrola 2024-03-01 až 2024-03-02 v " + base_ +
                        ": 2 dny, 1 denní záznam, 1 přehrání, 1 položka reportu\n";
  std::string finding = "   chyba  2024-03-01  #1  " + Audio("a.mp3") +
                        "\n      položka 1: „Kůň“ / „Say \"Hi\"; bye“: producent zůstane „Unknown“. Doplňte "
                        "informační soubor.\n";
  std::string end = "\n2 chyby.\n";
#ifdef _WIN32
  // Not a console: the ANSI code page.
  heading = Utf8ToCp1250(heading);
  finding = Utf8ToCp1250(finding);
  end = Utf8ToCp1250(end);
#endif
  const std::string out = WithoutCr(text.out);
  EXPECT_TRUE(out.starts_with(heading)) << out;
  EXPECT_NE(out.find(finding), std::string::npos) << out;
  EXPECT_TRUE(out.ends_with(end)) << out;

  const ToolRun csv = Check("--from 2024-03-01 --to 2024-03-02 --lang cs --format csv");
  EXPECT_EQ(csv.exitCode, 1) << csv.err;
  EXPECT_EQ(csv.out,
            Utf8ToCp1250("oddíl;závažnost;den;záznam;soubor;popis\r\n1;chyba;2024-03-02;;") +
                Native(DayLog({2024, 3, 2})) +
                Utf8ToCp1250(";Den bez denního záznamu: v reportu bude chybět.\r\n3;chyba;2024-03-01;1;") +
                Audio("a.mp3") + Utf8ToCp1250(";\"položka 1: „") + "K\xf9\xf2" +
                Utf8ToCp1250("“ / „Say \"\"Hi\"\"; bye“: producent zůstane „Unknown“. Doplňte informační "
                             "soubor.\"\r\n"));
  EXPECT_EQ(Check("--from 2024-03-01 --to 2024-03-02 --lang de").exitCode, 2) << "en or cs";
}

TEST_F(CliCheck, ExitCodeZeroWhenThereIsNothingToFix) {
  WriteSidecar("good.mp3", {"Report=1", "Artist=Good Band", "Song=Fine", "Producer=Lbl", "Length=180000"});
  WriteDayLog({2024, 3, 1}, {{"good.mp3"}});
  for (const char* format : {"", " --format text", " --format csv"}) {
    SCOPED_TRACE(format);
    const ToolRun r = Check(std::string("--from 2024-03-01 --to 2024-03-01") + format);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    if (std::string(format).ends_with("csv")) {
      EXPECT_EQ(r.out, "section;severity;day;record;path;detail\r\n");
    } else {
      EXPECT_TRUE(WithoutCr(r.out).ends_with("\n7. " +
                                             std::string(CheckSectionTitle(CheckSection::kProducerFills)) +
                                             ": 0\n\nNothing to fix.\n"))
          << r.out;
    }
  }
}

TEST_F(CliCheck, BadUsageExitsWithTwo) {
  WriteStation();
  const Snapshot before = TakeSnapshot();

  const ToolRun reversed = Check("--from 2024-03-03 --to 2024-03-02");
  EXPECT_EQ(reversed.exitCode, 2);
  EXPECT_EQ(reversed.err, test::ReversedRangeMessage() + "\n");
  EXPECT_EQ(reversed.out, "");

  for (const char* args : {"--from 2024-03-01", "--to 2024-03-01", "--from 2024-02-30 --to 2024-03-01",
                           "--from 2024-03-01 --to 2024-03-02 --format xml"}) {
    SCOPED_TRACE(args);
    const ToolRun r = Check(args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_FALSE(r.err.empty());
  }
  EXPECT_EQ(TakeSnapshot(), before);
}

// 0: no error found; 1: errors; 2: the check could not finish. --strict counts notes as errors.
TEST_F(CliCheck, ExitCodesTellErrorsFromNotesAndFromFailures) {
  WriteSidecar("good.mp3", {"Report=1", "Artist=Good Band", "Song=Fine", "Producer=Lbl", "Length=180000"});
  WriteDayLog({2024, 3, 1}, {{"good.mp3"}, {"nosidecar.mp3", "Band", "Jingle"}});  // a note
  WriteDayLog({2024, 3, 2}, {{"good.mp3"}});
  Write("elsewhere/readme.txt", "no installation here");
  const std::string noInstallation = (root_ / "elsewhere").string();
  const struct {
    std::string args;
    int exitCode;
    std::string err;  // the start of standard error
  } cases[] = {
      {"--from 2024-03-02 --to 2024-03-02", 0, ""},
      {"--from 2024-03-02 --to 2024-03-02 --strict", 0, ""},
      {"--from 2024-03-01 --to 2024-03-02", 0, ""},  // notes only
      {"--from 2024-03-01 --to 2024-03-02 --format csv", 0, ""},
      {"--from 2024-03-01 --to 2024-03-02 --strict", 1, ""},
      {"--from 2024-03-01 --to 2024-03-03", 1, ""},  // 03-03 has no day log: an error
      {"--from 2024-03-01 --to 2024-03-02 --output " + Quoted((root_ / "no such folder" / "c.txt").string()),
       2, "tq8report: Cannot create file \"" + (root_ / "no such folder" / "c.txt").string() + "\""},

      {"--base " + Quoted(noInstallation) + " --from 2024-03-01 --to 2024-03-02", 2,
       "tq8report: no playout installation at "},
#ifndef _WIN32
      {"--from 2024-03-01 --to 2024-03-02 >/dev/full", 2, "tq8report: cannot write to standard output"},
#endif
  };
  const Snapshot before = TakeSnapshot();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const ToolRun r = c.args.starts_with("--base") ? test::RunTq8report("check " + c.args) : Check(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_TRUE(r.err.starts_with(c.err)) << r.err;
    if (c.err.empty()) {
      EXPECT_EQ(r.err, "");
    }
  }
  EXPECT_EQ(TakeSnapshot(), before);
}

#ifndef _WIN32
TEST_F(CliCheck, PlaysOnAnUnmappedDriveCannotBeChecked) {
  Write("Logs/2024/03/01.sng", "[Global]\r\nItems=1\r\n[Data]\r\nFileName_1=M:\\Music\\a.mp3\r\n");
  const ToolRun r = Check("--from 2024-02-01 --to 2024-03-31");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(r.err.starts_with("tq8report: plays on drive M: need --drive M=DIR")) << r.err;
  const ToolRun mapped = Check("--from 2024-03-01 --to 2024-03-01 --drive M=" + Quoted(root_.string()));
  EXPECT_EQ(mapped.exitCode, 0) << mapped.err;
}
#endif

TEST_F(CliCheck, SummaryGivesTheCountsPerSectionAlone) {
  WriteStation();
  const ToolRun text = Check("--from 2024-02-28 --to 2024-03-05 --summary");
  EXPECT_EQ(text.exitCode, 1) << text.err;
  const std::string out = WithoutCr(text.out);
  EXPECT_NE(
      out.find("\n1. " + std::string(CheckSectionTitle(CheckSection::kMissingDays)) + ": 4 (4 errors)\n2. "),
      std::string::npos)
      << out;
  EXPECT_NE(
      out.find("\n5. " + std::string(CheckSectionTitle(CheckSection::kCutTexts)) + ": 6 (6 notes)\n6. "),
      std::string::npos)
      << out;
  EXPECT_EQ(out.find("   "), std::string::npos) << "no findings listed: " << out;
  EXPECT_TRUE(out.ends_with("\n6 errors, 12 notes.\n")) << out;

  const ToolRun strict = Check("--from 2024-02-28 --to 2024-03-05 --summary --strict --format csv");
  EXPECT_EQ(strict.out,
            "section;errors;notes\r\n1;4;0\r\n2;2;0\r\n3;2;0\r\n4;2;0\r\n5;6;0\r\n6;0;0\r\n7;2;0\r\n");
  const ToolRun csv = Check("--from 2024-02-28 --to 2024-03-05 --summary --format csv");
  EXPECT_EQ(csv.out,
            "section;errors;notes\r\n1;4;0\r\n2;0;2\r\n3;2;0\r\n4;0;2\r\n5;0;6\r\n6;0;0\r\n7;0;2\r\n");
}

TEST_F(CliCheck, OutputFileGetsTheRangesDaysInItsName) {
  WriteSmallStation();
  const ToolRun toStdout = Check("--from 2024-03-01 --to 2024-03-02 --format csv");
  const ToolRun toFile = Check("--from 2024-03-01 --to 2024-03-02 --format csv --output " +
                               Quoted((root_ / "check-{from}-{to}.csv").string()));
  EXPECT_EQ(toFile.exitCode, 1) << toFile.err;
  EXPECT_EQ(toFile.out, "");
  EXPECT_EQ(toFile.err, "");
  EXPECT_EQ(Read("check-2024-03-01-2024-03-02.csv"), toStdout.out);
}

}  // namespace
}  // namespace tq8
