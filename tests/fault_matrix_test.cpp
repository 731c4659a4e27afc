// The fault matrix: folders and files that refuse writes, output names that cannot be files, a full
// disk, a day log that grows while it is read, and a crash between writing a temporary file and
// putting it in place. Each case ends in a clear error that names the file, or in a run that goes
// on, and never in a lost or half-written file. Cases the machine cannot set up are skipped with
// the reason (mounting needs root on Linux; Windows has neither mounts nor fork).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "daily/day_load.h"
#include "playlog/file_error.h"
#include "playlog/ini_file.h"
#include "playlog/playout.h"
#include "playlog/regional.h"
#include "playlog/sidecar_cache.h"
#include "rights/check.h"
#include "rights/report_refusal.h"
#include "rights/report_run.h"
#include "tests/test_support.h"

namespace tq8 {
namespace {

// The sidecars whose producer write-back was refused, in order.
std::vector<std::string> RefusedPaths(const ReportResult& result) {
  std::vector<std::string> paths;
  for (const FileError& refusal : result.refusedWriteBacks) paths.push_back(refusal.path());
  return paths;
}

namespace stdfs = std::filesystem;

constexpr Date kDay1{2024, 3, 1};
constexpr Date kDay2{2024, 3, 2};
const DateTime kNow{{2024, 3, 9}, 12, 0, 0};

bool IsRoot() {
#ifdef _WIN32
  return false;
#else
  return ::geteuid() == 0;
#endif
}

// A small file system of its own (tmpfs) on a folder, for as long as the object lives. Linux as
// root only; elsewhere, or when the sandbox refuses, why() says so.
class Tmpfs {
 public:
  Tmpfs(const stdfs::path& folder, const std::string& size) : folder_(folder) {
#ifdef _WIN32
    (void)size;
    why_ = "mounting a file system needs Linux";
#else
    if (!IsRoot()) {
      why_ = "mounting a file system needs root";
    } else if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, ("size=" + size).c_str()) != 0) {
      why_ = std::string("this machine refuses to mount a tmpfs: ") + std::strerror(errno);
    } else {
      size_ = size;
    }
#endif
  }
  ~Tmpfs() {
#ifndef _WIN32
    if (mounted()) ::umount2(folder_.c_str(), MNT_DETACH);
#endif
  }
  Tmpfs(const Tmpfs&) = delete;
  Tmpfs& operator=(const Tmpfs&) = delete;

  bool mounted() const {
    return why_.empty();
  }
  const std::string& why() const {
    return why_;
  }

  bool SetReadOnly(bool readOnly) const {
#ifdef _WIN32
    (void)readOnly;
    return false;
#else
    const unsigned long flags = MS_REMOUNT | (readOnly ? MS_RDONLY : 0);
    return mounted() && ::mount("tmpfs", folder_.c_str(), "tmpfs", flags, ("size=" + size_).c_str()) == 0;
#endif
  }

 private:
  stdfs::path folder_;
  std::string size_;
  std::string why_;
};

// True when a new file cannot be created in folder.
bool RefusesNewFiles(const stdfs::path& folder) {
  const stdfs::path probe = folder / "probe.txt";
  {
    std::ofstream out(probe, std::ios::binary);
    if (out && (out << "x").flush()) {
      out.close();
      std::error_code ec;
      stdfs::remove(probe, ec);
      return false;
    }
  }
  return true;
}

// A folder on a read-only disk: nothing in it can be written, the folder itself and its files alike.
// Mode bits do that for a user (the write rights of the folder and its files go) but not for root,
// so as root a tmpfs is mounted on the folder and remounted read-only. Create it before the
// folder's files are written (a mount hides what was there); it must die before the folder does.
// A mount cannot become read-only while a file in it is open for writing (the run's lock).
class LockableFolder {
 public:
  explicit LockableFolder(const stdfs::path& folder) : folder_(folder) {
    stdfs::create_directories(folder);
    if (IsRoot()) {
      tmpfs_.emplace(folder, "1m");
      if (!tmpfs_->mounted())
        why_ = "a read-only folder as root needs a read-only mount, and " + tmpfs_->why();
    }
#ifdef _WIN32
    why_ = "a Windows folder has no right that refuses new files to this program under Wine";
#endif
  }
  ~LockableFolder() {
    Lock(false);
  }

  // Empty when the folder can be locked.
  const std::string& why() const {
    return why_;
  }

  // True when the folder now refuses (or again accepts) new files.
  bool Lock(bool locked = true) {
    if (!why_.empty()) return false;
    if (tmpfs_) {
      if (!tmpfs_->SetReadOnly(locked)) return false;
    } else {
      const auto how = locked ? stdfs::perm_options::remove : stdfs::perm_options::add;
      const auto rights = stdfs::perms::owner_write | stdfs::perms::group_write | stdfs::perms::others_write;
      stdfs::permissions(folder_, rights, how);
      for (const auto& entry : stdfs::recursive_directory_iterator(folder_))
        stdfs::permissions(entry.path(), rights, how);
    }
    return RefusesNewFiles(folder_) == locked;
  }

 private:
  stdfs::path folder_;
  std::optional<Tmpfs> tmpfs_;
  std::string why_;
};

using test::Play;

// A day log whose plays are each given a time on the morning of kDay1.
std::string TimedDayLogText(std::vector<Play> plays) {
  for (size_t i = 0; i < plays.size(); ++i)
    plays[i].playedTime = "1.3.2024 8:0" + std::to_string(i % 10) + ":00";
  return test::DayLogText(plays);
}

class Station : public test::TempStation {
 public:
  Station() : TempStation("faults") {}

  void DayLog(const Date& d, const std::vector<Play>& plays) const {
    Write(DayLogPath(base(), d), TimedDayLogText(plays));
  }

  // Files under the station whose names mark them as temporary files of a replace.
  std::vector<std::string> Temporaries() const {
    std::vector<std::string> found;
    std::error_code ec;
    for (auto it = stdfs::recursive_directory_iterator(root(), ec);
         it != stdfs::recursive_directory_iterator(); it.increment(ec)) {
      if (it->path().filename().string().starts_with("~tq8")) found.push_back(it->path().string());
    }
    return found;
  }

  // The store's entries as "path xCounter".
  std::vector<std::string> Entries() const {
    std::vector<std::string> entries;
    for (const test::StoredEntry& e : test::StoredEntries(*this)) {
      entries.push_back(e.fileName + " x" + std::to_string(e.counter));
    }
    return entries;
  }
};

ReportResult RunTo(const Station& station, const Date& to, const std::string& output,
                   ReportProgress* progress = nullptr) {
  ReportProgress quiet;
  return RunReport({station.base(), kDay1, to}, station.fs(), progress ? *progress : quiet,
                   [&] { return output; });
}

// The error a call raises; fails the test when it raises none.
template <typename Call>
std::optional<FileError> ErrorOf(Call call) {
  try {
    call();
  } catch (const FileError& e) {
    return e;
  }
  ADD_FAILURE() << "no FileError";
  return std::nullopt;
}

// A clear error names the file in quotes and gives a reason beside it.
void ExpectNames(const FileError& e, const std::string& path) {
  EXPECT_EQ(e.path(), path);
  const std::string text = e.what();
  const std::string quoted = "\"" + path + "\"";
  const size_t at = text.find(quoted);
  ASSERT_NE(at, std::string::npos) << text;
  EXPECT_GT(text.size(), quoted.size() + 12) << "no reason: " << text;
}

