// tq8report osa end to end: the built tool run on a station written by the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include "tests/test_support.h"

namespace {

namespace stdfs = std::filesystem;

#ifdef TQ8REPORT_EXE

using tq8::test::Quoted;
using tq8::test::ToolRun;

class CliOsa : public ::testing::Test {
 protected:
  void SetUp() override { stdfs::create_directories(station_.root() / "work"); }

  void Write(const std::string& relative, const std::string& bytes) const {
    station_.dir().Write(relative, bytes);
  }
  std::optional<std::string> Read(const std::string& relative) const { return station_.dir().Read(relative); }

  // Two days: "one" played three times (reportable, producer filled from Origin on the way), "two"
  // once (not reportable).
  void WriteStation() {
    const std::string one = prefix_ + "Music\\one.mp3", two = prefix_ + "Music\\two.mp3";
    Write("Logs/2024/03/01.sng", "[Global]\r\nItems=2\r\n[Data]\r\nFileName_1=" + one +
                                     "\r\nInterpret_1=Band\r\n" + "FileName_2=" + two + "\r\n");
    Write("Logs/2024/03/03.sng",
          "[Global]\r\nItems=2\r\n[Data]\r\nFileName_1=" + one + "\r\nFileName_2=" + one + "\r\n");
    Write("Music/one.ini",
          "[Settings]\r\nReport=1\r\nSong=First\r\nLength=225999\r\nOrigin=Arcona Records\r\n");
    Write("Music/two.ini", "[Settings]\r\nReport=0\r\n");
  }
  static std::string ExpectedReport() {
    return " 010324 030324\r\n First" + std::string(19, ' ') + " 0003 0003:45 Band" + std::string(21, ' ') +
           " Band" + std::string(16, ' ') + " Arcona Records" + std::string(11, ' ') + "\r\n";
  }

  // Runs the tool in folder `work` of the station (where a relative report name lands).
  ToolRun Run(const std::string& args) const {
    return tq8::test::RunTq8report(args, station_.root() / "work");
  }

  std::string Osa(const std::string& more) const { return "osa --base " + Quoted(base_) + " " + more; }

  const tq8::test::TempStation station_{"cli-osa"};
  const std::string base_ = station_.root().string();
  const std::string prefix_ = station_.base();
};

TEST_F(CliOsa, RebuildsTheStoreFillsProducersAndWritesTheReport) {
  WriteStation();
  Write("Logs/report.dat", "[Global]\r\nItems=1\r\n[Data]\r\nFileName_1=from an earlier run\r\n");

  const ToolRun r = Run(Osa("--from 2024-03-01 --to 2024-03-03"));

  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.find('\r'), std::string::npos) << "no progress line when standard error is a file";
  EXPECT_EQ(Read("work/selector.prn"), ExpectedReport());
  const std::optional<std::string> store = Read("Logs/report.dat");
  ASSERT_TRUE(store.has_value());
  EXPECT_EQ(store->find("earlier run"), std::string::npos);
  EXPECT_NE(store->find("Counter_1=3"), std::string::npos) << *store;
  EXPECT_NE(Read("Music/one.ini")->find("Producer=Arcona Records"), std::string::npos);
}

TEST_F(CliOsa, OutputOptionNamesTheReportFile) {
  WriteStation();
  const std::string file = (station_.root() / "elsewhere.txt").string();
  const ToolRun r = Run(Osa("--from 2024-03-01 --to 2024-03-03 --output " + Quoted(file)));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Read("elsewhere.txt"), ExpectedReport());
  EXPECT_FALSE(Read("work/selector.prn").has_value());
}

TEST_F(CliOsa, AReversedRangeIsRefusedAndNothingOnDiskChanges) {
  WriteStation();
  const std::string oldStore = "[Global]\r\nItems=1\r\n[Data]\r\nFileName_1=from an earlier run\r\n";
  Write("Logs/report.dat", oldStore);
  Write("work/selector.prn", "old report");
  const std::string sidecar = *Read("Music/one.ini");

  const ToolRun r = Run(Osa("--from 2024-03-03 --to 2024-03-02"));

  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.err, tq8::test::ReversedRangeMessage() + "\n");
  EXPECT_EQ(Read("Logs/report.dat"), oldStore);
  EXPECT_EQ(Read("work/selector.prn"), "old report");
  EXPECT_EQ(Read("Music/one.ini"), sidecar);
}

TEST_F(CliOsa, AReportFileThatCannotBeWrittenIsNamedWithExitCodeOne) {
  WriteStation();
  const std::string earlier = "[Global]\r\nItems=1\r\n[Data]\r\nFileName_1=from an earlier run\r\n";
  Write("Logs/report.dat", earlier);
  const std::string file = (station_.root() / "no such folder" / "report.prn").string();
  const ToolRun r = Run(Osa("--from 2024-03-01 --to 2024-03-03 --output " + Quoted(file)));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find(file), std::string::npos) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_EQ(Read("Logs/report.dat"), earlier) << "refused before the store was deleted";
}

TEST_F(CliOsa, AStoreThatCannotBeWrittenIsNamedWithExitCodeOne) {
  WriteStation();
  stdfs::create_directories(station_.root() / "Logs" / "report.dat");
  const ToolRun r = Run(Osa("--from 2024-03-01 --to 2024-03-03"));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("report.dat"), std::string::npos) << r.err;
  EXPECT_FALSE(Read("work/selector.prn").has_value());
}

TEST_F(CliOsa, RefusedWriteBacksAreCountedAndTheReportIsStillWritten) {
  WriteStation();
  if (!station_.MakeUnwritable(station_.Music("one.ini"))) {
    GTEST_SKIP() << "files cannot be made unwritable here (root?)";
  }

  const ToolRun r = Run(Osa("--from 2024-03-01 --to 2024-03-03"));

  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("1 song sidecar could not be updated"), std::string::npos) << r.err;
  EXPECT_EQ(Read("work/selector.prn"), ExpectedReport());
  EXPECT_EQ(Read("Music/one.ini")->find("Producer="), std::string::npos);
}

TEST_F(CliOsa, BadUsageExitsWithTwo) {
  for (const char* args : {"--from 2024-03-01", "--to 2024-03-01", "--from 2024-02-30 --to 2024-03-01",
                           "--from 1.3.2024 --to 2024-03-01"}) {
    SCOPED_TRACE(args);
    const ToolRun r = Run(Osa(args));
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_FALSE(r.err.empty());
  }
  EXPECT_FALSE(Read("Logs/report.dat").has_value());
}

#else
TEST(CliOsa, NeedsTheBuiltTool) {
  GTEST_SKIP() << "tq8report is not built in this tree yet";
}
#endif

}  // namespace
