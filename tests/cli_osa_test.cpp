// tq8report osa end to end: the built tool run on a station written by the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <utility>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "cli/period.h"
#include "playlog/calendar.h"
#include "rights/check.h"
#include "rights/report_output.h"
#include "rights/report_run.h"
#include "tests/test_support.h"

namespace {

namespace stdfs = std::filesystem;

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

  std::string Osa(const std::string& more) const {
    return "osa --base " + Quoted(base_) + station_.DriveOption() + " " + more;
  }

  const tq8::test::TempStation station_{"cli-osa"};
  const std::string base_ = station_.root().string();
  std::string prefix_ = station_.SongsPrefix();  // of the audio paths in the day logs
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

// Each report file that cannot be written is refused in its own words before anything changes:
// the store, the sidecars and an earlier report stay byte for byte.
TEST_F(CliOsa, AReportFileThatCannotBeWrittenIsRefusedInItsOwnWordsWithExitCodeOne) {
  WriteStation();
  const std::string earlier = "[Global]\r\nItems=1\r\n[Data]\r\nFileName_1=from an earlier run\r\n";
  Write("Logs/report.dat", earlier);
  const std::string sidecar = *Read("Music/one.ini");
  Write("kept/report.prn", "old report");
  const stdfs::path readOnly = station_.root() / "kept" / "report.prn";
  if (const std::string why = tq8::test::MakeFileReadOnly(readOnly, true); !why.empty()) GTEST_SKIP() << why;
  struct Undo {
    stdfs::path file;
    ~Undo() { tq8::test::MakeFileReadOnly(file, false); }
  } undo{readOnly};
  const std::string missing = (station_.root() / "no such folder" / "report.prn").string();
  const std::string folder = (station_.root() / "kept").string();
  const struct {
    std::string output, said;
  } cases[] = {
      {missing, "Cannot create file \"" + missing + "\". The folder does not exist"},
      {folder, "\"" + folder + "\" is a folder; give a file name"},
      {"", "Give the name of the output file"},
      {readOnly.string(), "File \"" + readOnly.string() + "\" is read-only"},
  };
  for (const auto& c : cases) {
    for (const char* quiet : {"", " --quiet"}) {
      SCOPED_TRACE(c.output + quiet);
      const ToolRun r = Run(Osa("--from 2024-03-01 --to 2024-03-03 --output " + Quoted(c.output) + quiet));
      EXPECT_EQ(r.exitCode, 1);
      // The range refused follows, unless quiet.
      EXPECT_EQ(r.err, "tq8report: " + c.said + "\n" +
                           (*quiet ? "" : "tq8report: Range: 2024-03-01 to 2024-03-03\n"));
      EXPECT_EQ(Read("Logs/report.dat"), earlier) << "refused before the store was deleted";
      EXPECT_EQ(Read("Music/one.ini"), sidecar) << "refused before any write-back";
      EXPECT_EQ(Read("kept/report.prn"), "old report");
      EXPECT_EQ(tq8::test::NamesIn(station_.root() / "kept"), std::vector<std::string>{"report.prn"});
    }
  }
}

TEST_F(CliOsa, AStoreThatCannotBeWrittenIsNamedWithExitCodeOne) {
  WriteStation();
  stdfs::create_directories(station_.root() / "Logs" / "report.dat");
  const ToolRun r = Run(Osa("--from 2024-03-01 --to 2024-03-03"));
  EXPECT_EQ(r.exitCode, 1);
  // Named in its native form, not as the base followed by the playout system's names.
  EXPECT_NE(r.err.find("\"" + station_.Native(station_.Store()).string() + "\""), std::string::npos) << r.err;
  EXPECT_FALSE(Read("work/selector.prn").has_value());
}

TEST_F(CliOsa, RefusedWriteBacksAreCountedAndTheReportIsStillWritten) {
  WriteStation();
  if (!station_.MakeUnwritable(station_.Music("one.ini"))) {
    GTEST_SKIP() << "files cannot be made unwritable here (root?)";
  }

  const ToolRun r = Run(Osa("--from 2024-03-01 --to 2024-03-03"));

  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("tq8report: 1 song sidecar could not be updated"), std::string::npos) << r.err;
  // Each named with its reason.
  EXPECT_NE(r.err.find("tq8report: Cannot create file \"" + station_.Music("one.ini") + "\". Access denied\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(Read("work/selector.prn"), ExpectedReport());
  EXPECT_EQ(Read("Music/one.ini")->find("Producer="), std::string::npos);
}

TEST_F(CliOsa, BadUsageExitsWithTwo) {
  for (const char* args : {"--from 2024-03-01", "--to 2024-03-01", "--from 2024-02-30 --to 2024-03-01",
                           "--from 1.3.2024 --to 2024-03-01", "--period last-decade",
                           "--period last-month --to 2024-03-01", ""}) {
    SCOPED_TRACE(args);
    const ToolRun r = Run(Osa(args));
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_FALSE(r.err.empty());
  }
  EXPECT_FALSE(Read("Logs/report.dat").has_value());
}

TEST_F(CliOsa, VerboseNamesTheFilledSidecarsAndQuietSaysNothing) {
  WriteStation();
  const ToolRun verbose = Run(Osa("--from 2024-03-01 --to 2024-03-03 --verbose"));
  EXPECT_EQ(verbose.exitCode, 0) << verbose.err;
  EXPECT_NE(verbose.err.find("tq8report: producer filled in: " + station_.Music("one.ini") + "\n"),
            std::string::npos)
      << verbose.err;
  EXPECT_EQ(verbose.err.find("two.ini"), std::string::npos) << verbose.err;
  // The report names the output file in its native form.
  EXPECT_NE(verbose.err.find("tq8report: 1 report entry written to selector.prn\n"), std::string::npos)
      << verbose.err;

  WriteStation();  // the producer is unknown again
  const ToolRun quiet = Run(Osa("--from 2024-03-01 --to 2024-03-03 --quiet"));
  EXPECT_EQ(quiet.exitCode, 0) << quiet.err;
  EXPECT_EQ(quiet.err, "");
  EXPECT_EQ(Read("work/selector.prn"), ExpectedReport());
}

TEST_F(CliOsa, APeriodAndTheRangesDaysInTheFileName) {
  WriteStation();
  const tq8::cli::DateRange month = *tq8::cli::PeriodRange("last-month", tq8::Now().date);
  // A day log without a reportable play: the report holds its header alone.
  Write("Logs/" + tq8::IsoDateText(month.to).substr(0, 7).replace(4, 1, "/") + "/15.sng",
        "[Global]\r\nItems=0\r\n");
  const ToolRun r = Run(Osa("--period last-month --output " + Quoted("osa-{from}-{to}.prn")));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::string name = "osa-" + tq8::IsoDateText(month.from) + "-" + tq8::IsoDateText(month.to) + ".prn";
  EXPECT_EQ(Read("work/" + name), tq8::ReportHeaderLine(month.from, month.to) + "\r\n");
  EXPECT_NE(r.err.find(" written to " + name), std::string::npos) << r.err;
}

// Refused before anything changes: the earlier report file, store and sidecars stay byte for byte.
// No installation at --base is bad usage, the same code in every command.
TEST_F(CliOsa, NoInstallationIsRefusedAndNothingChanges) {
  WriteStation();
  Write("work/selector.prn", "old report");
  const tq8::test::FolderSnapshot before = station_.Snapshot();
  for (const char* command : {"osa --from 2024-03-01 --to 2024-03-03", "day --date 2024-03-01",
                              "check --from 2024-03-01 --to 2024-03-03"}) {
    for (const char* where : {"Music", "no such folder"}) {
      SCOPED_TRACE(std::string(command) + " in " + where);
      const stdfs::path base = station_.root() / where;
      const ToolRun r = Run(std::string(command) + " --base " + Quoted(base.string()));
      EXPECT_EQ(r.exitCode, 2);
      EXPECT_TRUE(r.err.starts_with("tq8report: no playout installation at ")) << r.err;
      EXPECT_NE(r.err.find((base / "Logs").string()), std::string::npos) << r.err;
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
  }
  EXPECT_EQ(station_.Snapshot(), before);
}

#ifndef _WIN32
TEST_F(CliOsa, PlaysOnAnUnmappedDriveAreRefusedAndNothingChanges) {
  prefix_ = "M:\\";
  WriteStation();
  Write("Logs/report.dat", "[Global]\r\nItems=1\r\n[Data]\r\nFileName_1=from an earlier run\r\n");
  Write("work/selector.prn", "old report");
  const tq8::test::FolderSnapshot before = station_.Snapshot();

  // The first day log of the range tells, wherever the range starts.
  for (const char* range : {"--from 2024-03-01 --to 2024-03-03", "--from 2024-02-01 --to 2024-03-31"}) {
    SCOPED_TRACE(range);
    const ToolRun r = Run(Osa(range));
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.starts_with("tq8report: plays on drive M: need --drive M=DIR")) << r.err;
    EXPECT_EQ(station_.Snapshot(), before);
  }

  const ToolRun mapped = Run(Osa("--from 2024-03-01 --to 2024-03-03 --drive m=" + Quoted(base_)));
  EXPECT_EQ(mapped.exitCode, 0) << mapped.err;
  EXPECT_EQ(Read("work/selector.prn"), ExpectedReport());
}
#endif

// A report that would be short fails the run with exit code 1 and a message naming the cause, before
// the report file is written: the earlier one stays byte for byte. check finds each as an error.
TEST_F(CliOsa, AReportThatWouldBeShortExitsOneAndKeepsTheEarlierReport) {
  WriteStation();
#ifdef _WIN32
  const std::string drive;
  const std::string unreachable = "Q:\\ does not exist";
#else
  stdfs::create_directories(station_.root() / "mnt" / "music");
  const std::string drive = " --drive Q=" + Quoted((station_.root() / "mnt" / "music").string());
  const std::string unreachable = "the folder " + (station_.root() / "mnt" / "music").string() +
                                  " mapped to it is empty (a share that is not mounted?)";
#endif
  struct Case {
    const char* name;
    std::string range;
    std::function<void()> prepare;
    std::string message;    // the start of standard error after "tq8report: "
    std::string found;      // in check's output
    std::string rangeLine;  // the next line after "tq8report: "; empty where the message names the range
  };
  const std::string sidecar = (station_.root() / "Music" / "big.ini").string();
  const Case cases[] = {
      {"no day log in the range", "--from 2024-04-01 --to 2024-04-30", [] {},
       "There is no day log in the range 2024-04-01 to 2024-04-30; the report was not written",
       "no day log in the whole range", ""},
      {"a drive that cannot be reached", "--from 2024-03-05 --to 2024-03-05",
       [&] {
         Write("Logs/2024/03/05.sng", "[Global]\r\nItems=1\r\n[Data]\r\nFileName_1=Q:\\Hudba\\x.mp3\r\n");
       },
       "Plays on Q: cannot be reached: " + unreachable, "cannot be reached: " + unreachable,
       "Range: 2024-03-05 to 2024-03-05"},
      {"a sidecar that cannot be read", "--from 2024-03-06 --to 2024-03-06",
       [&] {
         Write("Logs/2024/03/06.sng",
               "[Global]\r\nItems=1\r\n[Data]\r\nFileName_1=" + prefix_ + "Music\\big.mp3\r\n");
         Write("Music/big.ini", "[Settings]\r\nReport=1\r\n");
         stdfs::resize_file(station_.root() / "Music" / "big.ini", tq8::FileSystem::kMaxSidecarSize + 1);
       },
       "Cannot read the song sidecar \"" + sidecar + "\": The file is larger than 16 MB",
       "the sidecar cannot be read: The file is larger than 16 MB", "Range: 2024-03-06 to 2024-03-06"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.prepare();
    Write("work/selector.prn", "old report");
    const ToolRun r = Run(Osa(c.range + drive));
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_TRUE(r.err.starts_with("tq8report: " + c.message)) << r.err;
    // The range follows on a line of its own, unless the message names it.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), c.rangeLine.empty() ? 1 : 2) << r.err;
    if (!c.rangeLine.empty()) {
      EXPECT_TRUE(r.err.ends_with("\ntq8report: " + c.rangeLine + "\n")) << r.err;
    }
    EXPECT_EQ(Read("work/selector.prn"), "old report");

    const ToolRun check =
        Run("check --base " + Quoted(base_) + station_.DriveOption() + " " + c.range + drive);
    EXPECT_EQ(check.exitCode, 1) << check.err;
    EXPECT_NE(check.out.find(c.found), std::string::npos) << check.out;
  }
}

// A play spelt after "\\?\" is a play on its root, read and reported as the same path without it.
TEST_F(CliOsa, ALongPathPrefixIsDroppedBeforeTheRoot) {
  WriteStation();
  Write("Logs/2024/03/03.sng", "[Global]\r\nItems=1\r\n[Data]\r\nFileName_1=\\\\?\\" + prefix_ +
                                   "Music\\one.mp3\r\nInterpret_1=Band\r\n");
  const ToolRun r = Run(Osa("--from 2024-03-03 --to 2024-03-03 --quiet"));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Read("work/selector.prn"), " 030324 030324\r\n First" + std::string(19, ' ') + " 0001 0003:45 Band" +
                                           std::string(21, ' ') + " Band" + std::string(16, ' ') +
                                           " Arcona Records" + std::string(11, ' ') + "\r\n");
}

#ifndef _WIN32
// Standard error is UTF-8 also where it names a root as the day log spells it, in Windows-1250.
TEST_F(CliOsa, ARootInAMessageIsUtf8) {
  WriteStation();
  stdfs::create_directories(station_.root() / "mnt" / "empty");
  Write("Logs/2024/03/05.sng", "[Global]\r\nItems=1\r\n[Data]\r\nFileName_1=\\\\Srv\\SHARE\xE8\\x.mp3\r\n");
  const std::string empty = (station_.root() / "mnt" / "empty").string();
  const std::string drive = " --drive " + Quoted("//srv/share\xC4\x8D=" + empty);
  const ToolRun r = Run(Osa("--from 2024-03-05 --to 2024-03-05" + drive));
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_TRUE(r.err.starts_with("tq8report: Plays on \\\\Srv\\SHARE\xC4\x8D cannot be reached: ")) << r.err;
  EXPECT_EQ(r.err.find('\xE8'), std::string::npos) << r.err;
}
#endif

// A drive none of whose plays has a sidecar is said on standard error (unless --quiet); the run is
// done.
TEST_F(CliOsa, ADriveWithoutSidecarsIsToldUnlessQuiet) {
  WriteStation();
#ifdef _WIN32
  const std::string drive, jingles = "Z:\\no such folder\\";
  const std::string root = "Z:";
#else
  Write("jingles/one.mp3", "audio");
  const std::string drive = " --drive j=" + Quoted((station_.root() / "jingles").string());
  const std::string jingles = "j:\\", root = "J:";
#endif
  Write("Logs/2024/03/02.sng", "[Global]\r\nItems=2\r\n[Data]\r\nFileName_1=" + jingles +
                                   "one.mp3\r\nFileName_2=" + jingles + "two.mp3\r\n");
  const std::string told =
      "tq8report: none of the plays on " + root + " (2) has a song sidecar, so none of them is reported\n";
  const ToolRun r = Run(Osa("--from 2024-03-01 --to 2024-03-03" + drive));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find(told), std::string::npos) << r.err;
  EXPECT_EQ(Read("work/selector.prn"), ExpectedReport());
  const ToolRun quiet = Run(Osa("--from 2024-03-01 --to 2024-03-03 --quiet" + drive));
  EXPECT_EQ(quiet.exitCode, 0) << quiet.err;
  EXPECT_EQ(quiet.err, "");
}

// The run's gaps and damaged files follow the count on standard error, unless quiet.
TEST_F(CliOsa, DaysWithoutRecordsAndDamagedFilesAreToldUnlessQuiet) {
  WriteStation();
  Write("Logs/2024/03/04.sng", "\x01\x02 no section");
  const ToolRun r = Run(Osa("--from 2024-03-01 --to 2024-03-05"));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err,
            "tq8report: 1 report entry written to selector.prn\n"
            "tq8report: without a day log or its records: 3 days (2024-03-02, 2024-03-04 to 2024-03-05)\n"
            "tq8report: damaged files: 1 day log\n"
            "tq8report: run check over the range before sending the report\n");
  EXPECT_EQ(Read("work/selector.prn"), ExpectedReport().substr(0, 8) + "050324" + ExpectedReport().substr(14));
  const ToolRun quiet = Run(Osa("--from 2024-03-01 --to 2024-03-05 --quiet"));
  EXPECT_EQ(quiet.exitCode, 0) << quiet.err;
  EXPECT_EQ(quiet.err, "");
}