// ---------------------------------------------------------------------------------------------
// Logs on a read-only disk before the run: the run's lock cannot be made there, so the run changes
// nothing and the error names the lock file; the earlier run's store stays. Logs refusing new files
// from day 2 on: the store's one write at the end is refused and the error names it; the earlier
// store was deleted at the start, and the report file is not written.

enum class LockAt { kBeforeTheRunWithAnEarlierStore, kBeforeTheRunWithoutAStore, kAfterTheFirstDay };

const char* NameOf(LockAt at) {
  switch (at) {
    case LockAt::kBeforeTheRunWithAnEarlierStore:
      return "BeforeTheRunWithAnEarlierStore";
    case LockAt::kBeforeTheRunWithoutAStore:
      return "BeforeTheRunWithoutAStore";
    case LockAt::kAfterTheFirstDay:
      return "AfterTheFirstDay";
  }
  return "?";
}

// Test listings and failures name the parameter rather than dump its bytes.
void PrintTo(LockAt at, std::ostream* out) {
  *out << NameOf(at);
}

class ReadOnlyLogs : public ::testing::TestWithParam<LockAt> {};

TEST_P(ReadOnlyLogs, TheStoreWriteIsRefusedNamingItAndTheStoreKeepsWhatItHad) {
  Station station;
  LockableFolder logs(station.Native(station.base() + "Logs"));
  if (!logs.why().empty()) GTEST_SKIP() << logs.why();
  station.Sidecar(station.Song("A"), {"Report=1"});
  station.Sidecar(station.Song("B"), {"Report=1"});
  station.Sidecar(station.Song("C"), {"Report=1", "Producer=Unknown", "Origin=Arcona Records"});
  const std::optional<std::string> sidecarBefore = station.Read(SidecarPath(station.Song("C")));
  station.DayLog(kDay1, {{station.Song("A"), "pa", "ta"}, {station.Song("C"), "pc", "tc"}});
  station.DayLog(kDay2, {{station.Song("A"), "pa", "ta"}, {station.Song("B"), "pb", "tb"}});
  const std::string earlier =
      "[Global]\r\nItems=1\r\n[Data]\r\nFileName_1=from an earlier run\r\nCounter_1=4\r\n";
  if (GetParam() != LockAt::kBeforeTheRunWithoutAStore) station.Write(station.Store(), earlier);

  class LockOnDay2 : public ReportProgress {
   public:
    explicit LockOnDay2(const Station& station) : logs_(station.Native(station.base() + "Logs")) {}
    void DayStarted(int d, int) override {
      if (d != 2) return;
        // A read-only remount is refused while the run holds its lock file open, so the folder itself
        // refuses new files.
#ifndef _WIN32
      locked = test::RefuseNewFiles(logs_, true).empty();
#endif
    }
    ~LockOnDay2() override {
      Release();
    }
    void Release() {
#ifndef _WIN32
      if (locked) test::RefuseNewFiles(logs_, false);
#endif
      locked = false;
    }
    bool locked = false;

   private:
    stdfs::path logs_;
  } progress(station);
  const std::optional<std::string> before = station.Read(station.Store());
  if (GetParam() != LockAt::kAfterTheFirstDay) {
    ASSERT_TRUE(logs.Lock()) << "the folder still accepts files";
  }

  const std::optional<FileError> error =
      ErrorOf([&] { RunTo(station, kDay2, station.base() + "selector.prn", &progress); });
  if (GetParam() == LockAt::kAfterTheFirstDay) {
    ASSERT_TRUE(progress.locked) << "day 2 never started";
  }
  ASSERT_TRUE(error.has_value());
  ExpectNames(*error,
              GetParam() == LockAt::kAfterTheFirstDay ? station.Store() : ReportLockPath(station.base()));
  if (GetParam() == LockAt::kAfterTheFirstDay) {
    EXPECT_FALSE(station.Read(station.Store()).has_value());
    EXPECT_NE(station.Read(SidecarPath(station.Song("C"))), sidecarBefore) << "the run went on to its end";
  } else {
    EXPECT_EQ(station.Read(station.Store()), before);
    EXPECT_EQ(station.Read(SidecarPath(station.Song("C"))), sidecarBefore)
        << "no write-back before the error";
  }
  EXPECT_EQ(station.Temporaries(), std::vector<std::string>{});
  EXPECT_FALSE(station.Read(station.base() + "selector.prn").has_value());

  // Once the folder takes files again, the next run builds the store afresh.
  progress.Release();
  ASSERT_TRUE(logs.Lock(false));
  RunTo(station, kDay2, station.base() + "selector.prn");
  EXPECT_EQ(station.Entries(), (std::vector<std::string>{station.Song("A") + " x2", station.Song("C") + " x1",
                                                         station.Song("B") + " x1"}));
}

INSTANTIATE_TEST_SUITE_P(Faults, ReadOnlyLogs,
                         ::testing::Values(LockAt::kBeforeTheRunWithAnEarlierStore,
                                           LockAt::kBeforeTheRunWithoutAStore, LockAt::kAfterTheFirstDay),
                         [](const ::testing::TestParamInfo<LockAt>& info) { return NameOf(info.param); });

// ---------------------------------------------------------------------------------------------
// A sidecar whose producer cannot be written back: the run goes on with the producer in memory,
// counts the sidecar once, and writes the report; the sidecar is left as it was.

class ReadOnlySidecar : public ::testing::TestWithParam<bool> {};  // true: the sidecar's folder is read-only

TEST_P(ReadOnlySidecar, TheWriteBackIsRefusedTheRunGoesOnAndCountsIt) {
  const bool folder = GetParam();
  {
    Station station;
    std::optional<LockableFolder> locked;
    if (folder) {
      locked.emplace(station.Native(station.base() + "Locked"));
      if (!locked->why().empty()) GTEST_SKIP() << locked->why();
    }
    const std::string a = station.SongsPrefix() + "Locked\\A.mp3";
    const std::string b = station.Song("B");
    station.Sidecar(a, {"Report=1", "Producer=Unknown", "Origin=Arcona Records"});
    station.Sidecar(b, {"Report=1", "Origin=Studio Jih"});
    const std::string sidecarBefore = *station.Read(SidecarPath(a));
    if (folder) {
      ASSERT_TRUE(locked->Lock());
    } else {
      test::RemoveWriteRights(station.Native(SidecarPath(a)));
    }
    station.DayLog(kDay1, {{a, "pa", "ta"}, {b, "pb", "tb"}, {a, "pa", "ta"}});

    const ReportResult result = RunTo(station, kDay1, station.base() + "selector.prn");

    EXPECT_EQ(RefusedPaths(result), std::vector<std::string>{SidecarPath(a)});
    EXPECT_EQ(station.Read(SidecarPath(a)), sidecarBefore);
    IniFile written(station.fs(), SidecarPath(b));
    EXPECT_EQ(written.ReadString("Settings", "Producer", ""), "Studio Jih");
    EXPECT_EQ(result.entries, 2);
    const std::optional<std::string> report = station.Read(station.base() + "selector.prn");
    ASSERT_TRUE(report.has_value());
    EXPECT_NE(report->find("Arcona Records"), std::string::npos) << "the producer in memory is reported";
    EXPECT_EQ(station.Temporaries(), std::vector<std::string>{});
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, ReadOnlySidecar, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "InAReadOnlyFolder" : "ReadOnlyItself";
                         });

