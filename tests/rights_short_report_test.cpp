// A report that would be short is not written: a range without any day log, a day log or sidecar
// that is there and cannot be read, a root the plays name that cannot be reached. The run stops with
// ReportRefused before the report file (before anything changes where the start can see it), and
// the check lists each as an error.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "playlog/play_roots.h"
#include "playlog/playout.h"
#include "rights/check.h"
#include "rights/report_refusal.h"
#include "rights/report_run.h"
#include "tests/test_support.h"

namespace tq8 {
namespace {

namespace stdfs = std::filesystem;

using test::Play;
using Station = test::TempStation;

constexpr Date kDay1{2024, 3, 1};
constexpr Date kDay2{2024, 3, 2};
constexpr Date kDay3{2024, 3, 3};

// A file the reader refuses on every platform and for every user: larger than it reads. Sparse, so
// it costs no disk.
void MakeTooLarge(const Station& station, const std::string& playoutPath) {
  station.Write(playoutPath, "[Global]\r\nItems=1\r\n");
  stdfs::resize_file(station.Native(playoutPath), FileSystem::kMaxFileSize + 1);
}

// What the station holds of a run's files, to tell whether anything changed.
struct Files {
  std::optional<std::string> store, report, sidecar;
  bool operator==(const Files&) const = default;
};

// The file the run's refusal names (none for a range without day logs), and the path of the check's
// finding (a root's own name for a root).
struct Named {
  std::string refusal, finding;
};

struct RefusalCase {
  const char* name;
  // Writes the day logs; fs may get mappings.
  std::function<Named(const Station&, FileSystem&)> prepare;
  ReportRefused::Kind kind;
  bool beforeAnythingChanges;
  CheckSection section;     // where the check lists it as an error
  std::string checkDetail;  // part of that finding's detail
};

class ShortReport : public ::testing::TestWithParam<RefusalCase> {
 protected:
  // Day 1 plays A, which is reported and whose producer the run fills in from its Origin.
  void SetUp() override {
    station_.Sidecar(a_, {"Report=1", "Producer=Unknown", "Origin=Arcona"});
    station_.Write(station_.Store(), "[Global]\r\nItems=1\r\n[Data]\r\nFileName_1=an earlier run's\r\n");
    station_.Write(station_.Output(), " 010124 310124\r\n");
  }
  Files Now() const {
    return {station_.Read(station_.Store()), station_.Read(station_.Output()),
            station_.Read(SidecarPath(a_))};
  }

