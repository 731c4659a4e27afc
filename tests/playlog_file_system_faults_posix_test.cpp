// The POSIX file-system layer on a disk that fails as a test tells it to, through its table of system
// calls: a save by someone else between a read and a rename, a full disk, a read-only file or file
// system, an I/O error, an error on a day-log worker. No mount and no root needed.
#ifndef _WIN32

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "playlog/day_log_reader.h"
#include "playlog/file_error.h"
#include "playlog/file_system.h"
#include "playlog/playout.h"
#include "playlog/sidecar_cache.h"
#include "tests/system_call_fakes.h"
#include "tests/test_support.h"

namespace tq8 {
namespace {

using test::FakeCall;
using test::IsTemporaryName;
using test::kRealSystemCalls;
using test::LastName;
using test::PathOfDescriptor;
using test::SystemCalls;
using test::TempDir;

// The temporary files left in a folder.
std::vector<std::string> Temporaries(const TempDir& dir, std::string_view folder) {
  std::vector<std::string> left;
  for (const std::string& name : dir.Names(folder)) {
    if (IsTemporaryName(name)) left.push_back(name);
  }
  return left;
}

// Someone else saves the sidecar while the write-back is under way: at the creation of its
// temporary file, after its read and before its rename, on each of its first `saves` attempts. Each
// save is another length, so its stamp differs whatever the clock's tick. The write-back reads the
// file again and writes on the new content; a file that keeps changing is left as the last save
// made it, and the write-back fails naming it.
TEST(SidecarWrite, NeverUndoesASaveMadeBetweenItsReadAndItsRename) {
  struct Case {
    int saves;
    bool written;
  };
  for (const Case c : {Case{1, true}, Case{4, true}, Case{5, false}}) {
    SCOPED_TRACE(c.saves);
    TempDir dir;
    FileSystem fs;
    const std::string path = dir.Playout(fs, "Music/song.ini");
    dir.Write("Music/song.ini", test::SidecarText({"Report=1", "Producer=Unknown", "Origin=Studio"}));
    int saved = 0;
    auto theirs = [](int n) {
      return test::SidecarText(
          {"Report=1", "Producer=Unknown", "Origin=Studio", "Artist=" + std::string(n, 'x')});
    };
    const FakeCall<&SystemCalls::openat> racer([&](int dirFd, const char* name, int flags, mode_t mode) {
      if ((flags & O_CREAT) && IsTemporaryName(LastName(name)) && saved < c.saves) {
        ++saved;
        test::WriteFile(dir.path() / "Music/song.ini", theirs(saved));
      }
      return kRealSystemCalls.openat(dirFd, name, flags, mode);
    });
    SidecarCache sidecars(fs);
    if (c.written) {
      sidecars.Write(path, "Producer", "Ours");
      const std::string both = test::SidecarText(
          {"Report=1", "Producer=Ours", "Origin=Studio", "Artist=" + std::string(c.saves, 'x')});
      EXPECT_EQ(dir.Read("Music/song.ini"), both);
    } else {
      try {
        sidecars.Write(path, "Producer", "Ours");
        ADD_FAILURE() << "a file that kept changing was written";
      } catch (const FileError& e) {
        EXPECT_EQ(e.path(), path);
        EXPECT_EQ(e.reason().problem, FileProblem::kKeptChanging);
      }
      EXPECT_EQ(dir.Read("Music/song.ini"), theirs(c.saves));
    }
    EXPECT_EQ(saved, c.saves);
    EXPECT_EQ(Temporaries(dir, "Music"), std::vector<std::string>{});
  }
}

// The calls a fault may hit, and the name each concerns (for a write or flush, the file the
// descriptor is open on).
enum class Call { kCreate, kOpenToWrite, kWrite, kFsync, kRename, kAccess };

// Fails every call of one kind on a name the rule picks with err, for as long as it lives; the
// write of a full disk takes room bytes first.
class Faults {
 public:
  Faults(Call call, int err, std::function<bool(std::string_view name)> picks, size_t room = 0)
      : call_(call), err_(err), picks_(std::move(picks)), room_(room) {}

 private:
  bool Hits(Call call, std::string_view path) const { return call == call_ && picks_(LastName(path)); }
  int Fail() const {
    errno = err_;
    return -1;
  }
  bool Opened(int flags, std::string_view path) const {
    return Hits((flags & O_CREAT) ? Call::kCreate : Call::kOpenToWrite, path) &&
           (flags & O_ACCMODE) != O_RDONLY;
  }