// ---------------------------------------------------------------------------------------------
// An output name that cannot be a file: the report (or the CSV) is not written, the error names
// it, and an earlier report, the store and the folder that was named stay as they were. The report
// run refuses the name before it changes anything.

struct OutputCase {
  const char* name;
  const char* relative;  // under the base; "Folder" exists, holding a file, "Missing" does not
};

TEST(OutputFile, AMissingFolderOrAFolderNameIsAClearErrorAndEarlierFilesStay) {
  const OutputCase cases[] = {{"missing folder", "Missing\\selector.prn"}, {"a folder", "Folder"}};
  for (const bool csv : {false, true}) {
    for (const OutputCase& c : cases) {
      SCOPED_TRACE(std::string(csv ? "CSV, " : "report, ") + c.name);
      Station station;
      station.Sidecar(station.Song("A"), {"Report=1"});
      station.DayLog(kDay1, {{station.Song("A"), "pa", "ta"}});
      const std::string earlier = " 010124 020124\r\n";
      station.Write(station.base() + "selector.prn", earlier);
      station.Write(station.base() + "Folder\\inside.txt", "kept");
      const std::string output = station.base() + c.relative;

      std::optional<FileError> error;
      if (csv) {
        const DayLoad load = LoadDay(station.base(), kDay1, RegionalSettings{}, station.fs(), kNow);
        ASSERT_EQ(load.rows.size(), 1u);
        error = ErrorOf([&] { station.fs().Replace(output, load.csv); });
      } else {
        station.Write(station.Store(), "[Global]\r\nItems=0\r\n");
        const test::FolderSnapshot before = station.Snapshot();
        error = ErrorOf([&] { RunTo(station, kDay1, output); });
        EXPECT_EQ(station.Snapshot(), before) << "refused before anything changed, the store included";
      }
      ASSERT_TRUE(error.has_value());
      ExpectNames(*error, output);
      EXPECT_EQ(station.Read(station.base() + "selector.prn"), earlier);
      EXPECT_EQ(station.Read(station.base() + "Folder\\inside.txt"), "kept");
      EXPECT_FALSE(station.fs().DirectoryExists(station.base() + "Missing"));
      EXPECT_EQ(station.Temporaries(), std::vector<std::string>{});
    }
  }
}

// ---------------------------------------------------------------------------------------------
// A full disk (a 64 KB tmpfs, filled up) while the report, a CSV or the report store is written:
// the error names the file, the earlier file is whole, and nothing half-written is left behind.

enum class Written { kReport, kCsv, kStore };

const char* NameOf(Written written) {
  switch (written) {
    case Written::kReport:
      return "Report";
    case Written::kCsv:
      return "Csv";
    case Written::kStore:
      return "Store";
  }
  return "?";
}

void PrintTo(Written written, std::ostream* out) {
  *out << NameOf(written);
}

class FullDisk : public ::testing::TestWithParam<Written> {};

TEST_P(FullDisk, TheEarlierFileStaysWholeAndNothingHalfWrittenIsLeft) {
  Station station;
  // The store lives in Logs, so for it the small disk is Logs itself.
  const std::string folder = station.base() + (GetParam() == Written::kStore ? "Logs" : "Out");
  stdfs::create_directories(station.Native(folder));
  const Tmpfs disk(station.Native(folder), "64k");
  if (!disk.mounted()) GTEST_SKIP() << disk.why();

  for (int k = 0; k < 40; ++k) station.Sidecar(station.Song("S" + std::to_string(k)), {"Report=1"});
  std::vector<Play> plays;
  for (int k = 0; k < 40; ++k) plays.push_back({station.Song("S" + std::to_string(k)), "Performer", "Title"});
  station.DayLog(kDay1, plays);
  const std::string target = GetParam() == Written::kStore ? station.Store()
                             : GetParam() == Written::kCsv ? folder + "\\2024.03.01.csv"
                                                           : folder + "\\selector.prn";
  const std::string earlier = GetParam() == Written::kStore ? "" : "earlier, whole\r\n";
  if (!earlier.empty()) station.Write(target, earlier);

  // Fill the disk to the last byte.
  const stdfs::path filler = station.Native(folder + "\\filler");
  {
    std::ofstream out(filler, std::ios::binary);
    const std::string block(4096, 'f');
    while (out.write(block.data(), static_cast<std::streamsize>(block.size())).flush()) {
    }
  }
  std::error_code ec;
  ASSERT_GT(stdfs::file_size(filler, ec), 0u);

  auto write = [&] {
    if (GetParam() == Written::kCsv) {
      const DayLoad load = LoadDay(station.base(), kDay1, RegionalSettings{}, station.fs(), kNow);
      ASSERT_EQ(load.rows.size(), 40u);
      station.fs().Replace(target, load.csv);
    } else {
      RunTo(station, kDay1, GetParam() == Written::kReport ? target : station.base() + "selector.prn");
    }
  };
  const std::optional<FileError> error = ErrorOf(write);
  ASSERT_TRUE(error.has_value());
  ExpectNames(*error, target);
  EXPECT_NE(std::string(error->what()).find("Not enough space on the disk"), std::string::npos)
      << error->what();
  if (earlier.empty()) {
    EXPECT_FALSE(station.Read(target).has_value()) << "the store a run deletes first is not half-written";
  } else {
    EXPECT_EQ(station.Read(target), earlier);
  }
  EXPECT_EQ(station.Temporaries(), std::vector<std::string>{});

  // With room again the same write goes through.
  stdfs::remove(filler);
  write();
  const std::optional<std::string> now = station.Read(target);
  ASSERT_TRUE(now.has_value());
  EXPECT_NE(*now, earlier);
  EXPECT_TRUE(now->ends_with("\r\n"));
}

INSTANTIATE_TEST_SUITE_P(Faults, FullDisk,
                         ::testing::Values(Written::kReport, Written::kCsv, Written::kStore),
                         [](const ::testing::TestParamInfo<Written>& info) { return NameOf(info.param); });

// ---------------------------------------------------------------------------------------------
// A day log that grows while it is read. The INI engine reads each file once per opening, so a
// reader gets the records of the moment it opened the day log, never a mixture: growth shows in
// the next day load or report run.

TEST(GrowingDayLog, TheReportRunReadsTheRecordsOfTheMomentOfOpening) {
  Station station;
  for (const char* song : {"A", "B", "C", "D"}) station.Sidecar(station.Song(song), {"Report=1"});
  const std::vector<Play> first = {
      {station.Song("A"), "pa", "ta"}, {station.Song("B"), "pb", "tb"}, {station.Song("A"), "pa", "ta"}};
  std::vector<Play> grown = first;
  grown.insert(grown.end(), {{station.Song("C"), "pc", "tc"}, {station.Song("D"), "pd", "td"}});
  station.DayLog(kDay1, first);

  // The playout system rewrites the day log in place between two records of the run: first an
  // empty file, as a rewrite passes through one, then the grown log.
  class Grow : public ReportProgress {
   public:
    Grow(const Station& station, std::string grown) : station_(station), grown_(std::move(grown)) {}
    void RecordsTotal(int32_t items) override { totals.push_back(items); }
    void RecordStarted(int32_t i) override {
      if (i == 1) station_.Write(DayLogPath(station_.base(), kDay1), "");
      if (i == 2) station_.Write(DayLogPath(station_.base(), kDay1), grown_);
    }
    std::vector<int32_t> totals;

   private:
    const Station& station_;
    std::string grown_;
  } progress(station, TimedDayLogText(grown));

  RunTo(station, kDay1, station.base() + "selector.prn", &progress);
  EXPECT_EQ(progress.totals, std::vector<int32_t>{3});
  EXPECT_EQ(station.Entries(),
            (std::vector<std::string>{station.Song("A") + " x2", station.Song("B") + " x1"}));

  RunTo(station, kDay1, station.base() + "selector.prn");
  EXPECT_EQ(station.Entries(),
            (std::vector<std::string>{station.Song("A") + " x2", station.Song("B") + " x1",
                                      station.Song("C") + " x1", station.Song("D") + " x1"}));
}

