// tq8report find end to end: the built tool run on a station written by the test.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "playlog/file_system.h"
#include "playlog/playout.h"
#include "playlog/text.h"
#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;

using tq8::test::Quoted;
using tq8::test::ToolRun;

const std::string kHeader = "Date:;Time:;Interpret:;Song:;Album:;Length:;Karta:;FileName:\r\n";

// A text on the tool's command line: UTF-8 natively, the ANSI code page (1250) under Wine.
std::string Argument(const char* utf8) {
#ifdef _WIN32
  return tq8::Utf8ToCp1250(utf8);
#else
  return utf8;
#endif
}

class CliFind : public ::testing::Test {
 protected:
  void SetUp() override {
    station_.Sidecar(station_.Song("rose"), {"Report=1", "Artist=" + tq8::Utf8ToCp1250("Skleněná Růže"),
                                             "Song=Mlha", "Album=Lesy", "Length=245500"});
    station_.DayLog({2026, 3, 12}, {{station_.Song("rose"), "", "", {}, "2026-03-12 06:00:01"},
                                    {station_.Song("other"), "Band", "Rain", {}, "2026-03-12 07:00:00"}});
    station_.DayLog({2026, 3, 14}, {{station_.Song("rose"), "", "", {}, "2026-03-14 23:59:59"}});
  }
  std::string Find(const std::string& more) const {
    return "find --base " + Quoted(station_.root().string()) + station_.DriveOption() +
           " --short-date yyyy-MM-dd --long-time HH:mm:ss " + more;
  }
  std::string Rose(const char* day, const char* time) const {
    return std::string(day) + ";" + time + ";" + tq8::Utf8ToCp1250("Skleněná Růže") + ";Mlha;Lesy;0:04:05;;" +
           station_.Song("rose") + "\r\n";
  }

  const tq8::test::TempStation station_{"cli-find"};
};

TEST_F(CliFind, ExitCodesSayWhetherPlaysWereFound) {
  struct Case {
    std::string args;
    int exitCode;
    std::string out;
    std::string err;  // a part of standard error; empty: nothing at all
  };
  const std::string range = "--from 2026-03-12 --to 2026-03-14 ";
  const std::vector<Case> cases = {
      {range + "--text " + Quoted(Argument("RŮŽE")), 0,
       kHeader + Rose("2026-03-12", "06:00:01") + Rose("2026-03-14", "23:59:59"),
       "2 plays found from 2026-03-12 to 2026-03-14 (2 day logs, 3 plays read)"},
      {range + "--text rain --quiet", 0,
       kHeader + "2026-03-12;07:00:00;Band;Rain;?;0:00:00;(no);" + station_.Song("other") + "\r\n", ""},
      {range + "--text nowhere", 1, kHeader,
       "no play from 2026-03-12 to 2026-03-14 has \"nowhere\" in its performer, song or album"},
      {range + "--text nowhere --quiet", 1, kHeader, ""},
      {"--from 2026-03-13 --to 2026-03-13 --text rose", 1, kHeader, "no play from 2026-03-13"},
      {range, 2, "", "--text is required"},
      {"--text rose", 2, "", "--from and --to, or --period,"},
      {"--from 2026-03-14 --to 2026-03-12 --text rose", 2, "", tq8::test::ReversedRangeMessage()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const ToolRun r = tq8::test::RunTq8report(Find(c.args));
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_EQ(r.out, c.out);
    if (c.err.empty()) {
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
  }
}

TEST_F(CliFind, CsvFileHoldsTheBytesOfStandardOutput) {
  const ToolRun toStdout = tq8::test::RunTq8report(Find("--from 2026-03-01 --to 2026-03-31 --text mlha"));
  ASSERT_EQ(toStdout.exitCode, 0) << toStdout.err;
  const fs::path folder = station_.root() / "out";
  fs::create_directories(folder);
  const ToolRun toFile = tq8::test::RunTq8report(
      Find("--from 2026-03-01 --to 2026-03-31 --text mlha --csv " + Quoted((folder / "f-{from}-{to}.csv").string())));
  EXPECT_EQ(toFile.exitCode, 0) << toFile.err;
  EXPECT_EQ(toFile.out, "");
  EXPECT_EQ(tq8::test::ReadFile(folder / "f-2026-03-01-2026-03-31.csv"), toStdout.out);

  const ToolRun unwritable = tq8::test::RunTq8report(Find(
      "--from 2026-03-01 --to 2026-03-31 --text mlha --csv " + Quoted((folder / "no such" / "f.csv").string())));
  EXPECT_EQ(unwritable.exitCode, 1);
  EXPECT_NE(unwritable.err.find("f.csv"), std::string::npos) << unwritable.err;
}

TEST_F(CliFind, ADayLogThatCannotBeReadFailsTheSearch) {
  const std::string dayLog = tq8::DayLogPath(station_.base(), {2026, 3, 13});
  station_.Write(dayLog, "[Global]\r\nItems=1\r\n");
  fs::resize_file(station_.Native(dayLog), tq8::FileSystem::kMaxFileSize + 1);
  const ToolRun r = tq8::test::RunTq8report(Find("--from 2026-03-12 --to 2026-03-14 --text rose --quiet"));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "") << "no list that looks whole";
  EXPECT_NE(r.err.find("cannot read the day log"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(station_.Native(dayLog).string()), std::string::npos) << r.err;
}

TEST_F(CliFind, NoInstallationIsBadUsage) {
  const ToolRun r = tq8::test::RunTq8report("find --base " + Quoted((station_.root() / "none").string()) +
                                            " --from 2026-03-12 --to 2026-03-14 --text rose");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("no playout installation"), std::string::npos) << r.err;
}

}  // namespace