  Call call_;
  int err_;
  std::function<bool(std::string_view)> picks_;
  size_t room_;
  FakeCall<&SystemCalls::open> open_{[this](const char* path, int flags, mode_t mode) {
    return Opened(flags, path) ? Fail() : kRealSystemCalls.open(path, flags, mode);
  }};
  FakeCall<&SystemCalls::openat> openat_{[this](int dirFd, const char* path, int flags, mode_t mode) {
    return Opened(flags, path) ? Fail() : kRealSystemCalls.openat(dirFd, path, flags, mode);
  }};
  FakeCall<&SystemCalls::write> write_{[this](int fd, const void* buffer, size_t size) -> ssize_t {
    if (!Hits(Call::kWrite, PathOfDescriptor(fd))) return kRealSystemCalls.write(fd, buffer, size);
    if (room_ == 0) return Fail();
    const ssize_t n = kRealSystemCalls.write(fd, buffer, std::min(size, room_));
    if (n > 0) room_ -= static_cast<size_t>(n);
    return n;
  }};
  FakeCall<&SystemCalls::fsync> fsync_{[this](int fd) {
    return Hits(Call::kFsync, PathOfDescriptor(fd)) ? Fail() : kRealSystemCalls.fsync(fd);
  }};
  FakeCall<&SystemCalls::renameat> renameat_{
      [this](int fromDir, const char* from, int toDir, const char* to) {
        return Hits(Call::kRename, from) ? Fail() : kRealSystemCalls.renameat(fromDir, from, toDir, to);
      }};
  FakeCall<&SystemCalls::access> access_{[this](const char* path, int mode) {
    return mode == W_OK && Hits(Call::kAccess, path) ? Fail() : kRealSystemCalls.access(path, mode);
  }};
  FakeCall<&SystemCalls::faccessat> faccessat_{[this](int dirFd, const char* path, int mode, int flags) {
    return mode == W_OK && Hits(Call::kAccess, path) ? Fail()
                                                     : kRealSystemCalls.faccessat(dirFd, path, mode, flags);
  }};
};

// A replace that the disk refuses part way leaves the file as it was and no temporary file, and its
// error names the file as given: a sidecar's write-back (a playout path, confined under its root's
// folder) and the station's own file (a native path) alike. The check before a run is told of a
// file a read-only file system or its rights keep from being written.
TEST(FileSystemFaults, AWriteTheDiskRefusesLeavesTheFileWhole) {
  const auto temporary = [](std::string_view name) { return IsTemporaryName(name); };
  const auto target = [](std::string_view name) { return name == "song.ini"; };
  struct Case {
    const char* what;
    Call call;
    int err;
    std::function<bool(std::string_view)> picks;
    FileProblem problem;  // kSystem: the system's own words for err
    bool check = false;   // CheckReplaceable instead of Replace
  };
  const Case cases[] = {
      {"the disk full at a write", Call::kWrite, ENOSPC, temporary, FileProblem::kDiskFull},
      {"the quota reached at a write", Call::kWrite, EDQUOT, temporary, FileProblem::kDiskFull},
      {"the disk full at the flush", Call::kFsync, ENOSPC, temporary, FileProblem::kDiskFull},
      {"an I/O error at the flush", Call::kFsync, EIO, temporary, FileProblem::kSystem},
      {"a read-only file system at the creation", Call::kCreate, EROFS, temporary,
       FileProblem::kAccessDenied},
      {"a read-only file system at the rename", Call::kRename, EROFS, temporary, FileProblem::kAccessDenied},
      {"a file its access list keeps from this user", Call::kAccess, EACCES, target,
       FileProblem::kAccessDenied},
      {"a read-only file system, checked", Call::kOpenToWrite, EROFS, target, FileProblem::kReadOnly, true},
      {"a file refused to this user, checked", Call::kOpenToWrite, EACCES, target, FileProblem::kReadOnly,
       true},
  };
  const std::string before = test::SidecarText({"Report=1", "Producer=Unknown"});
  for (const Case& c : cases) {
    for (const bool playout : {true, false}) {
      if (c.check && playout) continue;  // the check is of the station's own files
      SCOPED_TRACE(std::string(c.what) + (playout ? ", a playout path" : ", a native path"));
      TempDir dir;
      FileSystem fs;
      const std::string path = playout ? dir.Playout(fs, "Music/song.ini") : dir.File("Music/song.ini");
      dir.Write("Music/song.ini", before);
      const Faults faults(c.call, c.err, c.picks, c.call == Call::kWrite ? 7 : 0);
      try {
        if (c.check) {
          fs.CheckReplaceable(path);
        } else {
          fs.Replace(path, test::SidecarText({"Report=1", "Producer=A much longer producer than before"}));
        }
        ADD_FAILURE() << "no error";
      } catch (const FileError& e) {
        EXPECT_EQ(e.path(), path);
        EXPECT_EQ(e.reason().problem, c.problem);
        if (c.problem == FileProblem::kSystem) {
          EXPECT_EQ(e.reason().systemCode, static_cast<unsigned long>(c.err));
        }
      }
      EXPECT_EQ(dir.Read("Music/song.ini"), before);
      EXPECT_EQ(Temporaries(dir, "Music"), std::vector<std::string>{});
    }
  }
}

// A read or write that a signal interrupts (EINTR: a handler ran while a slow share answered) is
// made again, every other call here: the file is read whole, beyond its first piece, and written whole.
TEST(FileSystemFaults, AnInterruptedReadOrWriteIsMadeAgain) {
  TempDir dir;
  FileSystem fs;
  const std::string path = dir.Playout(fs, "Music/song.ini");
  const std::string before = test::SidecarText({"Report=1", "Artist=" + std::string(40000, 'a')});
  const std::string after = test::SidecarText({"Report=1", "Artist=" + std::string(50000, 'b')});
  dir.Write("Music/song.ini", before);
  bool interrupt = false;
  const auto interrupted = [&](bool ours) {
    if (!ours) return false;
    interrupt = !interrupt;
    if (interrupt) errno = EINTR;
    return interrupt;
  };
  {
    const FakeCall<&SystemCalls::read> reads([&](int fd, void* buffer, size_t size) -> ssize_t {
      return interrupted(LastName(PathOfDescriptor(fd)) == "song.ini")
                 ? -1
                 : kRealSystemCalls.read(fd, buffer, size);
    });
    const FileSystem::ReadResult read = fs.Read(path);
    EXPECT_EQ(read.status, FileSystem::ReadStatus::kOk);
    EXPECT_EQ(read.bytes, before);
  }
  const FakeCall<&SystemCalls::write> writes([&](int fd, const void* buffer, size_t size) -> ssize_t {
    // A piece at a time, so that a write is interrupted after another has gone through.
    if (!IsTemporaryName(LastName(PathOfDescriptor(fd)))) return kRealSystemCalls.write(fd, buffer, size);
    return interrupted(true) ? -1 : kRealSystemCalls.write(fd, buffer, std::min<size_t>(size, 4096));
  });
  fs.Replace(path, after);
  EXPECT_EQ(dir.Read("Music/song.ini"), after);
  EXPECT_EQ(Temporaries(dir, "Music"), std::vector<std::string>{});
}

// An I/O error (a failing disk, a dropped network share) makes a file unreadable, never missing:
// a run must not take a day log or sidecar it could not read for one that is not there. The
// system's words for the error come with it.
TEST(FileSystemFaults, AnIoErrorMakesAFileUnreadableNotMissing) {
  TempDir dir;
  FileSystem fs;
  const std::string path = dir.Playout(fs, "Music/song.ini");
  const std::string native = dir.Write("Music/song.ini", test::SidecarText({"Report=1"}));
  const auto picked = [&](std::string_view name) { return LastName(name) == "song.ini"; };
  const auto eio = [] {
    errno = EIO;
    return -1;
  };
  const auto expectUnreadable = [&](const FileSystem::ReadResult& result) {
    EXPECT_EQ(result.status, FileSystem::ReadStatus::kUnreadable);
    EXPECT_EQ(result.reason.problem, FileProblem::kSystem);
    EXPECT_EQ(result.reason.systemCode, static_cast<unsigned long>(EIO));
  };
  {
    SCOPED_TRACE("at the read");
    const FakeCall<&SystemCalls::read> fault([&](int fd, void* buffer, size_t size) -> ssize_t {
      return picked(PathOfDescriptor(fd)) ? eio() : kRealSystemCalls.read(fd, buffer, size);
    });
    expectUnreadable(fs.Read(path));
    expectUnreadable(fs.Read(native));
  }
  {
    SCOPED_TRACE("at the open");
    const FakeCall<&SystemCalls::open> fault([&](const char* name, int flags, mode_t mode) {
      return picked(name) ? eio() : kRealSystemCalls.open(name, flags, mode);
    });
    expectUnreadable(fs.Read(path));
  }
  {
    SCOPED_TRACE("at the look at the open file");
    const FakeCall<&SystemCalls::fstat> fault([&](int fd, struct stat* st) {
      return picked(PathOfDescriptor(fd)) ? eio() : kRealSystemCalls.fstat(fd, st);
    });
    expectUnreadable(fs.Read(path));
  }
  {
    SCOPED_TRACE("at the look at the size of a file longer than its first piece");
    dir.Write("Music/song.ini", test::SidecarText({"Report=1", "Artist=" + std::string(40000, 'a')}));
    int looks = 0;
    const FakeCall<&SystemCalls::fstat> fault([&](int fd, struct stat* st) {
      return picked(PathOfDescriptor(fd)) && ++looks > 1 ? eio() : kRealSystemCalls.fstat(fd, st);
    });
    expectUnreadable(fs.Read(path));
    EXPECT_EQ(looks, 2);
  }
  {
    SCOPED_TRACE("at the look by name");
    const FakeCall<&SystemCalls::stat> fault([&](const char* name, struct stat* st) {
      return picked(name) ? eio() : kRealSystemCalls.stat(name, st);
    });
    const std::optional<FileSystem::Located> located = fs.Locate(path);
    ASSERT_TRUE(located.has_value());
    ASSERT_TRUE(located->unreadable.has_value());
    EXPECT_EQ(located->unreadable->systemCode, static_cast<unsigned long>(EIO));
    const FileSystem::Look look = fs.LookAt(path);
    ASSERT_TRUE(look.unreadable.has_value());
    EXPECT_EQ(look.unreadable->systemCode, static_cast<unsigned long>(EIO));
  }
}

// A read that ends in an exception (memory running out for a large file) leaves no file open.
TEST(FileSystemFaults, AReadEndedByAnExceptionClosesItsFile) {
  const auto openHandles = [] {
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator());
  };
  TempDir dir;
  FileSystem fs;
  const std::string path = dir.Playout(fs, "Music/song.ini");
  for (const size_t length : {size_t{10}, size_t{40000}}) {  // within the first piece, and beyond it
    SCOPED_TRACE(length);
    dir.Write("Music/song.ini", test::SidecarText({"Report=1", "Artist=" + std::string(length, 'a')}));
    int reads = 0;
    const FakeCall<&SystemCalls::read> fault([&](int fd, void* buffer, size_t size) -> ssize_t {
      if (LastName(PathOfDescriptor(fd)) == "song.ini" && ++reads == (length > 10 ? 2 : 1)) throw std::bad_alloc();
      return kRealSystemCalls.read(fd, buffer, size);
    });
    const auto before = openHandles();
    EXPECT_THROW(fs.Read(path), std::bad_alloc);
    EXPECT_EQ(openHandles(), before);
  }
}

// The check before a run of a new file whose folder cannot be looked at (an I/O error, a share gone)
// names the system's reason; only a folder that is not there is "the folder does not exist".
TEST(FileSystemFaults, AFolderThatCannotBeLookedAtIsNoMissingFolder) {
  for (const int err : {EIO, ENOTCONN, ENOENT}) {
    SCOPED_TRACE(err);
    TempDir dir;
    FileSystem fs;
    dir.Write("Out/other.prn", "");
    const std::string folder = dir.File("Out");
    const std::string path = dir.File("Out/report.prn");
    const FakeCall<&SystemCalls::stat> fault([&](const char* name, struct stat* st) {
      if (std::string_view(name) != folder) return kRealSystemCalls.stat(name, st);
      errno = err;
      return -1;
    });
    try {
      fs.CheckReplaceable(path);
      ADD_FAILURE() << "no error";
    } catch (const FileError& e) {
      EXPECT_EQ(e.path(), path);
      EXPECT_EQ(e.reason().problem, err == ENOENT ? FileProblem::kFolderMissing : FileProblem::kSystem)
          << e.what();
      if (err != ENOENT) {
        EXPECT_EQ(e.reason().systemCode, static_cast<unsigned long>(err));
      }
    }
    EXPECT_EQ(dir.Names("Out"), std::vector<std::string>{"other.prn"});
  }
}

// The clean-up's own listing of a folder's temporary files that fails (the folder not opened, an
// I/O error half way) is not taken for a folder without leftovers: the write goes on, and the next
// write into the folder lists it again and removes the leftovers of ended writers.
TEST(FileSystemFaults, AFailedSweepIsMadeAgainAtTheNextWrite) {
  for (const bool halfWay : {false, true}) {
    for (const bool playout : {true, false}) {
      SCOPED_TRACE(std::string(halfWay ? "half way" : "at once") +
                   (playout ? ", a playout path" : ", a native path"));
      TempDir dir;
      FileSystem fs;
      const std::string one = playout ? dir.Playout(fs, "Music/one.ini") : dir.File("Music/one.ini");
      const std::string two = playout ? dir.Playout(fs, "Music/two.ini") : dir.File("Music/two.ini");
      for (const char* leftover : {"Music/~tq80000000a.tmp", "Music/~tq80000000b.tmp"})
        dir.Write(leftover, "");
      {
        // The sweep opens a folder by its path up to a name, which ends in "/".
        DIR* sweep = nullptr;
        int sweeps = 0, entries = 0;
        const FakeCall<&SystemCalls::opendir> opening([&](const char* path) -> DIR* {
          if (!std::string_view(path).ends_with('/')) return kRealSystemCalls.opendir(path);
          ++sweeps;
          if (halfWay) return sweep = kRealSystemCalls.opendir(path);
          errno = EIO;
          return nullptr;
        });
        const FakeCall<&SystemCalls::readdir> reading([&](DIR* listed) -> dirent* {
          if (listed != sweep || ++entries == 1) return kRealSystemCalls.readdir(listed);
          errno = EIO;
          return nullptr;
        });
        fs.Replace(one, "written");
        EXPECT_EQ(sweeps, 1);
        EXPECT_EQ(entries, halfWay ? 2 : 0) << "the sweep's listing failed half way";
      }
      EXPECT_EQ(dir.Read("Music/one.ini"), "written");
      fs.Replace(two, "written");
      EXPECT_EQ(dir.Read("Music/two.ini"), "written");
      EXPECT_EQ(dir.Names("Music"), (std::vector<std::string>{"one.ini", "two.ini"}))
          << "the leftovers removed";
    }
  }
}

// What goes wrong on a day-log worker reaches the day loop at that day, in date order, with every
// day before it whole and the days after it still handed out: an I/O error reading the day's log as
// that day's unreadable log, an exception (memory running out while the worker looks at the log)
// thrown from Next.
TEST(DayLogReader, AWorkersErrorReachesNextAtItsDay) {
  TempDir dir;
  const std::string base = dir.path().string() + "/";
  const Date from{2024, 3, 1}, to{2024, 3, 6}, broken{2024, 3, 3};
  FileSystem fs;
  for (Date d = from; d <= to; d = d.AddDays(1)) {
    test::WriteFile(*fs.NativePath(DayLogPath(base, d)), test::DayLogText({{"S:\\Music\\a.mp3", "p", "t"}}));
  }
  const std::string brokenName(LastName(*fs.NativePath(DayLogPath(base, broken))));
  for (const int workers : {0, 1, 4}) {
    SCOPED_TRACE(workers);
    {
      SCOPED_TRACE("an I/O error");
      const FakeCall<&SystemCalls::read> fault([&](int fd, void* buffer, size_t size) -> ssize_t {
        if (LastName(PathOfDescriptor(fd)) != brokenName) return kRealSystemCalls.read(fd, buffer, size);
        errno = EIO;
        return -1;
      });
      DayLogReader reader(fs, base, from, to, workers);
      for (Date d = from; d <= to; d = d.AddDays(1)) {
        const DayLogRead day = reader.Next();
        EXPECT_EQ(day.date, d);
        EXPECT_TRUE(day.exists);
        EXPECT_EQ(day.status,
                  d == broken ? FileSystem::ReadStatus::kUnreadable : FileSystem::ReadStatus::kOk);
        EXPECT_EQ(day.records.size(), d == broken ? 0u : 1u);
        if (d == broken) {
          EXPECT_EQ(day.reason.systemCode, static_cast<unsigned long>(EIO));
        }
      }
    }
    {
      SCOPED_TRACE("an exception");
      const FakeCall<&SystemCalls::stat> fault([&](const char* name, struct stat* st) -> int {
        if (LastName(name) == brokenName) throw std::bad_alloc();
        return kRealSystemCalls.stat(name, st);
      });
      DayLogReader reader(fs, base, from, to, workers);
      for (Date d = from; d <= to; d = d.AddDays(1)) {
        if (d == broken) {
          EXPECT_THROW(reader.Next(), std::bad_alloc);
          continue;
        }
        const DayLogRead day = reader.Next();
        EXPECT_EQ(day.date, d);
        EXPECT_EQ(day.records.size(), 1u);
      }
    }
  }
}

}  // namespace
}  // namespace tq8

#endif
