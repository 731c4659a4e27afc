// tq8report day end to end: the built tool run on a station written by the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/period.h"
#include "playlog/calendar.h"
#include "playlog/playout.h"
#include "rights/check.h"
#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace stdfs = std::filesystem;

using tq8::test::Quoted;
using tq8::test::ToolRun;

class CliDay : public ::testing::Test {
 protected:
  void Write(const std::string& relative, const std::string& bytes) const {
    station_.dir().Write(relative, bytes);
  }

  // A day log of two plays, one with a sidecar and a card, and a title holding ";".
  void WriteDay(const std::string& musicPrefix) {
    Write("Logs/2026/12/24.sng",
          "[Global]\r\nItems=2\r\n[Data]\r\n"
          "FileName_1=" +
              musicPrefix +
              "Music\\one.mp3\r\nPlayedTime_1=2026-12-24 06:00:01\r\n"
              "FileName_2=" +
              musicPrefix +
              "Music\\two.mp3\r\nInterpret_2=Duo\r\nSong_2=Yes; No\r\n"
              "Length_2=61000\r\nPlayedTime_2=2026-12-24 18:30:00\r\n");
    Write("Music/one.ini",
          "[Settings]\r\nArtist=Band\r\nSong=First\r\nAlbum=LP\r\nLength=240000\r\nCardName=A\r\n");
    Write("Cards.ini", "[Cards]\r\nAName=Morning\r\n");
  }
  std::string ExpectedCsv(const std::string& musicPrefix) const {
    return "Date:;Time:;Interpret:;Song:;Album:;Length:;Karta:;FileName:\r\n"
           "2026-12-24;06:00:01;Band;First;LP;0:04:00;Morning;" +
           musicPrefix +
           "Music\\one.mp3\r\n"
           "2026-12-24;18:30:00;Duo;\"Yes; No\";?;0:01:01;(no);" +
           musicPrefix + "Music\\two.mp3\r\n";
  }
  // The station's playout path prefix in this build (files under BaseDir).
  std::string Prefix() const { return station_.SongsPrefix(); }

  static ToolRun Run(const std::string& args) { return tq8::test::RunTq8report(args); }

  // --base and fixed regional pictures, so the output does not depend on the machine's locale.
  std::string Day(const std::string& more) const {
    return "day --base " + Quoted(base_) + station_.DriveOption() +
           " --short-date yyyy-MM-dd --long-time HH:mm:ss " + more;
  }

  const tq8::test::TempStation station_{"cli-day"};
  // Without a trailing separator: the tool adds it.
  const std::string base_ = station_.root().string();
};

TEST_F(CliDay, WritesTheDaysCsvToStandardOutput) {
  WriteDay(Prefix());
  const ToolRun r = Run(Day("--date 2026-12-24"));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, ExpectedCsv(Prefix()));
  // The same characters in every build: the dash is one a Windows console has.
  EXPECT_NE(r.err.find("2026-12-24: 2 plays - "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("24.sng"), std::string::npos) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

TEST_F(CliDay, CsvFileHoldsTheSameBytesAsStandardOutput) {
  WriteDay(Prefix());
  const ToolRun toStdout = Run(Day("--date 2026-12-24"));
  const fs::path file = station_.root() / "out" / "day.csv";
  tq8::test::WriteFile(file, "old content that is longer than the new one ..........................");
  const ToolRun toFile = Run(Day("--date 2026-12-24 --csv " + Quoted(file.string())));
  EXPECT_EQ(toFile.exitCode, 0) << toFile.err;
  EXPECT_EQ(toFile.out, "");
  EXPECT_EQ(tq8::test::ReadFile(file), toStdout.out);
  EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1)
      << "no temporary file is left";
}

TEST_F(CliDay, MissingMonthDirectoryOrDayLogGivesTheHeaderAlone) {
  Write("Logs/2026/12/23.sng", "[Global]\r\nItems=4\r\n");
  const std::string header = "Date:;Time:;Interpret:;Song:;Album:;Length:;Karta:;FileName:\r\n";
  const struct {
    const char* date;
    const char* summary;  // in English like every other line of the tool
  } cases[] = {{"2026-11-24", "2026-11-24: no month directory "}, {"2026-12-24", "2026-12-24: no day log "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.date);
    const ToolRun r = Run(Day(std::string("--date ") + c.date));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, header);
    EXPECT_EQ(r.err.rfind("tq8report: " + std::string(c.summary), 0), 0u) << r.err;
  }
}