#ifndef _WIN32
// Files the user of the run may not read, as a scheduled job's user meets them (run as nobody when
// the tests run as root, for whom no right stops a read).
TEST_F(CliOsa, FilesTheUserMayNotReadFailTheRun) {
  WriteStation();
  Write("work/selector.prn", "old report");
  std::string asUser;
  if (::geteuid() == 0) {
    if (std::system("command -v setpriv >/dev/null") != 0) GTEST_SKIP() << "no setpriv to run as a user";
    ASSERT_EQ(std::system(("chown -R 65534:65534 " + Quoted(station_.root().string())).c_str()), 0);
    asUser = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
  }
  const std::string exe = TQ8REPORT_EXE;
  auto runAsUser = [&](const std::string& args) {
    // The tool itself through setpriv: RunTq8report takes the tool's path as the command's first word.
    const tq8::test::TempDir errFolder("stderr");
    const std::string errFile = errFolder.File("err.txt");
    ::chmod(errFolder.path().c_str(), 0777);
    const std::string command = "cd " + Quoted((station_.root() / "work").string()) + " && " + asUser +
                                Quoted(exe) + " " + args + " >/dev/null 2>" + Quoted(errFile);
    const int status = std::system(command.c_str());
    return std::pair{WIFEXITED(status) ? WEXITSTATUS(status) : -1, tq8::test::ReadFile(errFile).value_or("")};
  };
  // A file or folder taken every right (or given only these), a sidecar perhaps renamed first so
  // that only a look without regard to letter case finds it.
  struct Case {
    const char* path;
    stdfs::perms perms;
    const char* renamedTo;
    std::string message;
  };
  const std::string root = station_.root().string();
  const Case cases[] = {
      {"Logs/2024/03/03.sng", stdfs::perms::none, nullptr,
       "Cannot read the day log \"" + root + "/Logs/2024/03/03.sng\": Access denied"},
      {"Music/one.ini", stdfs::perms::none, nullptr,
       "Cannot read the song sidecar \"" + root + "/Music/one.ini\": Access denied"},
      {"Music", stdfs::perms::none, nullptr,
       "Cannot read the song sidecar \"" + root + "/Music/one.ini\": Access denied"},
      // Searched but not listed: the name in another letter case cannot be found.
      {"Music", stdfs::perms::owner_write | stdfs::perms::owner_exec | stdfs::perms::group_exec |
                    stdfs::perms::others_exec,
       "ONE.ini", "Cannot read the song sidecar \"" + root + "/Music/one.ini\": Access denied"},
      {"Logs/2024/03", stdfs::perms::none, nullptr,
       "Cannot search the month folder \"" + root + "/Logs/2024/03\" for its day logs: Access denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + (c.renamedTo ? std::string(" with ") + c.renamedTo : ""));
    const stdfs::path path = station_.root() / c.path;
    const stdfs::perms before = stdfs::status(path).permissions();
    if (c.renamedTo) stdfs::rename(station_.root() / "Music/one.ini", station_.root() / "Music" / c.renamedTo);
    stdfs::permissions(path, c.perms);
    const auto [code, err] = runAsUser(Osa("--from 2024-03-01 --to 2024-03-03"));
    EXPECT_EQ(code, 1) << err;
    EXPECT_TRUE(err.starts_with("tq8report: " + c.message)) << err;
    EXPECT_EQ(Read("work/selector.prn"), "old report");
    const auto [checkCode, checkErr] = runAsUser("check --base " + Quoted(base_) + station_.DriveOption() +
                                                 " --from 2024-03-01 --to 2024-03-03");
    EXPECT_EQ(checkCode, 1) << checkErr;
    stdfs::permissions(path, before);
    if (c.renamedTo) stdfs::rename(station_.root() / "Music" / c.renamedTo, station_.root() / "Music/one.ini");
  }
  const auto [code, err] = runAsUser(Osa("--from 2024-03-01 --to 2024-03-03"));
  EXPECT_EQ(code, 0) << err;
}
#endif

// Two runs of one station started at random offsets, many times: each pair gives one refusal or two
// runs one after the other, and every run that ends with 0 leaves the bytes of a lone run (the
// station asks for no producer write-back, so every run finds it as the first did).
TEST_F(CliOsa, TwoRunsAtOnceGiveOneRefusalOrTwoWholeRuns) {
  constexpr int kDays = 40, kPlays = 300, kSongs = 200;
  for (int k = 0; k < kSongs; ++k) {
    Write("Music/s" + std::to_string(k) + ".ini",
          "[Settings]\r\nReport=" + std::to_string(k % 5 != 0) + "\r\nProducer=Label " +
              std::to_string(k % 7) + "\r\nLength=" + std::to_string(60000 + k * 1000) + "\r\n");
  }
  const tq8::Date first{2024, 1, 1};
  for (int d = 0; d < kDays; ++d) {
    std::string log = "[Global]\r\nItems=" + std::to_string(kPlays) + "\r\n[Data]\r\n";
    for (int i = 1; i <= kPlays; ++i) {
      const std::string n = std::to_string(i);
      log += "FileName_" + n + "=" + prefix_ + "Music\\s" + std::to_string((d * 31 + i * 7) % kSongs) +
             ".mp3\r\n";
      log += "Interpret_" + n + "=Performer " + std::to_string(i % 13) + "\r\nSong_" + n + "=Title\r\n";
    }
    std::string part = tq8::FormatDayLogPart(first.AddDays(d));
    std::replace(part.begin(), part.end(), '\\', '/');
    Write("Logs/" + part + ".sng", log);
  }
  const std::string range = "--from 2024-01-01 --to 2024-02-09 --output ";
  auto started = std::chrono::steady_clock::now();
  const ToolRun lone = Run(Osa(range + "lone.prn"));
  const auto loneTime = std::chrono::steady_clock::now() - started;
  ASSERT_EQ(lone.exitCode, 0) << lone.err;
  const std::optional<std::string> loneReport = Read("work/lone.prn");
  const std::optional<std::string> loneStore = Read("Logs/report.dat");
  ASSERT_TRUE(loneReport && loneStore);
  ASSERT_GT(std::count(loneReport->begin(), loneReport->end(), '\n'), 100);

#ifdef _WIN32
  constexpr int kPairs = 6;  // each start of a Windows program under Wine takes a good while
#else
  constexpr int kPairs = 16;
#endif
  const auto budget = std::chrono::seconds(120);
  std::mt19937 random(std::random_device{}());
  int pairs = 0, refusals = 0, both = 0;
  started = std::chrono::steady_clock::now();
  // Pairs that happen not to overlap are common (about half of them under Wine): more pairs run until
  // one has been refused, so that chance alone does not fail the test.
  for (; (pairs < kPairs || refusals == 0) && pairs < 4 * kPairs &&
         std::chrono::steady_clock::now() - started < budget;
       ++pairs) {
    // The first pair starts together; the others up to one and a half lone runs apart.
    const auto offset =
        pairs == 0 ? loneTime * 0 : loneTime * 3 / 2 * std::uniform_int_distribution(0, 1000)(random) / 1000;
    SCOPED_TRACE("pair " + std::to_string(pairs) + ", offset " +
                 std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(offset).count()) +
                 " ms");
    std::error_code ec;
    stdfs::remove(station_.root() / "work" / "a.prn", ec);
    stdfs::remove(station_.root() / "work" / "b.prn", ec);
    ToolRun a, b;
    std::thread later([&] {
      std::this_thread::sleep_for(offset);
      b = Run(Osa(range + "b.prn"));
    });
    a = Run(Osa(range + "a.prn"));
    later.join();

    int zeros = 0;
    for (const auto& [run, file] : {std::pair{&a, "work/a.prn"}, std::pair{&b, "work/b.prn"}}) {
      if (run->exitCode == 0) {
        ++zeros;
        EXPECT_EQ(Read(file), loneReport) << file;
      } else {
        EXPECT_EQ(run->exitCode, 1) << run->err;
        EXPECT_NE(run->err.find("Another report run of this station is in progress"), std::string::npos)
            << run->err;
#ifndef _WIN32
        EXPECT_EQ(run->err.find('\\'), std::string::npos) << "the lock's path in native form: " << run->err;
#endif
        EXPECT_FALSE(Read(file).has_value()) << "a refused run writes no report";
      }
    }
    EXPECT_GE(zeros, 1) << "both refused: " << a.err << b.err;
    refusals += 2 - zeros;
    both += zeros == 2;
    EXPECT_EQ(Read("Logs/report.dat"), loneStore);
  }
  EXPECT_GT(refusals, 0) << "no pair ever overlapped: the runs do not exclude each other";
  std::cout << "[          ] lone run "
            << std::chrono::duration_cast<std::chrono::milliseconds>(loneTime).count() << " ms; " << pairs
            << " pairs: " << refusals << " refused, " << both << " ran one after the other\n";
}

}  // namespace