// A second thread rewrites the day log in place, one record more each time, while day loads run.
// A load may meet the file half rewritten; it then holds the records of that moment: whole ones
// first, then at most the cut one and rows of defaults, never a record out of place.
TEST(GrowingDayLog, DayLoadsDuringRewritesHoldTheRecordsOfOneMoment) {
  Station station;
  constexpr int kRecords = 60;
  constexpr int kLoads = 40;
  std::vector<Play> plays;
  for (int i = 0; i < kRecords; ++i) {
    plays.push_back({station.Song("Song " + std::to_string(i)), "Performer " + std::to_string(i), "Title"});
  }
  // Items padded to a fixed width, so every version holds each record at the same offset: a read
  // that meets two versions still sees one day log.
  auto text = [&](int n) {
    std::string log = TimedDayLogText(std::vector<Play>(plays.begin(), plays.begin() + n));
    const std::string items = std::to_string(n);
    log.replace(log.find("Items=") + 6, items.size(), std::string(4 - items.size(), ' ') + items);
    return log;
  };
  station.Write(DayLogPath(station.base(), kDay1), text(1));
  const stdfs::path native = station.Native(DayLogPath(station.base(), kDay1));

  // It grows to kRecords records and goes on rewriting the last version until enough loads have run.
  std::atomic<int> loads{0};
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int n = 2; n <= kRecords || loads < kLoads; ++n) {
      const std::string bytes = text(std::min(n, kRecords));
      std::ofstream out(native, std::ios::binary | std::ios::trunc);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    done = true;
  });
  // What is wrong with a load; empty when it holds the records of one moment.
  auto fault = [&](const DayLoad& load) -> std::string {
    if (load.state != CountState::kLoaded) return "the day log was not there";
    if (load.items > kRecords) return "Items " + std::to_string(load.items);
    if (static_cast<int64_t>(load.rows.size()) > std::max(load.items, 0)) return "more rows than Items";
    bool whole = true;
    for (size_t i = 0; i < load.rows.size(); ++i) {
      const DayRow& row = load.rows[i];
      const bool same = row.path == plays[i].path && row.artist == plays[i].performer && row.card == "(no)";
      if (same && !whole) return "record " + std::to_string(i + 1) + " after a record that was not whole";
      if (!plays[i].path.starts_with(row.path))
        return "record " + std::to_string(i + 1) + " reads " + row.path;
      whole = whole && same;
    }
    return "";
  };
  int grownLoads = 0;
  int32_t lastItems = 1;
  std::string failure;
  while (!done && failure.empty()) {
    const DayLoad load = LoadDay(station.base(), kDay1, RegionalSettings{}, station.fs(), kNow);
    failure = fault(load);
    if (load.items > lastItems) ++grownLoads;
    lastItems = std::max(lastItems, load.items);
    ++loads;
  }
  loads = kLoads;  // lets the writer stop
  writer.join();
  EXPECT_EQ(failure, "");
  const DayLoad last = LoadDay(station.base(), kDay1, RegionalSettings{}, station.fs(), kNow);
  ASSERT_EQ(last.rows.size(), static_cast<size_t>(kRecords));
  EXPECT_EQ(last.rows.back().path, plays.back().path);
  std::cout << "[          ] " << loads << " loads, " << grownLoads << " of them saw the log grown\n";
}

// ---------------------------------------------------------------------------------------------
// A crash between writing the temporary file and putting it in place leaves the old file whole
// and the temporary file beside it; the next replace of that file removes it.

#ifndef _WIN32
// Forks a writer of a large file into target (in folder) and sends it signal while its temporary
// file is being written: the writer's wait status, or nullopt when it finished first, five times.
std::optional<int> StopWhileWriting(const std::string& target, const stdfs::path& folder, int signal,
                                    bool cleanUpOnSignals) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    const pid_t child = ::fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
      if (cleanUpOnSignals) FileSystem::RemoveTemporaryFilesOnSignals();
      FileSystem fs;
      fs.Replace(target, std::string(size_t{96} << 20, 'x'));
      ::_exit(0);
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int status = 0;
    while (std::chrono::steady_clock::now() < until) {
      if (::waitpid(child, &status, WNOHANG) == child) break;  // done before it could be stopped
      for (const auto& entry : stdfs::directory_iterator(folder)) {
        std::error_code ec;
        if (entry.path().filename().string().starts_with("~tq8") && entry.file_size(ec) > 0) {
          ::kill(child, signal);
          ::waitpid(child, &status, 0);
          return status;
        }
      }
    }
  }
  return std::nullopt;
}
#endif

TEST(CrashBeforeRename, TheOldFileIsWholeAndTheNextRunRemovesTheLeftover) {
  Station station;
#ifdef _WIN32
  GTEST_SKIP() << "no fork() to crash a writer with on Windows; FileSystemLeftovers ends one in a child process";
#else
  const std::string target = station.base() + "selector.prn";
  const std::string old = " 010124 010124\r\n";
  station.Write(target, old);

  // A writer killed while its temporary file is being written: a real crash, at a real moment.
  if (!StopWhileWriting(target, station.Native(station.base()), SIGKILL, false))
    GTEST_SKIP() << "the writer finished before it could be stopped, five times";
  EXPECT_EQ(station.Read(target), old);
  EXPECT_EQ(station.Temporaries().size(), 1u);

  station.Sidecar(station.Song("A"), {"Report=1"});
  station.DayLog(kDay1, {{station.Song("A"), "pa", "ta"}});
  RunTo(station, kDay1, target);
  EXPECT_EQ(station.Temporaries(), std::vector<std::string>{});
  EXPECT_NE(station.Read(target), old);
#endif
}

// SIGINT or SIGTERM while a temporary file is being written: the process removes it and ends by
// that signal (a shell's 130 or 143); the old file stays whole.
TEST(SignalDuringWrite, TheTemporaryFileGoesAndTheSignalEndsTheProcess) {
#ifdef _WIN32
  GTEST_SKIP() << "no POSIX signals on Windows; a stopped writer's file goes at the next write";
#else
  for (const int signal : {SIGINT, SIGTERM}) {
    Station station;
    const std::string target = station.base() + "selector.prn";
    const std::string old = " 010124 010124\r\n";
    station.Write(target, old);
    const std::optional<int> status = StopWhileWriting(target, station.Native(station.base()), signal, true);
    if (!status) GTEST_SKIP() << "the writer finished before it could be stopped, five times";
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == signal) << "signal " << signal << ", status " << *status;
    EXPECT_EQ(station.Temporaries(), std::vector<std::string>{}) << "signal " << signal;
    EXPECT_EQ(station.Read(target), old);
  }
