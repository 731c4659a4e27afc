// The sample station from make_station: the same arguments give the same bytes, the readers find
// in it every case the station is meant to exercise, and an earlier station is only ever replaced
// on request.
#include <gtest/gtest.h>

#ifdef TQ8_MAKE_STATION_EXE

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "playlog/calendar.h"
#include "playlog/file_system.h"
#include "playlog/ini_file.h"
#include "playlog/playout.h"
#include "playlog/regional.h"
#include "tests/play_records.h"
#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;

const tq8::Date kEnd{2026, 3, 5};
constexpr int kDays = 40;
const std::string kArgs = " --seed 7 --end 2026-03-05 --days 40 --songs 600";

using tq8::test::SnapshotOf;
using tq8::test::TempDir;

int MakeStation(const fs::path& out, const std::string& args) {
  const std::string command = std::string("\"") + TQ8_MAKE_STATION_EXE + "\" --out \"" + out.string() + "\"" +
                              args + " >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One station for the whole suite; generating it takes a fraction of a second.
class Station : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir("station-suite");
    ASSERT_EQ(MakeStation(dir_->path(), kArgs), 0);
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

  static std::string Base() { return (dir_->path() / "TQ8").string() + "/"; }
  static tq8::FileSystem Drives() {
    tq8::FileSystem fs;
    fs.MapDrive('D', (dir_->path() / "D").string());
    return fs;
  }

  static TempDir* dir_;
};
TempDir* Station::dir_ = nullptr;

TEST_F(Station, SameArgumentsGiveTheSameBytesAndAnotherSeedAnotherStation) {
  const TempDir again("station-again");
  const TempDir other("station-other");
  ASSERT_EQ(MakeStation(again.path(), kArgs), 0);
  ASSERT_EQ(MakeStation(other.path(), " --seed 8 --end 2026-03-05 --days 40 --songs 600"), 0);

  const auto first = SnapshotOf(dir_->path());
  EXPECT_GT(first.files.size(), 500u);
  EXPECT_TRUE(first == SnapshotOf(again.path()));
  const auto third = SnapshotOf(other.path());
  EXPECT_NE(first.files.at("TQ8/Logs/2026/03/05.sng"), third.files.at("TQ8/Logs/2026/03/05.sng"));
}

TEST_F(Station, FilesAreWindows1250WithCrLfLines) {
  size_t diacritics = 0;
  for (const auto& [name, bytes] : SnapshotOf(dir_->path()).files) {
    if (name.starts_with(".")) continue;  // the tool's own marker
    SCOPED_TRACE(name);
    ASSERT_FALSE(bytes.empty());
    EXPECT_TRUE(bytes.ends_with("\r\n"));
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == '\n') {
        ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare LF at " << i;
      }
      // 0xC3 (Ă) is not among the letters used: seeing it means UTF-8 leaked through.
      ASSERT_NE(bytes[i], '\xC3') << "UTF-8 at " << i;
    }
    diacritics += static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\xE1'));  // á
  }
  EXPECT_GT(diacritics, 1000u);
}

// Every present day log reads as complete records on its day, in time order; the missing days
// are a few, in month folders that exist.
TEST_F(Station, DayLogsReadAsRecordsOfTheirDayInTimeOrder) {
  const tq8::FileSystem fs = Drives();
  const tq8::RegionalSettings rs;  // d.M.yyyy H:mm:ss, as written
  const tq8::DateTime sentinel{{2000, 1, 1}, 0, 0, 0};
  int missing = 0;
  int64_t records = 0, withSidecar = 0, flacWithSidecar = 0, defaultCard = 0, noCard = 0;
  for (int k = 0; k < kDays; ++k) {
    const tq8::Date day = kEnd.AddDays(-k);
    const std::string path = tq8::DayLogPath(Base(), day);
    SCOPED_TRACE(path);
    ASSERT_TRUE(fs.DirectoryExists(tq8::MonthDirectory(Base(), day)));
    if (!fs.FileExists(path)) {
      ++missing;
      EXPECT_GE(k, 2) << "the last two days always have plays";
      continue;
    }
    tq8::IniFile log(fs, path);
    tq8::IniFile cards(fs, tq8::CardListPath(Base()));
    tq8::SidecarCache sidecars(fs);
    const int32_t items = tq8::ReadItems(log);
    ASSERT_GE(items, 300);
    ASSERT_LE(items, 600);
    int previous = -1;
    for (int32_t i = 1; i <= items; ++i) {
      const tq8::DayListRecord r = tq8::test::DayListRecordAt(log, cards, i, sidecars, rs, sentinel);
      ASSERT_EQ(r.playedTime.date, day) << "record " << i;
      const int second = r.playedTime.hour * 3600 + r.playedTime.minute * 60 + r.playedTime.second;
      ASSERT_GT(second, previous) << "record " << i;
      previous = second;
      ASSERT_TRUE(r.path.starts_with("D:\\")) << r.path;
      ++records;
      if (r.hasSidecar) {
        ++withSidecar;
        if (r.path.ends_with(".flac")) ++flacWithSidecar;
        if (r.card ==
            "Hlavn\xED p\xF8"
            "ehr\xE1va\xE8")
          ++defaultCard;               // no CardName: the "Name" key
        if (r.card.empty()) ++noCard;  // a card not in the list
      } else {
        EXPECT_EQ(r.card, "(no)");
      }
    }
  }
  EXPECT_GE(missing, 1);
  EXPECT_LE(missing, 3);
  const double sidecarShare = static_cast<double>(withSidecar) / static_cast<double>(records);
  EXPECT_GT(sidecarShare, 0.8);
  EXPECT_LT(sidecarShare, 0.99);
  EXPECT_GT(flacWithSidecar, 0);  // found through the "Song..ini" rule
  EXPECT_GT(defaultCard, 0);
  EXPECT_GT(noCard, 0);
}