// A day whose plays name a root that cannot be reached fails as a report run would: exit 1 naming
// the root and why; with --csv no file is written.
TEST_F(CliDay, ARootThatCannotBeReachedFailsTheDay) {
#ifdef _WIN32
  const std::string drive;
  const std::string told = "plays on Q: cannot be reached: Q:\\ does not exist";
#else
  const fs::path share = station_.root() / "share";
  fs::create_directories(share);
  const std::string drive = " --drive \"Q=" + share.string() + "\"";
  const std::string told = "plays on Q: cannot be reached: the folder " + share.string() + " mapped to it is empty";
#endif
  WriteDay("Q:\\");
  const fs::path file = station_.root() / "out" / "day.csv";
  fs::create_directories(file.parent_path());
  for (const std::string& csv : {std::string(), " --csv " + Quoted(file.string())}) {
    SCOPED_TRACE(csv);
    const ToolRun r = Run(Day("--date 2026-12-24" + drive + csv));
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find(told), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(file));
  }
}

TEST_F(CliDay, UnwritableCsvFileIsNamedWithExitCodeOne) {
  WriteDay(Prefix());
  const std::string file = (station_.root() / "no such folder" / "day.csv").string();
  const ToolRun r = Run(Day("--date 2026-12-24 --csv " + Quoted(file)));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("day.csv"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(CliDay, BadUsageExitsWithTwoAndNamesTheProblem) {
  struct Case {
    std::string args;
    std::string named;
  };
  std::vector<Case> cases = {
      {"--date 2026-02-30", "2026-02-30"},
      {"--date 24.12.2026", "24.12.2026"},
      {"--date", "--date"},
      {"--colour red", "--colour"},
      {"--from 2026-12-23", "--to"},
      {"--to 2026-12-23", "--from"},
      {"--period last-decade", "last-decade"},
      {"--period last-month --from 2026-12-01", "--from"},
      {"--date 2026-12-24 --from 2026-12-23 --to 2026-12-24", "--date"},
      {"--date 2026-12-24 --period yesterday", "--date"},
  };
#ifndef _WIN32
  cases.push_back({"--date 2026-12-24 --drive M", "--drive"});
  cases.push_back({"--date 2026-12-24 --drive '\\\\srv=/tmp'", "\\\\srv"});
  cases.push_back({"--date 2026-12-24 --drive M=/tmp --drive m=/", "m is mapped twice"});
  cases.push_back(
      {"--date 2026-12-24 --drive '\\\\Srv\\A=/tmp' --drive //srv/a=/", "//srv/a is mapped twice"});
  cases.push_back({"--date 2026-12-24 --drive M=/no/such/folder", "/no/such/folder mapped to M"});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const ToolRun r = Run(Day(c.args));
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
  }
}

TEST_F(CliDay, HelpDescribesEveryOption) {
  const ToolRun r = Run("day --help");
  EXPECT_EQ(r.exitCode, 0);
  std::vector<std::string> options = {"--base",       "--date",      "--from",  "--to", "--period",
                                      "--short-date", "--long-time", "--quiet", "--csv"};
#ifndef _WIN32
  options.push_back("--drive");
#endif
  for (const std::string& option : options) EXPECT_NE(r.out.find(option), std::string::npos) << option;
}

TEST_F(CliDay, RegionalPicturesShapeTheDateAndTimeFields) {
  Write("Logs/2026/12/24.sng", "[Global]\r\nItems=1\r\n[Data]\r\nPlayedTime_1=24/12/2026 7:05\r\n");
  const ToolRun r =
      Run("day --base " + Quoted(base_) + " --date 2026-12-24 --short-date dd/MM/yyyy --long-time HH:mm");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out,
            "Date:;Time:;Interpret:;Song:;Album:;Length:;Karta:;FileName:\r\n"
            "24/12/2026;07:05;?;;?;0:00:00;(no);\r\n");
}