#endif
}

// What crashed writers left beside each file the program writes is gone after the next run and
// CSV; what only looks alike stays, and so does (on Windows, named by the run) a whole leftover whose
// file is missing.
TEST(CrashBeforeRename, TheNextRunRemovesTheLeftoversOfCrashedWriters) {
  Station station;
  const std::string song = station.Song("A");
  station.Sidecar(song, {"Report=1", "Origin=Arcona Records"});
  station.DayLog(kDay1, {{song, "pa", "ta"}});
  const std::string report = station.base() + "Out\\selector.prn";
  const std::string csv = station.base() + "Csv\\2024.03.01.csv";
  std::vector<std::string> leftovers, kept;
  for (const std::string& folder :
       {station.base() + "Logs", station.base() + "Out", station.base() + "Csv", station.base() + "Music"}) {
    for (const char* name : {"~tq80123abcd.tmp", "~tq8ffffffff.tmp"})
      leftovers.push_back(folder + "\\" + name);
    kept.push_back(folder + "\\~tq80123abcd.tmp.bak");
  }
  for (const std::string& name : leftovers) {
    station.Write(name, "half writ");
    test::MarkAsBeingWritten(station.Native(name));
  }
  for (const std::string& name : kept) station.Write(name, "not ours");
  // Whole, without the writer's mark, and no file of its folder is its target: on Windows it may be
  // the only copy of a file, so it stays and the run names it.
  const std::string onlyCopy = station.base() + "Music\\~tq8abad1dea.tmp";
  station.Write(onlyCopy, "[Settings]\r\nReport=1\r\n");

  const ReportResult result = RunTo(station, kDay1, report);
  const DayLoad load = LoadDay(station.base(), kDay1, RegionalSettings{}, station.fs(), kNow);
  station.fs().Replace(csv, load.csv);

  for (const std::string& name : leftovers) EXPECT_FALSE(station.Read(name).has_value()) << name;
  for (const std::string& name : kept) EXPECT_EQ(station.Read(name), "not ours") << name;
#ifdef _WIN32
  EXPECT_EQ(station.Read(onlyCopy), "[Settings]\r\nReport=1\r\n");
  EXPECT_EQ(result.keptLeftovers, std::vector<std::string>{onlyCopy});
#else
  EXPECT_FALSE(station.Read(onlyCopy).has_value());
  EXPECT_EQ(result.keptLeftovers, std::vector<std::string>{});
#endif
  IniFile sidecar(station.fs(), SidecarPath(song));
  EXPECT_EQ(sidecar.ReadString("Settings", "Producer", ""), "Arcona Records");
  EXPECT_EQ(station.Entries(), std::vector<std::string>{song + " x1"});
}

// ---------------------------------------------------------------------------------------------
// A station whose files are more than plain files: a report run writes through links, keeps owners,
// writes in place where the folder takes no new files, writes devices directly, and reads no device.