  const Station station_{"short"};
  const std::string a_ = station_.Song("A");
};

TEST_P(ShortReport, TheRunStopsBeforeTheReportFileAndTheCheckListsIt) {
  const RefusalCase& c = GetParam();
  FileSystem fs = station_.fs();  // with the station's own drive
  const Named named = c.prepare(station_, fs);
  const Files before = Now();

  const CheckResult check = RunCheck({station_.base(), kDay1, kDay3}, fs);
  EXPECT_EQ(Now(), before) << "the check changes nothing";
  bool listed = false;
  for (const CheckItem& item : check.Section(c.section)) {
    if (item.severity == CheckSeverity::kError && item.detail.find(c.checkDetail) != std::string::npos) {
      listed = true;
      EXPECT_EQ(item.path, item.nativePath ? fs.NativePath(named.finding).value_or("") : named.finding)
          << item.detail;
    }
  }
  EXPECT_TRUE(listed) << "no error in section " << static_cast<int>(c.section) << " with " << c.checkDetail;

  ReportProgress quiet;
  try {
    RunReport({station_.base(), kDay1, kDay3}, fs, quiet, [&] { return station_.Output(); });
    ADD_FAILURE() << "the run wrote its report";
  } catch (const ReportRefused& e) {
    EXPECT_EQ(e.kind(), c.kind) << e.what();
    EXPECT_EQ(e.path(), named.refusal) << e.what();
    EXPECT_NE(std::string(e.what()).find(named.refusal), std::string::npos) << e.what();
  }
  const Files after = Now();
  EXPECT_EQ(after.report, before.report) << "the earlier report file stays byte for byte";
  if (c.beforeAnythingChanges) {
    EXPECT_EQ(after, before);
  } else {
    EXPECT_FALSE(after.store) << "the store was cleared at the start";
    EXPECT_NE(after.sidecar, before.sidecar) << "the write-back made on the way is kept";
  }
}

std::string DayLogOf(const Station& s, const Date& d) {
  return DayLogPath(s.base(), d);
}

const RefusalCase kCases[] = {
    {"no day log in the range",
     [](const Station& s, FileSystem&) {
       return Named{"", s.base() + "Logs"};
     },
     ReportRefused::Kind::kNoDayLog, true, CheckSection::kMissingDays, "no day log in the whole range"},
    {"the first day log cannot be read",
     [](const Station& s, FileSystem&) {
       MakeTooLarge(s, DayLogOf(s, kDay2));
       s.DayLog(kDay3, {{s.Song("A")}});
       return Named{DayLogOf(s, kDay2), DayLogOf(s, kDay2)};
     },
     ReportRefused::Kind::kUnreadableDayLog, true, CheckSection::kMissingDays,
     "cannot be read: The file is larger than 256 MB"},
    {"a later day log cannot be read",
     [](const Station& s, FileSystem&) {
       s.DayLog(kDay1, {{s.Song("A")}});
       MakeTooLarge(s, DayLogOf(s, kDay3));
       return Named{DayLogOf(s, kDay3), DayLogOf(s, kDay3)};
     },
     ReportRefused::Kind::kUnreadableDayLog, false, CheckSection::kMissingDays, "cannot be read"},
    {"a sidecar cannot be read",
     [](const Station& s, FileSystem&) {
       s.DayLog(kDay1, {{s.Song("A")}, {s.Song("B")}});
       MakeTooLarge(s, SidecarPath(s.Song("B")));
       return Named{SidecarPath(s.Song("B")), SidecarPath(s.Song("B"))};
     },
     ReportRefused::Kind::kUnreadableSidecar, false, CheckSection::kWithoutSidecar,
     "the sidecar cannot be read: The file is larger than 16 MB"},
    {"a sidecar is larger than any song's information file",
     [](const Station& s, FileSystem&) {
       s.DayLog(kDay1, {{s.Song("A")}, {s.Song("B")}});
       s.Write(SidecarPath(s.Song("B")), "[Settings]\r\nReport=1\r\n");
       stdfs::resize_file(s.Native(SidecarPath(s.Song("B"))), FileSystem::kMaxSidecarSize + 1);
       return Named{SidecarPath(s.Song("B")), SidecarPath(s.Song("B"))};
     },
     ReportRefused::Kind::kUnreadableSidecar, false, CheckSection::kWithoutSidecar,
     "the sidecar cannot be read: The file is larger than 16 MB"},
#ifdef _WIN32
    {"the first day log names a drive that does not exist",
     [](const Station& s, FileSystem&) {
       s.DayLog(kDay1, {{s.Song("A")}, {"Q:\\Hudba\\x.mp3"}});
       return Named{DayLogOf(s, kDay1), "Q:"};
     },
     ReportRefused::Kind::kUnreachableRoot, true, CheckSection::kWithoutSidecar, "Q:\\ does not exist"},
    {"a later day log names a drive that does not exist",
     [](const Station& s, FileSystem&) {
       s.DayLog(kDay1, {{s.Song("A")}});
       s.DayLog(kDay3, {{"q:\\Hudba\\x.mp3"}});
       return Named{DayLogOf(s, kDay3), "Q:"};
     },
     ReportRefused::Kind::kUnreachableRoot, false, CheckSection::kWithoutSidecar, "Q:\\ does not exist"},
#else
    {"the first day log names a drive mapped to an empty folder (a share not mounted)",
     [](const Station& s, FileSystem& fs) {
       stdfs::create_directories(s.root() / "mnt" / "music");
       fs.MapDrive('Q', (s.root() / "mnt" / "music").string());
       s.DayLog(kDay1, {{s.Song("A")}, {"Q:\\Hudba\\x.mp3"}});
       return Named{DayLogOf(s, kDay1), "Q:"};
     },
     ReportRefused::Kind::kUnreachableRoot, true, CheckSection::kWithoutSidecar, "mapped to it is empty"},
    {"the first day log names a drive mapped to a folder that is gone",
     [](const Station& s, FileSystem& fs) {
       fs.MapDrive('Q', (s.root() / "gone").string());
       s.DayLog(kDay1, {{"Q:\\Hudba\\x.mp3"}});
       return Named{DayLogOf(s, kDay1), "Q:"};
     },
     ReportRefused::Kind::kUnreachableRoot, true, CheckSection::kWithoutSidecar,
     "mapped to it does not exist"},
    {"a sidecar is a loop of links",
     [](const Station& s, FileSystem&) {
       s.DayLog(kDay1, {{s.Song("A")}, {s.Song("B")}});
       const stdfs::path b = s.Native(SidecarPath(s.Song("B")));
       stdfs::create_symlink(b.filename().string() + ".other", b);
       stdfs::create_symlink(b.filename(), b.string() + ".other");
       return Named{SidecarPath(s.Song("B")), SidecarPath(s.Song("B"))};
     },
     ReportRefused::Kind::kUnreadableSidecar, false, CheckSection::kWithoutSidecar,
     "the sidecar cannot be read: Too many levels of symbolic links"},
    {"a month folder is a loop of links",
     [](const Station& s, FileSystem&) {
       s.DayLog(kDay1, {{s.Song("A")}});
       const stdfs::path month = s.Native(MonthDirectory(s.base(), kDay1));
       stdfs::rename(month, month.string() + ".kept");
       stdfs::create_symlink(month.filename(), month);
       return Named{MonthDirectory(s.base(), kDay1), MonthDirectory(s.base(), kDay1)};
     },
     ReportRefused::Kind::kUnreadableMonthFolder, true, CheckSection::kMissingDays,
     "cannot be read: Too many levels of symbolic links"},
    {"the first day log names a mount point with nothing mounted on it, a note in it",
     [](const Station& s, FileSystem& fs) {
       const stdfs::path point = s.root() / "mnt" / "music share";
       test::WriteFile(point / "NOT MOUNTED.txt", "the share is not mounted");
       test::WriteFile(s.root() / "fstab", "# <file system> <mount point> <type>\n//srv/music " +
                                             (s.root() / "mnt" / "music\\040share").string() +
                                             " cifs noauto 0 0\n");
       test::WriteFile(s.root() / "mountinfo", "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n");
       fs.UseMountTables((s.root() / "fstab").string(), (s.root() / "mountinfo").string());
       fs.MapDrive('Q', point.string());
       s.DayLog(kDay1, {{s.Song("A")}, {"Q:\\Hudba\\x.mp3"}});
       return Named{DayLogOf(s, kDay1), "Q:"};
     },
     ReportRefused::Kind::kUnreachableRoot, true, CheckSection::kWithoutSidecar,
     "a mount point with nothing mounted on it"},
    {"a later day log names a drive no mapping reaches",
     [](const Station& s, FileSystem&) {
       s.DayLog(kDay1, {{s.Song("A")}});
       s.DayLog(kDay3, {{"r:\\Hudba\\x.mp3"}});
       return Named{DayLogOf(s, kDay3), "r:\\Hudba\\x.mp3"};
     },
     ReportRefused::Kind::kUnreachableRoot, false, CheckSection::kPlaysOffRoot, "that --drive maps"},
#endif
};

INSTANTIATE_TEST_SUITE_P(Each, ShortReport, ::testing::ValuesIn(kCases));

// A root on which none of the plays has a sidecar is no failure (a drive of jingles may have none):
// the run tells it with its play count, the check lists it as a note.
TEST(ShortReportRoots, ARootWithoutAnySidecarIsToldNotRefused) {
  Station station;
  FileSystem fs = station.fs();
#ifdef _WIN32
  const std::string jingles = "Z:\\no such folder\\";
  const std::string root = "Z:";
#else
  stdfs::create_directories(station.root() / "jingles");
  test::WriteFile(station.root() / "jingles" / "one.mp3", "audio");
  fs.MapDrive('J', (station.root() / "jingles").string());
  const std::string jingles = "j:\\";
  const std::string root = "J:";
#endif
  station.Sidecar(station.Song("A"), {"Report=1"});
  station.DayLog(kDay1, {{station.Song("A")}, {jingles + "one.mp3"}, {jingles + "two.mp3"}});
  station.DayLog(kDay2, {{jingles + "one.mp3"}});

  ReportProgress quiet;
  const ReportResult result =
      RunReport({station.base(), kDay1, kDay2}, fs, quiet, [&] { return station.Output(); });
  EXPECT_EQ(result.entries, 1);
  ASSERT_EQ(result.rootsWithoutSidecars.size(), 1u);
  EXPECT_EQ(result.rootsWithoutSidecars[0].root, root);
  EXPECT_EQ(result.rootsWithoutSidecars[0].plays, 3);

  const CheckResult check = RunCheck({station.base(), kDay1, kDay2}, fs);
  const std::vector<CheckItem>& items = check.Section(CheckSection::kWithoutSidecar);
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items[0].path, root);
  EXPECT_EQ(items[0].severity, CheckSeverity::kNote);
  EXPECT_EQ(items[0].detail, "none of the plays on it (3) has a sidecar");
  for (const CheckItem& item : items) EXPECT_EQ(item.severity, CheckSeverity::kNote) << item.detail;
}

// The root a playout path names, as the system tells roots apart.
TEST(ShortReportRoots, PlayRoot) {
  const struct {
    const char* path;
    const char* root;
  } cases[] = {
      {"M:\\Hudba\\x.mp3", "M:"},
      {"m:x.mp3", "M:"},
      {"\\\\Server\\Share\\x.mp3", "\\\\Server\\Share"},
      {"//server/share/x.mp3", "\\\\server\\share"},
      {"\\\\server\\share", "\\\\server\\share"},
      {"\\\\server\\", ""},
      {"\\\\server", ""},
      {"\\\\\\x", ""},
      {"\\Hudba\\x.mp3", ""},
      {"Hudba\\x.mp3", ""},
      {"/tmp/x.mp3", ""},
      {"", ""},
      {"1:\\x", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(PlayRoot(c.path), c.root) << c.path;
}

}  // namespace
}  // namespace tq8