#ifndef _WIN32
TEST_F(CliDay, DriveMappingReachesPlayoutPathsOnADriveLetter) {
  WriteDay("m:\\");
  const ToolRun r = Run(Day("--date 2026-12-24 --drive M=" + Quoted(base_)));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, ExpectedCsv("m:\\"));
}

// A UNC root is mapped as a drive is, server and share in any case; the names below it as Windows
// finds them.
TEST_F(CliDay, DriveMappingReachesPlayoutPathsOnAUncRoot) {
  WriteDay("\\\\Studio\\Share\\.\\");
  const ToolRun r = Run(Day("--date 2026-12-24 --drive '\\\\studio\\SHARE=" + base_ + "'"));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, ExpectedCsv("\\\\Studio\\Share\\.\\"));

  const ToolRun unmapped = Run(Day("--date 2026-12-24 --drive '\\\\studio\\other=" + base_ + "'"));
  EXPECT_EQ(unmapped.exitCode, 2);
  EXPECT_TRUE(
      unmapped.err.starts_with("tq8report: plays on \\\\Studio\\Share need --drive "
                               "'\\\\Studio\\Share=DIR'"))
      << unmapped.err;
}
#endif

// Every line a run leaves on standard error.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST_F(CliDay, MessagesCarryThePrefixAndNameTheDayLogInOneForm) {
  WriteDay(Prefix());
  const ToolRun r = Run(Day("--from 2026-12-23 --to 2026-12-24"));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::vector<std::string> lines = Lines(r.err);
  ASSERT_EQ(lines.size(), 2u) << r.err;
  for (const std::string& line : lines) EXPECT_TRUE(line.starts_with("tq8report: ")) << line;
  const std::string dayLog = station_.Native(tq8::DayLogPath(Prefix(), {2026, 12, 24})).string();
  EXPECT_TRUE(lines[1].ends_with(" " + dayLog)) << lines[1];
  EXPECT_TRUE(lines[0].starts_with("tq8report: 2026-12-23: ")) << lines[0];
}

TEST_F(CliDay, QuietSaysNothingWhenAllWentWell) {
  WriteDay(Prefix());
  const ToolRun r = Run(Day("--date 2026-12-24 --quiet"));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, ExpectedCsv(Prefix()));
}

// A range: the header once, then each day's rows, exactly as the single days give them.
TEST_F(CliDay, ARangeIsItsSingleDaysWithOneHeader) {
  WriteDay(Prefix());
  Write("Logs/2026/12/22.sng", "[Global]\r\nItems=1\r\n[Data]\r\nFileName_1=" + Prefix() +
                                   "Music\\one.mp3\r\nPlayedTime_1=2026-12-22 23:59:59\r\n");
  // 12-23 has no day log; 2027/01 has no month directory.
  const tq8::Date from{2026, 12, 22}, to{2027, 1, 2};
  std::string concatenated;
  for (tq8::Date d = from; d <= to; d = d.AddDays(1)) {
    const ToolRun single = Run(Day("--date " + tq8::IsoDateText(d)));
    ASSERT_EQ(single.exitCode, 0) << single.err;
    concatenated += concatenated.empty() ? single.out : single.out.substr(single.out.find("\r\n") + 2);
  }
  ASSERT_NE(concatenated.find("2026-12-22;23:59:59"), std::string::npos) << concatenated;

  const ToolRun range = Run(Day("--from 2026-12-22 --to 2027-01-02"));
  EXPECT_EQ(range.exitCode, 0) << range.err;
  EXPECT_EQ(range.out, concatenated);
  EXPECT_EQ(Lines(range.err).size(), 12u) << "one summary per day";

  const stdfs::path file = station_.root() / "out" / "plays-2026-12-22-2027-01-02.csv";
  stdfs::create_directories(file.parent_path());
  const ToolRun named = Run(Day("--from 2026-12-22 --to 2027-01-02 --csv " +
                                Quoted((file.parent_path() / "plays-{from}-{to}.csv").string())));
  EXPECT_EQ(named.exitCode, 0) << named.err;
  EXPECT_EQ(tq8::test::ReadFile(file), concatenated);
}

