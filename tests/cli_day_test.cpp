// tq8report day end to end: the built tool run on a station written by the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;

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
  std::string Prefix() const { return station_.base(); }

  static ToolRun Run(const std::string& args) { return tq8::test::RunTq8report(args); }

  // --base and fixed regional pictures, so the output does not depend on the machine's locale.
  std::string Day(const std::string& more) const {
    return "day --base " + Quoted(base_) + " --short-date yyyy-MM-dd --long-time HH:mm:ss " + more;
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
  EXPECT_NE(r.err.find("2026-12-24: 2 z"), std::string::npos) << r.err;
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
  for (const char* date : {"2026-11-24", "2026-12-24"}) {
    SCOPED_TRACE(date);
    const ToolRun r = Run(Day(std::string("--date ") + date));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, header);
    EXPECT_NE(r.err.find(date), std::string::npos) << r.err;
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
  };
#ifndef _WIN32
  cases.push_back({"--date 2026-12-24 --drive M", "--drive"});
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
  std::vector<std::string> options = {"--base", "--date", "--csv", "--short-date", "--long-time"};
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
#endif

}  // namespace