// The report run's view: mostly reportable songs, producers for the write-back to fill, the
// Czech placeholder, long fields, and day-log values that the sidecar overrides.
TEST_F(Station, ReportReadingFindsTheCasesTheStationIsFor) {
  const tq8::FileSystem fs = Drives();
  std::set<std::string> songs, reportable, filled, placeholder, longTitle, longPerformer, overridden;
  tq8::SidecarCache sidecars(fs);
  for (int k = 0; k < kDays; ++k) {
    const std::string path = tq8::DayLogPath(Base(), kEnd.AddDays(-k));
    if (!fs.FileExists(path)) continue;
    tq8::IniFile log(fs, path);
    const int32_t items = tq8::ReadItems(log);
    for (int32_t i = 1; i <= items; ++i) {
      const tq8::ReportRecord r = tq8::test::ReportRecordAt(log, i, sidecars, tq8::WriteBackMode::kDryRun);
      if (!r.hasSidecar) continue;
      songs.emplace(r.path);
      if (r.reportable) reportable.emplace(r.path);
      if (r.producerFilled) {
        filled.emplace(r.path);
        EXPECT_EQ(r.producer, r.origin);
      }
      if (r.producer == "Nezn\xE1m\xFD" || r.performer == "Nezn\xE1m\xFD") placeholder.emplace(r.path);
      if (r.title.size() > 24) longTitle.emplace(r.path);
      if (r.performer.size() > 25) longPerformer.emplace(r.path);
      if (r.title != log.ReadString("Data", tq8::IndexedKey("Song_", i), "") ||
          r.performer != log.ReadString("Data", tq8::IndexedKey("Interpret_", i), "")) {
        overridden.emplace(r.path);
      }
    }
  }
  ASSERT_GT(songs.size(), 400u);
  const double share = static_cast<double>(reportable.size()) / static_cast<double>(songs.size());
  EXPECT_GT(share, 0.75);
  EXPECT_LT(share, 0.95);
  EXPECT_GE(filled.size(), 3u);
  EXPECT_GE(placeholder.size(), 3u);
  EXPECT_GE(longTitle.size(), 3u);
  EXPECT_GE(longPerformer.size(), 3u);
  EXPECT_GE(overridden.size(), 3u);
  // The dry run wrote nothing: a sidecar still says "Unknown" or has no producer.
  const tq8::FileSystem drives = Drives();
  tq8::IniFile sidecar(drives, tq8::SidecarPath(*filled.begin()));
  EXPECT_EQ(sidecar.ReadString("Settings", "Producer", "Unknown"), "Unknown");
}

TEST(StationOutput, AnEarlierStationIsReplacedOnlyOnRequestAndOtherFoldersNever) {
  const TempDir outDir("station-replace");
  const fs::path& out = outDir.path();
  const std::string small = " --end 2026-03-05 --days 3 --songs 20 --plays-per-day 5";
  ASSERT_EQ(MakeStation(out, small), 0);
  const fs::path day = out / "TQ8/Logs/2026/03/05.sng";
  ASSERT_TRUE(fs::exists(day));

  EXPECT_NE(MakeStation(out, small), 0);
  EXPECT_TRUE(fs::exists(day));

  // A day that the new station does not have must not survive from the old one.
  ASSERT_EQ(MakeStation(out, " --end 2026-03-04 --days 3 --songs 20 --plays-per-day 5 --replace"), 0);
  EXPECT_FALSE(fs::exists(day));
  EXPECT_TRUE(fs::exists(out / "TQ8/Logs/2026/03/04.sng"));

  // A TQ8 folder that this tool did not write is left alone, even with --replace.
  const TempDir foreignDir("station-foreign");
  const fs::path& foreign = foreignDir.path();
  tq8::test::WriteFile(foreign / "TQ8/Cards.ini", "[Cards]\r\n");
  EXPECT_NE(MakeStation(foreign, small + " --replace"), 0);
  EXPECT_TRUE(fs::exists(foreign / "TQ8/Cards.ini"));
  EXPECT_FALSE(fs::exists(foreign / "TQ8/Logs"));
}

TEST(StationOutput, BadArgumentsAreRefusedBeforeAnythingIsWritten) {
  const TempDir outDir("station-bad");
  const fs::path& out = outDir.path();
  for (const std::string args :
       {" --end 2026-02-30", " --end 5.3.2026", " --plays-per-day 600-300", " --plays-per-day 0",
        " --plays-per-day 3x", " --report-share 1.5", " --songs 3"}) {
    SCOPED_TRACE(args);
    EXPECT_NE(MakeStation(out, args), 0);
    EXPECT_FALSE(fs::exists(out / "TQ8"));
  }
}

}  // namespace

#endif  // TQ8_MAKE_STATION_EXE