TEST_F(CliDay, APeriodIsTheRangeItNames) {
  WriteDay(Prefix());
  const tq8::cli::DateRange week = *tq8::cli::PeriodRange("last-week", tq8::Now().date);
  const ToolRun byName = Run(Day("--period last-week"));
  const ToolRun byDates =
      Run(Day("--from " + tq8::IsoDateText(week.from) + " --to " + tq8::IsoDateText(week.to)));
  EXPECT_EQ(byName.exitCode, 0) << byName.err;
  EXPECT_EQ(byName.out, byDates.out);
  EXPECT_EQ(byName.err, byDates.err);
}

// Play times the pictures cannot read are told once for the whole range, even when quiet.
TEST_F(CliDay, UnreadablePlayTimesAreToldOnce) {
  for (const char* day : {"23", "24"}) {
    Write(std::string("Logs/2026/12/") + day + ".sng",
          "[Global]\r\nItems=3\r\n[Data]\r\nPlayedTime_1=24.12.2026 6:00:01\r\nPlayedTime_2=\r\n"
          "PlayedTime_3=2026-12-24 07:00:00\r\nPlayedTime_4=24.12.2026 8:00\r\n");  // 4: no record
  }
  const std::string expected =
      "tq8report: 2 play times could not be read with the pictures \"yyyy-MM-dd\" and "
      "\"HH:mm:ss\"; their rows show the time of this run.";
  for (const char* quiet : {"", " --quiet"}) {
    SCOPED_TRACE(quiet);
    const ToolRun r = Run(Day(std::string("--from 2026-12-23 --to 2026-12-24") + quiet));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::string> lines = Lines(r.err);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.back().starts_with(expected)) << r.err;
    EXPECT_NE(lines.back().find("--short-date and --long-time"), std::string::npos) << r.err;
    EXPECT_EQ(lines.size(), std::string(quiet).empty() ? 3u : 1u) << r.err;
  }
  // The same day logs with the other pictures: the other record of each day is the unreadable one.
  const ToolRun other = Run("day --base " + Quoted(base_) +
                            " --date 2026-12-24 --short-date d.M.yyyy --long-time H:mm:ss --quiet");
  EXPECT_TRUE(
      other.err.starts_with("tq8report: 1 play time could not be read with the pictures \"d.M.yyyy\""))
      << other.err;
}

