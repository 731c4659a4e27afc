// tq8report osa end to end: the built tool run on a station written by the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>

#include "playlog/file_error.h"
#include "playlog/file_system.h"

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace {

namespace stdfs = std::filesystem;

#ifdef TQ8REPORT_EXE

struct Outcome {
  int exitCode = -1;
  std::string out;
  std::string err;
};

std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
}

class CliOsa : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    root_ =
        stdfs::temp_directory_path() / ("tq8-cli-osa-" + std::to_string(random()) + std::to_string(random()));
    stdfs::create_directories(root_ / "work");
    base_ = root_.string();
    prefix_ = base_ + static_cast<char>(stdfs::path::preferred_separator);
  }
  void TearDown() override {
    std::error_code ec;
    for (auto it = stdfs::recursive_directory_iterator(root_, ec);
         it != stdfs::recursive_directory_iterator(); it.increment(ec)) {
      stdfs::permissions(it->path(), stdfs::perms::owner_all, stdfs::perm_options::add, ec);
    }
    stdfs::remove_all(root_, ec);
  }

  void Write(const std::string& relative, const std::string& bytes) {
    const stdfs::path file = root_ / relative;
    stdfs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
  }
  std::optional<std::string> Read(const std::string& relative) const {
    std::ifstream in(root_ / relative, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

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
  Outcome Run(const std::string& args) {
    std::string exe = TQ8REPORT_EXE;
#ifdef _WIN32
    if (!exe.empty() && exe[0] == '/') exe = "Z:" + exe;  // the build's Unix path, seen from Wine
    for (char& c : exe) c = c == '/' ? '\\' : c;
    const std::string cd = "cd /d " + Quoted((root_ / "work").string()) + " && ";
#else
    const std::string cd = "cd " + Quoted((root_ / "work").string()) + " && ";
#endif
    const stdfs::path errFile = root_ / "stderr.txt";
    std::string command = cd + Quoted(exe) + " " + args + " 2>" + Quoted(errFile.string());
#ifdef _WIN32
    command = "\"" + command + "\"";  // cmd /c drops one outer pair of quotes
    FILE* pipe = _popen(command.c_str(), "rb");
#else
    FILE* pipe = popen(command.c_str(), "r");
#endif
    Outcome outcome;
    if (!pipe) return outcome;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) outcome.out.append(buffer, n);
#ifdef _WIN32
    outcome.exitCode = _pclose(pipe);
#else
    const int status = pclose(pipe);
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
    std::ifstream in(errFile, std::ios::binary);
    outcome.err.assign(std::istreambuf_iterator<char>(in), {});
#ifdef _WIN32
    // Standard error is in text mode there: every "\n" arrives as CR LF.
    for (size_t at; (at = outcome.err.find("\r\n")) != std::string::npos;) outcome.err.erase(at, 1);
#endif
    return outcome;
  }

  std::string Osa(const std::string& more) const {
    return "osa --base " + Quoted(base_) + " " + more;
  }

  stdfs::path root_;
  std::string base_;
  std::string prefix_;
};

TEST_F(CliOsa, RebuildsTheStoreFillsProducersAndWritesTheReport) {
  WriteStation();
  Write("Logs/report.dat", "[Global]\r\nItems=1\r\n[Data]\r\nFileName_1=from an earlier run\r\n");

  const Outcome r = Run(Osa("--from 2024-03-01 --to 2024-03-03"));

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
  const std::string file = (root_ / "elsewhere.txt").string();
  const Outcome r = Run(Osa("--from 2024-03-01 --to 2024-03-03 --output " + Quoted(file)));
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

  const Outcome r = Run(Osa("--from 2024-03-03 --to 2024-03-02"));

  EXPECT_EQ(r.exitCode, 2);
#ifdef _WIN32
  const std::string message = "Zadan\xe9 datum DO je men\x9a\xed, ne\x9e datum OD.";  // ANSI code page 1250
#else
  const std::string message = "Zadané datum DO je menší, než datum OD.";
#endif
  EXPECT_EQ(r.err, message + "\n");
  EXPECT_EQ(Read("Logs/report.dat"), oldStore);
  EXPECT_EQ(Read("work/selector.prn"), "old report");
  EXPECT_EQ(Read("Music/one.ini"), sidecar);
}

TEST_F(CliOsa, AReportFileThatCannotBeWrittenIsNamedWithExitCodeOne) {
  WriteStation();
  const std::string file = (root_ / "no such folder" / "report.prn").string();
  const Outcome r = Run(Osa("--from 2024-03-01 --to 2024-03-03 --output " + Quoted(file)));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find(file), std::string::npos) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_TRUE(Read("Logs/report.dat").has_value()) << "the store is complete";
}

TEST_F(CliOsa, AStoreThatCannotBeWrittenIsNamedWithExitCodeOne) {
  WriteStation();
  stdfs::create_directories(root_ / "Logs" / "report.dat");
  const Outcome r = Run(Osa("--from 2024-03-01 --to 2024-03-03"));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("report.dat"), std::string::npos) << r.err;
  EXPECT_FALSE(Read("work/selector.prn").has_value());
}

TEST_F(CliOsa, RefusedWriteBacksAreCountedAndTheReportIsStillWritten) {
  WriteStation();
  const stdfs::path sidecar = root_ / "Music" / "one.ini";
  stdfs::permissions(sidecar, stdfs::perms::owner_read);
#ifndef _WIN32
  stdfs::permissions(sidecar.parent_path(), stdfs::perms::owner_read | stdfs::perms::owner_exec);
#endif
  tq8::FileSystem fs;
  try {
    fs.Replace(sidecar.string(), *Read("Music/one.ini"));
    GTEST_SKIP() << "files cannot be made unwritable here (root?)";
  } catch (const tq8::FileError&) {
  }

  const Outcome r = Run(Osa("--from 2024-03-01 --to 2024-03-03"));

  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("1 song sidecar could not be updated"), std::string::npos) << r.err;
  EXPECT_EQ(Read("work/selector.prn"), ExpectedReport());
  EXPECT_EQ(Read("Music/one.ini")->find("Producer="), std::string::npos);
}

TEST_F(CliOsa, BadUsageExitsWithTwo) {
  for (const char* args : {"--from 2024-03-01", "--to 2024-03-01", "--from 2024-02-30 --to 2024-03-01",
                           "--from 1.3.2024 --to 2024-03-01"}) {
    SCOPED_TRACE(args);
    const Outcome r = Run(Osa(args));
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
