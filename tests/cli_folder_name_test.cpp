// tq8report run in a folder whose name has Czech letters, without --base, with Czech file names in
// its arguments: the folder and the arguments reach the station as the file-system layer reads names.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/test_support.h"

#ifdef _WIN32
#include <windows.h>

#include "playlog/win32_text.h"
#endif

namespace {

namespace fs = std::filesystem;

using tq8::test::Quoted;
using tq8::test::ReadFile;
using tq8::test::ToolRun;
using tq8::test::WriteFile;

// A name as the tool's arguments and the day logs carry it: the ANSI code page on Windows, UTF-8 here.
std::string NativeName(const fs::path& path) {
#ifdef _WIN32
  return tq8::win32::Narrow(CP_ACP, path.wstring());
#else
  return path.string();
#endif
}

class CliFolderName : public ::testing::Test {
 protected:
  CliFolderName() {
    // One at a time: the MinGW runtime's create_directories fails below a name with such letters.
    for (const fs::path& folder : {base_, base_ / "Logs", base_ / "Logs" / "2024", base_ / "Logs" / "2024" / "03",
                                   base_ / "Music", base_ / fs::path(u8"Přehledy")}) {
      fs::create_directory(folder);
    }
#ifdef _WIN32
    const std::string songs = NativeName(base_) + "\\";
#else
    const std::string songs = "S:\\";
#endif
    WriteFile(base_ / "Logs" / "2024" / "03" / "01.sng",
              "[Global]\r\nItems=2\r\n[Data]\r\nFileName_1=" + songs +
                  "Music\\one.mp3\r\nPlayedTime_1=2024-03-01 06:00:01\r\nFileName_2=" + songs +
                  "Music\\one.mp3\r\nPlayedTime_2=2024-03-01 07:00:01\r\n");
    WriteFile(base_ / "Music" / "one.ini",
              "[Settings]\r\nReport=1\r\nArtist=Band\r\nSong=First\r\nLength=225999\r\nProducer=Label\r\n");
  }

  // Run in the station's folder, which is the base; on POSIX the songs' drive is mapped to it.
  ToolRun Run(const std::string& command) const {
#ifdef _WIN32
    const std::string drive;
#else
    const std::string drive = " --drive " + Quoted("S=" + NativeName(base_));
#endif
    return tq8::test::RunTq8report(command + drive, base_);
  }

  const tq8::test::TempDir dir_{"cli-folder"};
  const fs::path base_ = dir_.path() / fs::path(u8"Rádio Čechy");
};

TEST_F(CliFolderName, DayListsTheCurrentFolderStation) {
  const fs::path csv = base_ / fs::path(u8"Přehledy") / fs::path(u8"Skladby č. 1.csv");
  struct Case {
    std::string name;
    std::string args;
  };
  const Case cases[] = {
      {"to standard output", ""},
      {"to a Czech --csv", " --csv " + Quoted(NativeName(csv))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ToolRun r = Run("day --date 2024-03-01 --short-date yyyy-MM-dd --long-time HH:mm:ss" + c.args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string out = c.args.empty() ? r.out : ReadFile(csv).value_or("");
    EXPECT_NE(out.find("2024-03-01;07:00:01;Band;First;?;0:03:45;"), std::string::npos) << out;
    EXPECT_NE(r.err.find("2024-03-01: 2 plays"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(NativeName(base_ / "Logs" / "2024" / "03" / "01.sng")), std::string::npos) << r.err;
  }
}

TEST_F(CliFolderName, OsaReportsTheCurrentFolderStationIntoCzechNames) {
  struct Case {
    std::string name;
    std::string output;  // as given to --output; empty: the default name
    fs::path written;
  };
  const Case cases[] = {
      {"the default name", "", base_ / "selector.prn"},
      {"a relative Czech name", NativeName(fs::path(u8"Přehledy") / fs::path(u8"Výkaz č. 1.prn")),
       base_ / fs::path(u8"Přehledy") / fs::path(u8"Výkaz č. 1.prn")},
      {"a full Czech name", NativeName(base_ / fs::path(u8"Přehledy") / fs::path(u8"Čtvrtletí.prn")),
       base_ / fs::path(u8"Přehledy") / fs::path(u8"Čtvrtletí.prn")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string output = c.output.empty() ? "" : " --output " + Quoted(c.output);
    const ToolRun r = Run("osa --from 2024-03-01 --to 2024-03-01 --quiet" + output);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string report = ReadFile(c.written).value_or("");
    EXPECT_NE(report.find(" First" + std::string(19, ' ') + " 0002 0003:45"), std::string::npos) << report;
    EXPECT_TRUE(fs::exists(base_ / "Logs" / "report.dat"));
  }
}

#ifdef _WIN32
// A folder whose name the ANSI code page cannot write is taken by its short name, which it can. The
// play is on a drive that is there: one that is not would fail the day.
TEST(CliFolderNameOutsideTheCodePage, IsTakenByItsShortName) {
  const tq8::test::TempDir dir{"cli-folder"};
  const fs::path base = dir.path() / fs::path(u8"Радио");
  for (const fs::path& folder : {base, base / "Logs", base / "Logs" / "2024", base / "Logs" / "2024" / "03"}) {
    fs::create_directory(folder);
  }
  WriteFile(base / "Logs" / "2024" / "03" / "01.sng",
            "[Global]\r\nItems=1\r\n[Data]\r\nFileName_1=C:\\one.mp3\r\nPlayedTime_1=2024-03-01 06:00:01\r\n");
  const ToolRun r =
      tq8::test::RunTq8report("day --date 2024-03-01 --short-date yyyy-MM-dd --long-time HH:mm:ss", base);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("2024-03-01;06:00:01;"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("2024-03-01: 1 play "), std::string::npos) << r.err;
}

// An argument with letters the ANSI code page lacks names no file the tool could open: refused as bad
// usage, before anything is written.
TEST(CliFolderNameOutsideTheCodePage, AnArgumentIsRefused) {
  const tq8::test::TempStation station{"cli-folder"};
  const tq8::test::TempDir errFolder{"stderr"};
  const fs::path errFile = errFolder.path() / "stderr.txt";
  const fs::path csv = station.root() / fs::path(u8"Отчёт.csv");
  std::string exe = TQ8REPORT_EXE;
  if (!exe.empty() && exe[0] == '/') exe = "Z:" + exe;  // the build's Unix path, seen from Wine
  const tq8::test::StartedRun r = tq8::test::RunWideCommandLine(
      L"\"" + fs::path(exe).make_preferred().wstring() + L"\" day --base \"" + station.root().wstring() + L"\" --csv \"" +
          csv.wstring() + L"\"",
      {}, errFile.string());
  ASSERT_TRUE(r.started) << r.problem;
  EXPECT_EQ(r.exitCode, 2);
  const std::string err = ReadFile(errFile).value_or("");
  EXPECT_NE(err.find("code page 1250"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(csv));
}
#endif

}  // namespace