// When the pictures read none of a day's play times, every row would carry the time of the run:
// the command fails, naming the day log, the pictures and the options, and writes no CSV file. A day
// whose play times are all empty is no such day.
TEST_F(CliDay, PicturesThatReadNoPlayTimeOfADayFail) {
  Write("Logs/2026/12/23.sng", "[Global]\r\nItems=1\r\n[Data]\r\nFileName_1=x.mp3\r\nPlayedTime_1=\r\n");
  Write("Logs/2026/12/24.sng",
        "[Global]\r\nItems=2\r\n[Data]\r\nPlayedTime_1=24.12.2026 6:00:01\r\nPlayedTime_2=24.12.2026 "
        "7:00:00\r\n");
  const stdfs::path csv = station_.root() / "day.csv";
  tq8::test::WriteFile(csv, "the earlier export");
  for (const std::string& output : {std::string(), " --csv " + Quoted(csv.string())}) {
    SCOPED_TRACE(output);
    const ToolRun r = Run(Day("--from 2026-12-23 --to 2026-12-24 --quiet" + output));
    EXPECT_EQ(r.exitCode, 1) << r.err;
    // Standard output has had the days before (it is written as each day is loaded), not that day's.
    EXPECT_EQ(r.out.find("2026-12-24"), std::string::npos) << r.out;
    if (!output.empty()) {
      EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(Lines(r.err).size(), 1u) << r.err;
    EXPECT_TRUE(r.err.starts_with("tq8report: none of the 2 play times of ")) << r.err;
    for (const std::string& named : {std::string("24.sng"), std::string("\"yyyy-MM-dd\" and \"HH:mm:ss\""),
                                     std::string("--short-date and --long-time")}) {
      EXPECT_NE(r.err.find(named), std::string::npos) << named << " in " << r.err;
    }
    EXPECT_EQ(tq8::test::ReadFile(csv), "the earlier export");
  }
  const ToolRun empty = Run(Day("--date 2026-12-23 --quiet"));
  EXPECT_EQ(empty.exitCode, 0) << empty.err;
  EXPECT_EQ(empty.err, "");
}

// A base without its Logs folder is no installation: bad usage, nothing written.
TEST_F(CliDay, NoInstallationIsRefusedAndNothingIsWritten) {
  WriteDay(Prefix());
  const stdfs::path csv = station_.root() / "day.csv";
  tq8::test::WriteFile(csv, "the earlier export");
  for (const char* where : {"Music", "no such folder"}) {
    SCOPED_TRACE(where);
    const stdfs::path base = station_.root() / where;
    const ToolRun r =
        Run("day --base " + Quoted(base.string()) + " --date 2026-12-24 --csv " + Quoted(csv.string()));
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(Lines(r.err).size(), 1u) << r.err;
    EXPECT_TRUE(r.err.starts_with("tq8report: no playout installation at ")) << r.err;
    EXPECT_NE(r.err.find((base / "Logs").string()), std::string::npos) << r.err;
    EXPECT_EQ(tq8::test::ReadFile(csv), "the earlier export");
  }
}

#ifndef _WIN32
TEST_F(CliDay, PlaysOnAnUnmappedDriveAreRefused) {
  WriteDay("m:\\");
  const stdfs::path csv = station_.root() / "day.csv";
  tq8::test::WriteFile(csv, "the earlier export");
  const ToolRun r = Run(Day("--date 2026-12-24 --csv " + Quoted(csv.string())));
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_TRUE(r.err.starts_with("tq8report: plays on drive M: need --drive M=DIR")) << r.err;
  EXPECT_EQ(tq8::test::ReadFile(csv), "the earlier export");
}

// The variables a job may run with: none at all (cron), C, POSIX, C.UTF-8.
class CliDayLocale : public CliDay {
 protected:
  void SetUp() override { tq8::test::LocaleVariables::Set(nullptr, nullptr, nullptr); }
  const tq8::test::LocaleVariables saved_;
};

TEST_F(CliDayLocale, TheCLocaleReadsTheStationsPictures) {
  Write("Logs/2026/12/24.sng",
        "[Global]\r\nItems=1\r\n[Data]\r\nFileName_1=x.mp3\r\nPlayedTime_1=24.12.2026 6:00:01\r\n");
  for (const char* lcAll : {"", "C", "POSIX", "C.UTF-8"}) {
    SCOPED_TRACE(lcAll);
    tq8::test::LocaleVariables::Set(*lcAll ? lcAll : nullptr, nullptr, nullptr);
    const ToolRun r = Run("day --base " + Quoted(base_) + " --date 2026-12-24");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out,
              "Date:;Time:;Interpret:;Song:;Album:;Length:;Karta:;FileName:\r\n"
              "24.12.2026;6:00:01;?;;?;0:00:00;(no);x.mp3\r\n");
    EXPECT_EQ(r.err.find("could not be read"), std::string::npos) << r.err;
  }
}