#ifndef _WIN32
TEST(KeptFiles, TheRunLeavesEveryFileWhatItWas) {
  struct Case {
    const char* what;
    // Sets the case up; returns the report file's name, or "" to skip with the reason in why.
    std::function<std::string(const Station&, std::string& why)> setUp;
    const char* error;  // the reason a FileError gives, or nullptr for a run that ends well
    std::function<void(const Station&)> check;
  };
  const auto shared = [](const Station& s) { return s.root() / "Shared"; };
  const Case cases[] = {
      {"a sidecar linked to a shared one",
       [&](const Station& s, std::string&) {
         test::WriteFile(shared(s) / "A.ini",
                         test::SidecarText({"Report=1", "Producer=Unknown", "Origin=Arcona"}));
         stdfs::create_symlink(shared(s) / "A.ini", s.Native(SidecarPath(s.Song("A"))));
         return s.Output();
       },
       nullptr,
       [&](const Station& s) {
         EXPECT_TRUE(stdfs::is_symlink(s.Native(SidecarPath(s.Song("A")))));
         EXPECT_NE(test::ReadFile(shared(s) / "A.ini")->find("Producer=Arcona"), std::string::npos);
         EXPECT_NE(s.Read(s.Output())->find("Arcona"), std::string::npos);
       }},
      {"a sidecar of another owner",
       [&](const Station& s, std::string& why) -> std::string {
         if (!IsRoot()) {
           why = "only root can give a file to another owner";
           return "";
         }
         s.Sidecar(s.Song("A"), {"Report=1", "Producer=Unknown", "Origin=Arcona"});
         const std::string native = s.Native(SidecarPath(s.Song("A"))).string();
         EXPECT_EQ(::chown(native.c_str(), 1234, 2345), 0);
         EXPECT_EQ(::chmod(native.c_str(), 0664), 0);
         return s.Output();
       },
       nullptr,
       [&](const Station& s) {
         struct stat st {};
         ASSERT_EQ(::stat(s.Native(SidecarPath(s.Song("A"))).c_str(), &st), 0);
         EXPECT_EQ(st.st_uid, 1234u);
         EXPECT_EQ(st.st_gid, 2345u);
         EXPECT_EQ(st.st_mode & 07777, 0664u);
         EXPECT_NE(s.Read(SidecarPath(s.Song("A")))->find("Producer=Arcona"), std::string::npos);
       }},
      {"a sidecar in a folder that takes no new files",
       [&](const Station& s, std::string& why) -> std::string {
         s.Sidecar(s.Song("A"), {"Report=1", "Producer=Unknown", "Origin=Arcona"});
         why = test::RefuseNewFiles(s.Native(s.base() + "Music"), true);
         return why.empty() ? s.Output() : "";
       },
       nullptr,
       [&](const Station& s) {
         EXPECT_EQ(test::RefuseNewFiles(s.Native(s.base() + "Music"), false), "");
         EXPECT_NE(s.Read(SidecarPath(s.Song("A")))->find("Producer=Arcona"), std::string::npos);
       }},
      {"a sidecar linked to /dev/zero",
       [&](const Station& s, std::string&) {
         stdfs::create_symlink("/dev/zero", s.Native(SidecarPath(s.Song("A"))));
         return s.Output();
       },
       nullptr,
       [&](const Station& s) {
         EXPECT_EQ(s.Entries(), std::vector<std::string>{}) << "no sidecar: not reportable";
         EXPECT_TRUE(stdfs::is_symlink(s.Native(SidecarPath(s.Song("A")))));
       }},
      {"a report file linked to a shared one",
       [&](const Station& s, std::string&) {
         s.Sidecar(s.Song("A"), {"Report=1"});
         test::WriteFile(shared(s) / "selector.prn", "earlier\r\n");
         stdfs::create_symlink(shared(s) / "selector.prn", s.Native(s.Output()));
         return s.Output();
       },
       nullptr,
       [&](const Station& s) {
         EXPECT_TRUE(stdfs::is_symlink(s.Native(s.Output())));
         EXPECT_TRUE(test::ReadFile(shared(s) / "selector.prn")->starts_with(" 010324 010324\r\n"));
       }},
      {"the report to /dev/null",
       [&](const Station& s, std::string&) {
         s.Sidecar(s.Song("A"), {"Report=1"});
         return std::string("/dev/null");
       },
       nullptr,
       [&](const Station& s) {
         struct stat st {};
         ASSERT_EQ(::stat("/dev/null", &st), 0);
         EXPECT_TRUE(S_ISCHR(st.st_mode));
         EXPECT_EQ(s.Entries(), std::vector<std::string>{s.Song("A") + " x1"});
       }},
      {"the report to /dev/full",
       [&](const Station& s, std::string&) {
         s.Sidecar(s.Song("A"), {"Report=1"});
         return std::string("/dev/full");
       },
       "Not enough space on the disk",
       [&](const Station& s) {
         struct stat st {};
         ASSERT_EQ(::stat("/dev/full", &st), 0);
         EXPECT_TRUE(S_ISCHR(st.st_mode));
         EXPECT_EQ(s.Entries(), std::vector<std::string>{s.Song("A") + " x1"}) << "the store is complete";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Station station;
    station.DayLog(kDay1, {{station.Song("A"), "pa", "ta"}});
    std::string why;
    const std::string output = c.setUp(station, why);
    if (output.empty()) {
      std::cout << "[  SKIPPED ] " << c.what << ": " << why << "\n";
      continue;
    }
    try {
      RunTo(station, kDay1, output);
      EXPECT_EQ(c.error, nullptr) << "no FileError";
    } catch (const FileError& e) {
      ASSERT_NE(c.error, nullptr) << e.what();
      EXPECT_EQ(std::string(e.what()), "Cannot create file \"" + output + "\". " + c.error);
    }
    c.check(station);
    EXPECT_EQ(station.Temporaries(), std::vector<std::string>{});
  }
}
#endif

// ---------------------------------------------------------------------------------------------
// No write outside the station. A link in place of the store or its lock is refused before anything
// changes, its target untouched (Logs itself may be a link). A sidecar that is a link leading out of
// the folder of its play's drive is read, its write-back refused and named; one that stays inside
// is written through. Day-log paths that climb above their root or have none reach nothing outside.

#ifndef _WIN32
TEST(NoWriteOutside, ALinkInPlaceOfTheStoreOrItsLockIsRefusedBeforeAnythingChanges) {
  // A symbolic or a hard link to another file, or no plain file at all, in place of either.
  enum class Put { kSymlink, kHardLink, kFolder, kPipe };
  const struct {
    const char* name;
    Put put;
    const char* reason;
  } cases[] = {
      {"report.dat", Put::kSymlink, "A link stands in place"},
      {"report.lck", Put::kSymlink, "A link stands in place"},
      {"report.dat", Put::kHardLink, "A link stands in place"},
      {"report.lck", Put::kHardLink, "A link stands in place"},
      {"report.dat", Put::kFolder, "A folder, pipe or device stands in place"},
      {"report.dat", Put::kPipe, "A folder, pipe or device stands in place"},
      {"report.lck", Put::kPipe, "A folder, pipe or device stands in place"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(static_cast<int>(c.put)));
    Station station;
    const test::TempDir elsewhere("elsewhere");
    const std::string target = elsewhere.Write("victim", "root's own bytes");
    station.Sidecar(station.Song("A"), {"Report=1", "Producer=Unknown", "Origin=Arcona"});
    station.DayLog(kDay1, {{station.Song("A"), "pa", "ta"}});
    const std::string path = station.base() + "Logs\\" + c.name;
    const stdfs::path native = station.Native(path);
    switch (c.put) {
      case Put::kSymlink:
        stdfs::create_symlink(target, native);
        break;
      case Put::kHardLink: {
        // Within the station's file system, where a hard link can be made.
        const std::string victim = (station.root() / "victim").string();
        test::WriteFile(victim, "root's own bytes");
        stdfs::create_hard_link(victim, native);
        break;
      }
      case Put::kFolder:
        stdfs::create_directory(native);
        break;
      case Put::kPipe:
        ASSERT_EQ(::mkfifo(native.c_str(), 0600), 0);
        break;
    }
    const test::FolderSnapshot before = station.Snapshot();

    const std::optional<FileError> e = ErrorOf([&] { RunTo(station, kDay1, station.Output()); });
    ASSERT_TRUE(e);
    ExpectNames(*e, path);
    EXPECT_NE(std::string(e->what()).find(c.reason), std::string::npos) << e->what();
    EXPECT_EQ(elsewhere.Read("victim"), "root's own bytes");
    EXPECT_EQ(station.Snapshot(), before) << "no write-back, no report";
    if (c.put == Put::kSymlink) {
      EXPECT_TRUE(stdfs::is_symlink(native));
    }
  }
  // A Logs folder that is itself a link is the installation's choice.
  Station station;
  const test::TempDir logs("logs");
  stdfs::remove_all(station.root() / "Logs");
  stdfs::create_symlink(logs.path(), station.root() / "Logs");
  station.Sidecar(station.Song("A"), {"Report=1"});
  station.DayLog(kDay1, {{station.Song("A"), "pa", "ta"}});
  RunTo(station, kDay1, station.Output());
  EXPECT_EQ(station.Entries(), std::vector<std::string>{station.Song("A") + " x1"});
  EXPECT_TRUE(stdfs::is_regular_file(logs.path() / "report.dat"));
}

TEST(NoWriteOutside, ASidecarLinkedOutOfItsRootIsReadButNotWritten) {
  Station station;
  const test::TempDir elsewhere("elsewhere");
  const std::string outside =
      elsewhere.Write("out.ini", "[Settings]\r\nReport=1\r\nProducer=Unknown\r\nOrigin=Out\r\n");
  elsewhere.Write("folder/x.ini", "[Settings]\r\nReport=1\r\nProducer=Unknown\r\nOrigin=Via folder\r\n");
  stdfs::create_directories(station.root() / "Music");
  stdfs::create_symlink(outside, station.Native(SidecarPath(station.Song("Out"))));
  stdfs::create_symlink(elsewhere.path() / "folder", station.root() / "Music" / "Away");
  // Links that stay under the root: relative, and absolute through the root's own folder.
  station.Write(station.Music("real.ini"), "[Settings]\r\nReport=1\r\nProducer=Unknown\r\nOrigin=Kept\r\n");
  stdfs::create_symlink("real.ini", station.Native(SidecarPath(station.Song("In"))));
  stdfs::create_symlink(station.root() / "Music" / "real.ini",
                        station.Native(SidecarPath(station.Song("Abs"))));
  const std::string away = station.Music("Away\\x.mp3");
  station.DayLog(kDay1, {{station.Song("Out"), "p", "t"}, {away, "p", "t"}, {station.Song("In"), "p", "t"}});

  const ReportResult result = RunTo(station, kDay1, station.Output());
  EXPECT_EQ(RefusedPaths(result), (std::vector<std::string>{SidecarPath(station.Song("Out")), SidecarPath(away)}));
  EXPECT_EQ(elsewhere.Read("out.ini"), "[Settings]\r\nReport=1\r\nProducer=Unknown\r\nOrigin=Out\r\n");
  EXPECT_EQ(elsewhere.Read("folder/x.ini"),
            "[Settings]\r\nReport=1\r\nProducer=Unknown\r\nOrigin=Via folder\r\n");
  EXPECT_EQ(elsewhere.Snapshot().files.size(), 2u) << "no temporary file left there";
  EXPECT_EQ(station.Entries(),
            (std::vector<std::string>{station.Song("Out") + " x1", away + " x1", station.Song("In") + " x1"}))
      << "read as Windows reads them";
  EXPECT_TRUE(stdfs::is_symlink(station.Native(SidecarPath(station.Song("In")))));
  EXPECT_NE(station.Read(station.Music("real.ini"))->find("Producer=Kept"), std::string::npos);

  station.DayLog(kDay1, {{station.Song("Abs"), "p", "t"}});
  station.Write(station.Music("real.ini"), "[Settings]\r\nReport=1\r\nProducer=Unknown\r\nOrigin=Again\r\n");
  EXPECT_EQ(RefusedPaths(RunTo(station, kDay1, station.Output())), std::vector<std::string>{});
  EXPECT_NE(station.Read(station.Music("real.ini"))->find("Producer=Again"), std::string::npos);

  // A drive mapped to a link of the folder: a link spelled through the mapping stays inside too.
  const stdfs::path viaLink = elsewhere.path() / "station";
  stdfs::create_symlink(station.root(), viaLink);
  stdfs::remove(station.Native(SidecarPath(station.Song("Abs"))));
  stdfs::create_symlink(viaLink / "Music" / "real.ini", station.Native(SidecarPath(station.Song("Abs"))));
  FileSystem mapped;
  mapped.MapDrive('S', viaLink.string());
  SidecarCache(mapped).Write(SidecarPath(station.Song("Abs")), "Producer", "Through the mapping");
  EXPECT_NE(station.Read(station.Music("real.ini"))->find("Producer=Through the mapping"), std::string::npos);
  EXPECT_EQ(station.Temporaries(), std::vector<std::string>{});
}

// A name of four characters or fewer has the sidecar ".ini" of the station's base folder, never one
// where the process runs; a link there leading out is read, its write-back refused.
TEST(NoWriteOutside, TheShortNamesSidecarIsTheBaseFoldersAndALinkOutIsReadNotWritten) {
  Station station;
  const test::TempDir elsewhere("elsewhere");
  const std::string victim = "[Settings]\r\nReport=1\r\nProducer=Unknown\r\nOrigin=Out\r\n";
  elsewhere.Write("victim.ini", victim);
  elsewhere.Write("where it runs/.ini", victim);
  station.DayLog(kDay1, {{"x.mp", "p", "t"}, {"abcd", "p", "t"}});
  const stdfs::path shortSidecar = station.root() / ".ini";
  struct Cwd {
    stdfs::path old = stdfs::current_path();
    ~Cwd() { stdfs::current_path(old); }
  } cwd;
  stdfs::current_path(elsewhere.path() / "where it runs");

  // None in the base folder: none at all, whatever lies where the run works.
  ReportResult result = RunTo(station, kDay1, station.Output());
  EXPECT_EQ(result.entries, 0);
  EXPECT_EQ(elsewhere.Read("where it runs/.ini"), victim);

  stdfs::create_symlink(elsewhere.path() / "victim.ini", shortSidecar);
  result = RunTo(station, kDay1, station.Output());
  EXPECT_EQ(station.Entries(), (std::vector<std::string>{"x.mp x1", "abcd x1"})) << "read through the link";
  EXPECT_EQ(RefusedPaths(result), std::vector<std::string>{".ini"});
  EXPECT_EQ(elsewhere.Read("victim.ini"), victim);

  stdfs::remove(shortSidecar);
  station.dir().Write(".ini", victim);
  result = RunTo(station, kDay1, station.Output());
  EXPECT_EQ(RefusedPaths(result), std::vector<std::string>{});
  EXPECT_NE(station.dir().Read(".ini")->find("Producer=Out"), std::string::npos);
  EXPECT_EQ(elsewhere.Read("where it runs/.ini"), victim);
}

// A sidecar with several names (hard links) is written in place only when the owner of the folder
// it was found in owns it: else another of its names may be a file of someone else's that its owner
// linked here for the run to write. Root's run meets either, made with another user's ids.
TEST(NoWriteOutside, AHardLinkedSidecarIsWrittenOnlyWhenItsFoldersOwnerOwnsIt) {
  if (!IsRoot()) GTEST_SKIP() << "needs root, to give a file another owner than its folder's";
  Station station;
  const std::string sidecar = "[Settings]\r\nReport=1\r\nProducer=Unknown\r\nOrigin=Linked\r\n";
  station.Sidecar(station.Song("Own"), {"Report=1", "Producer=Unknown", "Origin=Linked"});
  station.Sidecar(station.Song("Foreign"), {"Report=1", "Producer=Unknown", "Origin=Linked"});
  const stdfs::path own = station.Native(SidecarPath(station.Song("Own")));
  const stdfs::path foreign = station.Native(SidecarPath(station.Song("Foreign")));
  stdfs::create_hard_link(own, station.root() / "own elsewhere.ini");
  stdfs::create_hard_link(foreign, station.root() / "foreign elsewhere.ini");
  ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
  station.DayLog(kDay1, {{station.Song("Own"), "p", "t"}, {station.Song("Foreign"), "p", "t"}});

  const ReportResult result = RunTo(station, kDay1, station.Output());
  EXPECT_EQ(RefusedPaths(result), std::vector<std::string>{SidecarPath(station.Song("Foreign"))});
  ASSERT_EQ(result.refusedWriteBacks.size(), 1u);
  EXPECT_NE(std::string(result.refusedWriteBacks[0].what()).find("another user than its folder's owner"),
            std::string::npos)
      << result.refusedWriteBacks[0].what();
  EXPECT_EQ(station.dir().Read("foreign elsewhere.ini"), sidecar);
  EXPECT_NE(station.dir().Read("own elsewhere.ini")->find("Producer=Linked"), std::string::npos)
      << "written in place, through both names";
}

// As root, a report file named through a symbolic link that another user than root or the owner of
// the link's folder made is refused before anything changes, in any folder (not only a sticky one).
TEST(NoWriteOutside, AsRootAnOutputLinkOfAnotherUserIsRefused) {
  if (!IsRoot()) GTEST_SKIP() << "needs root, whose writes the rule guards";
  Station station;
  const test::TempDir elsewhere("elsewhere");
  const std::string target = elsewhere.Write("root only", "root's own bytes");
  station.Sidecar(station.Song("A"), {"Report=1", "Producer=Unknown", "Origin=Arcona"});
  station.DayLog(kDay1, {{station.Song("A"), "pa", "ta"}});
  const stdfs::path reports = station.root() / "reports";
  stdfs::create_directories(reports);
  ASSERT_EQ(::chown(reports.c_str(), 65533, 65533), 0);
  const struct {
    const char* link;
    uid_t owner;
    bool refused;
  } cases[] = {{"planted.prn", 65534, true}, {"folders owner.prn", 65533, false}, {"roots.prn", 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    elsewhere.Write("root only", "root's own bytes");
    const stdfs::path link = reports / c.link;
    stdfs::create_symlink(target, link);
    ASSERT_EQ(::lchown(link.c_str(), c.owner, c.owner), 0);
    const test::FolderSnapshot before = station.Snapshot();
    if (c.refused) {
      const std::optional<FileError> e = ErrorOf([&] { RunTo(station, kDay1, link.string()); });
      ASSERT_TRUE(e);
      ExpectNames(*e, link.string());
      EXPECT_EQ(station.Snapshot(), before) << "nothing changed: no write-back, no store";
      EXPECT_EQ(elsewhere.Read("root only"), "root's own bytes");
    } else {
      RunTo(station, kDay1, link.string());
      EXPECT_NE(elsewhere.Read("root only"), "root's own bytes");
    }
    EXPECT_TRUE(stdfs::is_symlink(link));
  }
}

TEST(NoWriteOutside, PathsAboveTheirRootOrWithoutOneReachNothingOutside) {
  Station station;
  const test::TempDir elsewhere("elsewhere");
  const std::string sidecar = "[Settings]\r\nReport=1\r\nProducer=Unknown\r\nOrigin=Outside\r\n";
  elsewhere.Write("x.ini", sidecar);
  // What each path would reach if it were taken as a Linux path or could climb out of S:.
  std::string up = "S:";
  for (const auto& part : station.root()) {
    if (part != "/") up += "\\..";
  }
  const std::string native = elsewhere.path().string();
  std::string backslashed = native;
  std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
  const std::vector<std::string> paths = {up + backslashed + "\\x.mp3", backslashed + "\\x.mp3",
                                          native + "/x.mp3", "\\\\host\\share" + backslashed + "\\x.mp3"};
  std::vector<Play> plays;
  for (const std::string& path : paths) plays.push_back({path, "p", "t"});
  // The plays on an unmapped UNC root stop the run where they are met (its report would be short):
  // on a day of their own, the others go through the whole day loop first.
  station.DayLog(kDay1, {plays.begin(), plays.end() - 1});
  station.DayLog(kDay2, {plays.back()});

  const ReportResult result = RunTo(station, kDay1, station.Output());
  EXPECT_EQ(result.entries, 0);
  EXPECT_EQ(RefusedPaths(result), std::vector<std::string>{});
  EXPECT_THROW(RunTo(station, kDay2, station.Output()), ReportRefused);
  EXPECT_EQ(elsewhere.Read("x.ini"), sidecar);
  const CheckResult check = RunCheck({station.base(), kDay1, kDay2}, station.fs());
  EXPECT_EQ(check.Section(CheckSection::kPlaysOffRoot).size(), 3u) << "all but the one on S:";
}

// As root, with an unprivileged user swapping a sidecar between a file and a link to a file only root
// may read, while the run writes producers back again and again: the root-only file never changes.
TEST(NoWriteOutside, AnUnprivilegedSwapperCannotRedirectARootWriteBack) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run a user beside it";
  Station station;
  const test::TempDir secretDir("secret");
  const std::string secret = secretDir.Write("shadow", "root only\n");
  ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
  const stdfs::path music = station.root() / "Music";
  stdfs::permissions(station.root(), stdfs::perms::all);
  stdfs::permissions(music, stdfs::perms::all);
  const std::string ini = station.Native(SidecarPath(station.Song("A"))).string();
  const std::string content = "[Settings]\r\nReport=1\r\nProducer=Unknown\r\nOrigin=Swapped\r\n";

  const pid_t swapper = ::fork();
  ASSERT_GE(swapper, 0);
  if (swapper == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    const std::string link = ini + ".link", file = ini + ".file";
    for (;;) {
      ::unlink(link.c_str());
      if (::symlink(secret.c_str(), link.c_str()) == 0) ::rename(link.c_str(), ini.c_str());
      const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      if (fd >= 0) {
        if (::write(fd, content.data(), content.size()) < 0) ::_exit(4);
        ::close(fd);
        ::rename(file.c_str(), ini.c_str());
      }
    }
  }
  int refused = 0, written = 0;
  for (int run = 0; run < 300; ++run) {
    SidecarCache sidecars(station.fs());
    try {
      sidecars.Write(SidecarPath(station.Song("A")), "Producer", "Written by root");
      ++written;
    } catch (const FileError&) {
      ++refused;
    }
  }
  ::kill(swapper, SIGKILL);
  ::waitpid(swapper, nullptr, 0);
  struct stat st {};
  ASSERT_EQ(::stat(secret.c_str(), &st), 0);
  EXPECT_EQ(secretDir.Read("shadow"), "root only\n");
  EXPECT_EQ(st.st_uid, 0u);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  std::cout << "[          ] " << written << " write-backs, " << refused << " refused\n";
}
#endif

// ---------------------------------------------------------------------------------------------
// Two report runs of one station: the second, while the first holds the station's lock, is
// refused before it changes anything. (Two processes: tests/cli_osa_test.cpp.)

TEST(TwoRuns, ARunWhileAnotherHoldsTheLockChangesNothing) {
  Station station;
  station.Sidecar(station.Song("A"), {"Report=1", "Producer=Unknown", "Origin=Arcona Records"});
  station.DayLog(kDay1, {{station.Song("A"), "pa", "ta"}});
  station.Write(station.Store(), "[Global]\r\nItems=1\r\n[Data]\r\nFileName_1=from the other run\r\n");
  station.Write(station.Output(), "the other run's report\r\n");
  std::optional<FileLock> other = station.fs().TryLockExclusive(ReportLockPath(station.base()));
  ASSERT_TRUE(other.has_value());
  const test::FolderSnapshot before = station.Snapshot();

  try {
    RunTo(station, kDay1, station.Output());
    ADD_FAILURE() << "no ReportRunInProgress";
  } catch (const ReportRunInProgress& e) {
    EXPECT_EQ(e.lockPath(), ReportLockPath(station.base()));
    EXPECT_NE(std::string(e.what()).find("Another report run of this station is in progress"),
              std::string::npos);
  }
  EXPECT_EQ(station.Snapshot(), before);

  other.reset();
  RunTo(station, kDay1, station.Output());
  EXPECT_EQ(station.Entries(), std::vector<std::string>{station.Song("A") + " x1"});
}

// The store a run clears is never read back: a file that another writer puts there after the
// clearing does not become part of this run's entries.
TEST(TwoRuns, TheClearedStoreIsNotReadBack) {
  Station station;
  station.Sidecar(station.Song("A"), {"Report=1"});
  station.DayLog(kDay1, {{station.Song("A"), "pa", "ta"}});
  class Intruder : public ReportProgress {
   public:
    explicit Intruder(const Station& station) : station_(station) {}
    void DaysTotal(int) override {
      station_.Write(station_.Store(),
                     "[Global]\r\nItems=1\r\n[Data]\r\nFileName_1=someone else's\r\nCounter_1=7\r\n");
    }

   private:
    const Station& station_;
  } intruder(station);
  RunTo(station, kDay1, station.Output(), &intruder);
  EXPECT_EQ(station.Entries(), std::vector<std::string>{station.Song("A") + " x1"});
}

// Day loads, CSV files and the check take no lock: they go on while a report run holds it.
TEST(TwoRuns, DayLoadsAndCsvFilesGoOnWhileARunHoldsTheLock) {
  Station station;
  station.Sidecar(station.Song("A"), {"Report=1"});
  station.DayLog(kDay1, {{station.Song("A"), "pa", "ta"}});
  const std::optional<FileLock> run = station.fs().TryLockExclusive(ReportLockPath(station.base()));
  ASSERT_TRUE(run.has_value());
  const DayLoad load = LoadDay(station.base(), kDay1, RegionalSettings{}, station.fs(), kNow);
  EXPECT_EQ(load.rows.size(), 1u);
  station.fs().Replace(station.base() + "2024.03.01.csv", load.csv);
  EXPECT_EQ(station.Read(station.base() + "2024.03.01.csv"), load.csv);
  EXPECT_EQ(RunCheck({station.base(), kDay1, kDay1}, station.fs()).plays, 1);
}

}  // namespace
}  // namespace tq8