// A locale with pictures of its own (cs_CZ: HH:mm:ss gives "06:00:01") changes no byte of the output.
// The locales are built for the test where the system can (localedef), so that they are in force.
TEST_F(CliDayLocale, ARealLocaleChangesNothing) {
  Write("Logs/2026/12/24.sng",
        "[Global]\r\nItems=2\r\n[Data]\r\nFileName_1=x.mp3\r\nPlayedTime_1=24.12.2026 6:00:01\r\n"
        "FileName_2=y.mp3\r\nPlayedTime_2=24.12.2026 17:00:00\r\n");
  const std::string day = "day --base " + Quoted(base_) + " --date 2026-12-24";
  const ToolRun plain = Run(day);
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  ASSERT_NE(plain.out.find(";6:00:01;"), std::string::npos) << plain.out;

  const tq8::test::TempDir locales("locales");
  const char* names[] = {"cs_CZ.UTF-8", "en_US.UTF-8"};
  for (const char* name : names) {
    const std::string source = std::string(name).substr(0, 5);
    const std::string build =
        "localedef -i " + source + " -f UTF-8 " + Quoted(locales.File(name)) + " 2>/dev/null";
    if (std::system(build.c_str()) != 0) GTEST_SKIP() << "localedef cannot build " << name;
  }
  struct LocalePath {
    explicit LocalePath(const char* path) { setenv("LOCPATH", path, 1); }
    ~LocalePath() { unsetenv("LOCPATH"); }
  } locpath(locales.path().c_str());
  // The locale is in force: the system's own tool shows its date picture.
  tq8::test::LocaleVariables::Set("cs_CZ.UTF-8", nullptr, nullptr);
  FILE* pipe = popen("locale d_fmt 2>/dev/null", "r");
  ASSERT_NE(pipe, nullptr);
  char shown[64] = {};
  const size_t n = std::fread(shown, 1, sizeof shown - 1, pipe);
  pclose(pipe);
  ASSERT_EQ(std::string(shown, n), "%-d.%-m.%Y\n");

  const struct { const char *lcAll, *lang; } cases[] = {{nullptr, "en_US.UTF-8"}, {"cs_CZ.UTF-8", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lcAll ? c.lcAll : c.lang);
    tq8::test::LocaleVariables::Set(c.lcAll, nullptr, c.lang);
    const ToolRun r = Run(day);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, plain.out);
    EXPECT_EQ(r.err, plain.err);
  }
}
#endif

TEST(CliVersion, PrintsOneLine) {
  const ToolRun r = tq8::test::RunTq8report("--version");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(r.out.starts_with("tq8report ")) << r.out;
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
  EXPECT_EQ(r.err, "");
}

}  // namespace

namespace {

// Plays of a song marked for reporting, of a jingle (Report=0), of a file without a sidecar and of a
// damaged length, on two days; the lengths as the list shows them, summed.
TEST_F(CliDay, SummaryGivesPlaysReportablePlaysAndTheirLength) {
  const std::string music = Prefix() + "Music\\";
  Write("Music/song.ini", "[Settings]\r\nReport=1\r\nLength=240999\r\n");
  Write("Music/jingle.ini", "[Settings]\r\nReport=0\r\nLength=30000\r\n");
  Write("Music/broken.ini", "[Settings]\r\nReport=1\r\nLength=-5000\r\n");
  Write("Logs/2026/12/24.sng", "[Global]\r\nItems=4\r\n[Data]\r\nFileName_1=" + music + "song.mp3\r\nFileName_2=" +
                                   music + "jingle.mp3\r\nFileName_3=" + music +
                                   "plain.mp3\r\nLength_3=61000\r\nFileName_4=" + music + "broken.mp3\r\n");
  Write("Logs/2026/12/26.sng", "[Global]\r\nItems=2\r\n[Data]\r\nFileName_1=" + music + "song.mp3\r\nFileName_2=" +
                                   music + "song.mp3\r\n");
  // Lines end as text lines of the system do.
  const auto lines = [](std::string out) {
    std::erase(out, '\r');
    return out;
  };
  const ToolRun one = Run(Day("--date 2026-12-24 --summary"));
  EXPECT_EQ(one.exitCode, 0) << one.err;
  EXPECT_EQ(lines(one.out), "2026-12-24: 4 plays, 2 reportable, 0:05:31 in total\n");
  EXPECT_EQ(one.err, "");

  const ToolRun range = Run(Day("--from 2026-12-24 --to 2026-12-26 --summary"));
  EXPECT_EQ(range.exitCode, 0) << range.err;
  EXPECT_EQ(lines(range.out),
            "2026-12-24: 4 plays, 2 reportable, 0:05:31 in total\n"
            "2026-12-25: no day log\n"
            "2026-12-26: 2 plays, 2 reportable, 0:08:00 in total\n"
            "2026-12-24..2026-12-26: 6 plays, 4 reportable, 0:13:31 in total\n");

  const ToolRun both = Run(Day("--date 2026-12-24 --summary --csv x.csv"));
  EXPECT_EQ(both.exitCode, 2);
}

}  // namespace
