// The Windows file-system layer on a disk that fails as a test tells it to (a full disk, refused
// rights, a lost share, another program's save between two calls), through its table of system calls.
#ifdef _WIN32
#include <gtest/gtest.h>
#include <windows.h>

#include <cwctype>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "playlog/file_error.h"
#include "playlog/file_system.h"
#include "playlog/file_system_common.h"
#include "playlog/sidecar_cache.h"
#include "playlog/windows/system_calls.h"
#include "tests/test_support.h"

namespace tq8 {
namespace {

namespace stdfs = std::filesystem;

using file_system_detail::kSystemCalls;
using test::TempDir;

// The last name of a path, in upper case: what the hooks below tell files by.
std::wstring NameOf(std::wstring_view path) {
  const size_t slash = path.find_last_of(L"\\/");
  std::wstring name(path.substr(slash == std::wstring_view::npos ? 0 : slash + 1));
  for (wchar_t& c : name) c = static_cast<wchar_t>(std::towupper(c));
  return name;
}

std::wstring Widened(const char* ansi) {
  std::wstring wide(MultiByteToWideChar(CP_ACP, 0, ansi, -1, nullptr, 0), L'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi, -1, wide.data(), static_cast<int>(wide.size()));
  wide.pop_back();
  return wide;
}

// What the disk does: each hook that is set is asked before the system's call and answers with an
// error code to fail with, or 0 to let the system answer. Names are as the layer gives them.
struct Disk {
  std::function<DWORD(const std::wstring& name, DWORD access, DWORD disposition)> open;
  std::function<DWORD(const std::wstring& name)> look;  // GetFileAttributes*
  std::function<DWORD(int call)> read, write;           // call: 1 for the first in the test
  std::function<DWORD(int call)> flush, lock;
  std::function<DWORD(const std::wstring& pattern, bool first)> list;             // the wide listings
  std::function<DWORD(const std::wstring& from, const std::wstring& to)> rename;  // from: empty by handle
  std::vector<std::wstring> reached;  // every name opened or looked at, in order
  int reads = 0, writes = 0, flushes = 0, locks = 0;
  std::map<HANDLE, std::wstring> listings;  // open listings, by pattern
};
Disk* disk = nullptr;

template <typename Result>
Result Fail(DWORD code, Result failed) {
  SetLastError(code);
  return failed;
}

DWORD Opened(const std::wstring& name, DWORD access, DWORD disposition) {
  disk->reached.push_back(name);
  return disk->open ? disk->open(name, access, disposition) : 0;
}

HANDLE WINAPI FakeCreateFileA(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                              DWORD disposition, DWORD flags, HANDLE model) {
  if (const DWORD code = Opened(Widened(name), access, disposition)) return Fail(code, INVALID_HANDLE_VALUE);
  return kSystemCalls.createFileA(name, access, share, security, disposition, flags, model);
}

HANDLE WINAPI FakeCreateFileW(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                              DWORD disposition, DWORD flags, HANDLE model) {
  if (const DWORD code = Opened(name, access, disposition)) return Fail(code, INVALID_HANDLE_VALUE);
  return kSystemCalls.createFileW(name, access, share, security, disposition, flags, model);
}

DWORD Looked(const std::wstring& name) {
  disk->reached.push_back(name);
  return disk->look ? disk->look(name) : 0;
}

DWORD WINAPI FakeGetFileAttributesA(LPCSTR name) {
  if (const DWORD code = Looked(Widened(name))) return Fail(code, INVALID_FILE_ATTRIBUTES);
  return kSystemCalls.getFileAttributesA(name);
}

DWORD WINAPI FakeGetFileAttributesW(LPCWSTR name) {
  if (const DWORD code = Looked(name)) return Fail(code, INVALID_FILE_ATTRIBUTES);
  return kSystemCalls.getFileAttributesW(name);
}

BOOL WINAPI FakeGetFileAttributesExA(LPCSTR name, GET_FILEEX_INFO_LEVELS level, LPVOID data) {
  if (const DWORD code = Looked(Widened(name))) return Fail(code, FALSE);
  return kSystemCalls.getFileAttributesExA(name, level, data);
}

BOOL WINAPI FakeReadFile(HANDLE file, LPVOID buffer, DWORD size, LPDWORD got, LPOVERLAPPED at) {
  const int call = ++disk->reads;
  if (const DWORD code = disk->read ? disk->read(call) : 0) return Fail(code, FALSE);
  return kSystemCalls.readFile(file, buffer, size, got, at);
}

BOOL WINAPI FakeWriteFile(HANDLE file, LPCVOID bytes, DWORD size, LPDWORD written, LPOVERLAPPED at) {
  const int call = ++disk->writes;
  if (const DWORD code = disk->write ? disk->write(call) : 0) return Fail(code, FALSE);
  return kSystemCalls.writeFile(file, bytes, size, written, at);
}

BOOL WINAPI FakeLockFileEx(HANDLE file, DWORD flags, DWORD reserved, DWORD low, DWORD high, LPOVERLAPPED at) {
  const int call = ++disk->locks;
  if (const DWORD code = disk->lock ? disk->lock(call) : 0) return Fail(code, FALSE);
  return kSystemCalls.lockFileEx(file, flags, reserved, low, high, at);
}

BOOL WINAPI FakeFlushFileBuffers(HANDLE file) {
  const int call = ++disk->flushes;
  if (const DWORD code = disk->flush ? disk->flush(call) : 0) return Fail(code, FALSE);
  return kSystemCalls.flushFileBuffers(file);
}

HANDLE WINAPI FakeFindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW found) {
  if (const DWORD code = disk->list ? disk->list(pattern, true) : 0) return Fail(code, INVALID_HANDLE_VALUE);
  const HANDLE search = kSystemCalls.findFirstFileW(pattern, found);
  if (search != INVALID_HANDLE_VALUE) disk->listings[search] = pattern;
  return search;
}

BOOL WINAPI FakeFindNextFileW(HANDLE search, LPWIN32_FIND_DATAW found) {
  if (const DWORD code = disk->list ? disk->list(disk->listings[search], false) : 0) return Fail(code, FALSE);
  return kSystemCalls.findNextFileW(search, found);
}

BOOL WINAPI FakeMoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags) {
  if (const DWORD code = disk->rename ? disk->rename(from, to) : 0) return Fail(code, FALSE);
  return kSystemCalls.moveFileExW(from, to, flags);
}

BOOL WINAPI FakeSetFileInformationByHandle(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID info,
                                           DWORD size) {
  constexpr auto kRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
  if ((kind == FileRenameInfo || kind == kRenameInfoEx) && disk->rename) {
    const auto* rename = static_cast<const FILE_RENAME_INFO*>(info);
    const std::wstring to(rename->FileName, rename->FileNameLength / sizeof(wchar_t));
    if (const DWORD code = disk->rename(L"", to)) return Fail(code, FALSE);
  }
  return kSystemCalls.setFileInformationByHandle(file, kind, info, size);
}

// The disk of a test while it lives: the layer's calls go through the hooks of disk.
class FaultyDisk {
 public:
  explicit FaultyDisk(Disk& faults) : faked_(Calls()) { disk = &faults; }
  ~FaultyDisk() { disk = nullptr; }
  FaultyDisk(const FaultyDisk&) = delete;
  FaultyDisk& operator=(const FaultyDisk&) = delete;

 private:
  static file_system_detail::SystemCalls Calls() {
    file_system_detail::SystemCalls calls = kSystemCalls;
    calls.createFileA = &FakeCreateFileA;
    calls.createFileW = &FakeCreateFileW;
    calls.getFileAttributesA = &FakeGetFileAttributesA;
    calls.getFileAttributesW = &FakeGetFileAttributesW;
    calls.getFileAttributesExA = &FakeGetFileAttributesExA;
    calls.readFile = &FakeReadFile;
    calls.writeFile = &FakeWriteFile;
    calls.flushFileBuffers = &FakeFlushFileBuffers;
    calls.lockFileEx = &FakeLockFileEx;
    calls.findFirstFileW = &FakeFindFirstFileW;
    calls.findNextFileW = &FakeFindNextFileW;
    calls.moveFileExW = &FakeMoveFileExW;
    calls.setFileInformationByHandle = &FakeSetFileInformationByHandle;
    return calls;
  }
  file_system_detail::ScopedSystemCalls faked_;
};

// A device name, in any folder and with any extension, is no file: no look or read of one reaches
// the system (where opening AUX.ini would reach a serial port and wait for its input).
TEST(FileSystemFaults, ADeviceNameNeverReachesTheSystem) {
  TempDir dir;
  const FileSystem fs;
  const std::string song = dir.Write("song.ini", "[Settings]\r\n");
  const struct {
    const char* call;
    std::function<bool(const std::string&)> findsAFile;
  } calls[] = {
      {"Read", [&](const std::string& p) { return fs.Read(p).status != FileSystem::ReadStatus::kMissing; }},
      {"ReadNative",
       [&](const std::string& p) {
         FileSystem::FileStamp stamp;
         const bool read = fs.ReadNative(p, stamp).status != FileSystem::ReadStatus::kMissing;
         return read || stamp.kind != FileSystem::FileKind::kNone;
       }},
      {"ReadNative within a limit",
       [&](const std::string& p) {
         FileSystem::FileStamp stamp;
         return fs.ReadNative(p, stamp, FileSystem::kMaxSidecarSize, {}).status !=
                FileSystem::ReadStatus::kMissing;
       }},
      {"LookAt", [&](const std::string& p) { return fs.LookAt(p).kind != FileSystem::FileKind::kNone; }},
      {"Stamp", [&](const std::string& p) { return fs.Stamp(p).kind != FileSystem::FileKind::kNone; }},
      {"FileExists", [&](const std::string& p) { return fs.FileExists(p); }},
      {"Locate",
       [&](const std::string& p) { return fs.Locate(p)->stamp.kind != FileSystem::FileKind::kNone; }},
  };
  std::vector<std::string> devices = {"CON",    "NUL.txt",  "COM1",        "aux.ini",  "Lpt9.sng",
                                      "CONIN$", "prn .ini", "conout$.ini", "C:AUX.ini"};
  for (const std::string name : {"COM1.ini", "Nul.txt.ini", "aux"}) devices.push_back(dir.File(name));
  for (const auto& call : calls) {
    for (const std::string& device : devices) {
      Disk faults;
      faults.open = [](const std::wstring&, DWORD, DWORD) { return DWORD{ERROR_FILE_NOT_FOUND}; };
      faults.look = [](const std::wstring&) { return DWORD{ERROR_FILE_NOT_FOUND}; };
      const FaultyDisk faulty(faults);
      EXPECT_FALSE(call.findsAFile(device)) << call.call << "(" << device << ")";
      EXPECT_TRUE(faults.reached.empty()) << call.call << "(" << device << ") reached the system";
    }
    Disk faults;  // a file's name does reach it
    const FaultyDisk faulty(faults);
    EXPECT_TRUE(call.findsAFile(song)) << call.call;
    EXPECT_FALSE(faults.reached.empty()) << call.call;
  }
}

// A disk that fills up while the new bytes are written or flushed: the replace fails naming the file
// and the full disk, the old file stays byte for byte (a new one is not made), and no temporary
// file is left.
TEST(FileSystemFaults, AFullDiskLeavesTheFileWholeAndNoTemporaryFile) {
  const struct {
    const char* when;
    int failingWrite;  // 0: the writes go through
    DWORD writeCode;
    bool failingFlush;
  } cases[] = {
      {"at the first write", 1, ERROR_DISK_FULL, false},
      {"after the first piece", 2, ERROR_DISK_FULL, false},
      {"at the first write, by handle", 1, ERROR_HANDLE_DISK_FULL, false},
      {"at the flush", 0, 0, true},
  };
  const auto twoPieces = [](const std::function<void(std::string_view)>& write) {
    write("[Settings]\r\n");
    write("Producer=New\r\n");
  };
  for (const auto& c : cases) {
    for (const bool existed : {true, false}) {
      SCOPED_TRACE(std::string(c.when) + (existed ? ", over a file" : ", a new file"));
      TempDir dir;
      const FileSystem fs;
      const std::string path =
          existed ? dir.Write("song.ini", "[Settings]\r\nProducer=Old\r\n") : dir.File("song.ini");
      Disk faults;
      faults.write = [&](int call) { return call == c.failingWrite ? c.writeCode : DWORD{0}; };
      faults.flush = [&](int) { return c.failingFlush ? DWORD{ERROR_DISK_FULL} : DWORD{0}; };
      {
        const FaultyDisk faulty(faults);
        try {
          fs.ReplaceStreamed(path, twoPieces);
          ADD_FAILURE() << "no FileError";
        } catch (const FileError& e) {
          EXPECT_EQ(e.path(), path);
          EXPECT_EQ(e.reason().problem, FileProblem::kDiskFull) << e.what();
        }
      }
      EXPECT_EQ(dir.Read("song.ini"),
                existed ? std::optional<std::string>("[Settings]\r\nProducer=Old\r\n") : std::nullopt);
      EXPECT_EQ(dir.Names(), existed ? std::vector<std::string>{"song.ini"} : std::vector<std::string>{});
    }
  }
}

// Rights that refuse a write, each where the system tells it: the folder refuses new files (the file
// is then written in place), the file refuses writing, the rename over the file is refused (the old
// file is then set aside first). Refused, the replace names the file, the old one stays and no
// temporary file is left.
TEST(FileSystemFaults, RefusedRightsLeaveTheFileAsItWas) {
  const auto denied = [](bool refuse) { return refuse ? DWORD{ERROR_ACCESS_DENIED} : DWORD{0}; };
  const struct {
    const char* what;
    bool newFilesRefused;
    bool writingRefused;  // opening the file itself for writing
    bool renameRefused;   // a rename over the file
    bool settingAsideRefused;
    bool written;
  } cases[] = {
      {"a folder that refuses new files", true, false, false, false, true},
      {"and a file that refuses writing", true, true, false, false, false},
      {"a rename over the file refused", false, false, true, false, true},
      {"a rename over it and of it refused", false, false, true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const FileSystem fs;
    const std::string path = dir.Write("song.ini", "[Settings]\r\nProducer=Old\r\n");
    Disk faults;
    faults.open = [&](const std::wstring& name, DWORD access, DWORD disposition) {
      if (disposition == CREATE_NEW) return denied(c.newFilesRefused);
      return denied(c.writingRefused && NameOf(name) == L"SONG.INI" && (access & GENERIC_WRITE));
    };
    faults.rename = [&](const std::wstring& from, const std::wstring& to) {
      const bool over = kSystemCalls.getFileAttributesW(to.c_str()) != INVALID_FILE_ATTRIBUTES;
      if (NameOf(to) == L"SONG.INI" && over) return denied(c.renameRefused);
      return denied(c.settingAsideRefused && NameOf(from) == L"SONG.INI");
    };
    {
      const FaultyDisk faulty(faults);
      try {
        fs.Replace(path, "[Settings]\r\nProducer=New\r\n");
        EXPECT_TRUE(c.written);
      } catch (const FileError& e) {
        EXPECT_FALSE(c.written) << e.what();
        EXPECT_EQ(e.path(), path);
        EXPECT_EQ(e.reason().problem, FileProblem::kAccessDenied) << e.what();
      }
    }
    EXPECT_EQ(dir.Read("song.ini"),
              c.written ? "[Settings]\r\nProducer=New\r\n" : "[Settings]\r\nProducer=Old\r\n")
        << "written or not";
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"song.ini"});
  }
}

// A share that is lost, a refused right or another program's hold, at the look, the open or a read:
// the file is there and cannot be read, never "no file"; only a name that is not there is none.
// The sidecar cache then reads it as defaults and tells why.
TEST(FileSystemFaults, ALostShareIsUnreadableNotNoFile) {
  enum class At { kLook, kOpen, kFirstRead, kLaterRead };
  const struct {
    At at;
    DWORD code;
    bool noFile;
    FileProblem problem;  // unreadable: why
  } cases[] = {
      {At::kOpen, ERROR_BAD_NETPATH, false, FileProblem::kSystem},
      {At::kOpen, ERROR_NETNAME_DELETED, false, FileProblem::kSystem},
      {At::kOpen, ERROR_UNEXP_NET_ERR, false, FileProblem::kSystem},
      {At::kOpen, ERROR_ACCESS_DENIED, false, FileProblem::kAccessDenied},
      {At::kOpen, ERROR_SHARING_VIOLATION, false, FileProblem::kInUse},
      {At::kOpen, ERROR_PATH_NOT_FOUND, true, FileProblem::kUnreadable},
      {At::kFirstRead, ERROR_NETNAME_DELETED, false, FileProblem::kSystem},
      {At::kLaterRead, ERROR_UNEXP_NET_ERR, false, FileProblem::kSystem},
      {At::kLook, ERROR_BAD_NETPATH, false, FileProblem::kSystem},
      {At::kLook, ERROR_NETNAME_DELETED, false, FileProblem::kSystem},
      {At::kLook, ERROR_FILE_NOT_FOUND, true, FileProblem::kUnreadable},
  };
  TempDir dir;
  // Larger than the first read takes, so that a later read is needed.
  const std::string path =
      dir.Write("song.ini", "[Settings]\r\nArtist=Someone\r\n" + std::string(40000, ';'));
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "at " << static_cast<int>(c.at) << ", error " << c.code);
    Disk faults;
    const auto fails = [&](At at) { return c.at == at ? c.code : DWORD{0}; };
    faults.look = [&](const std::wstring&) { return fails(At::kLook); };
    faults.open = [&](const std::wstring&, DWORD, DWORD) { return fails(At::kOpen); };
    faults.read = [&](int call) { return fails(call == 1 ? At::kFirstRead : At::kLaterRead); };
    const FaultyDisk faulty(faults);
    const FileSystem fs;
    if (c.at == At::kLook) {
      const FileSystem::Look look = fs.LookAt(path);
      EXPECT_EQ(look.kind, FileSystem::FileKind::kNone);
      EXPECT_EQ(look.unreadable.has_value(), !c.noFile);
      if (look.unreadable) {
        EXPECT_EQ(look.unreadable->problem, c.problem);
      }
      EXPECT_EQ(fs.Locate(path)->unreadable.has_value(), !c.noFile);
      continue;
    }
    const FileSystem::ReadResult read = fs.Read(path);
    EXPECT_EQ(read.status, c.noFile ? FileSystem::ReadStatus::kMissing : FileSystem::ReadStatus::kUnreadable);
    if (!c.noFile) {
      EXPECT_EQ(read.reason.problem, c.problem);
      if (c.problem == FileProblem::kSystem) {
        EXPECT_EQ(read.reason.systemCode, c.code);
      }
    }
    faults.reads = 0;  // the cache's own read, from its first
    SidecarCache cache(fs);
    const SidecarValues* sidecar = cache.Open(path);
    EXPECT_EQ(sidecar == nullptr, c.noFile);
    EXPECT_EQ(cache.Unreadable() != nullptr, !c.noFile);
  }
}

// Someone else saves a sidecar while its write-back is under way (here: while the new bytes are
// flushed, after the write-back read the file): the write-back reads it again and writes on their
// content, so their save stays; a file saved anew at every attempt is given up, named, and keeps the
// last save. No temporary file is left.
TEST(FileSystemFaults, AWriteBackNeverUndoesASaveMadeSinceItsRead) {
  const struct {
    int saves;  // at that many write-back attempts, before the write-back gives up after five
    const char* left;
  } cases[] = {
      {0, "[Settings]\r\nProducer=Ours\r\n"},
      {1, "[Settings]\r\nProducer=Ours\r\nTitle=Theirs!\r\n"},
      {4, "[Settings]\r\nProducer=Ours\r\nTitle=Theirs!!!!\r\n"},
      {5, "[Settings]\r\nProducer=Unknown\r\nTitle=Theirs!!!!!\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.saves << " saves meanwhile");
    TempDir dir;
    const std::string path = dir.Write("song.ini", "[Settings]\r\nProducer=Unknown\r\n");
    Disk faults;
    faults.flush = [&](int call) {
      // Each save is one byte longer than the last: a new stamp whatever the clock's grain.
      if (call <= c.saves) {
        test::WriteFile(path,
                        "[Settings]\r\nProducer=Unknown\r\nTitle=Theirs" + std::string(call, '!') + "\r\n");
      }
      return DWORD{0};
    };
    const FaultyDisk faulty(faults);
    SidecarCache cache{FileSystem()};
    try {
      cache.Write(path, "Producer", "Ours");
      EXPECT_LT(c.saves, 5);
    } catch (const FileError& e) {
      EXPECT_EQ(c.saves, 5) << e.what();
      EXPECT_EQ(e.reason().problem, FileProblem::kKeptChanging);
    }
    EXPECT_EQ(dir.Read("song.ini"), c.left);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"song.ini"});
  }
}

// The clean-up of leftovers looks for a whole leftover's target in its folder's listing: a listing
// that fails (at once, or half way) proves neither that the target is there nor that it is missing,
// so the leftover is neither removed nor kept as a missing file's only copy; the next write into the
// folder decides once the listing is whole again. The writes themselves go on.
TEST(FileSystemFaults, AFailedListingNeverDecidesALeftover) {
  const struct {
    const char* how;
    bool first;  // the listing fails at its start, else at its next entry
    DWORD code;
  } failures[] = {
      {"at once", true, ERROR_NETNAME_DELETED},
      {"half way", false, ERROR_UNEXP_NET_ERR},
      {"refused", true, ERROR_ACCESS_DENIED},
  };
  const std::string leftover = stdfs::path(file_system_detail::TempNameFor(L"SONG.ini", 0)).string();
  for (const auto& f : failures) {
    for (const bool targetThere : {true, false}) {
      SCOPED_TRACE(std::string(f.how) + (targetThere ? ", its target there" : ", its target missing"));
      TempDir dir;
      if (targetThere) dir.Write("song.ini", "[Settings]\r\nProducer=Old\r\n");
      dir.Write(leftover, "[Settings]\r\nProducer=New\r\n");  // whole: without the writer's mark
      const FileSystem fs;
      {
        Disk faults;
        faults.list = [&](const std::wstring& pattern, bool first) {
          return NameOf(pattern) == L"*" && first == f.first ? f.code : DWORD{0};
        };
        const FaultyDisk faulty(faults);
        fs.Replace(dir.File("other.ini"), "written");
      }
      EXPECT_EQ(dir.Read("other.ini"), "written");
      EXPECT_EQ(dir.Read(leftover), "[Settings]\r\nProducer=New\r\n");
      EXPECT_EQ(fs.KeptLeftovers(), std::vector<std::string>{});

      fs.Replace(dir.File("third.ini"), "written");
      EXPECT_EQ(dir.Read(leftover).has_value(), !targetThere);
      const std::vector<std::string> kept = {dir.File(leftover)};
      EXPECT_EQ(fs.KeptLeftovers(), targetThere ? std::vector<std::string>{} : kept);
    }
  }
}

// The station's lock: one that someone else holds is no error (the run says another is in progress),
// any other failure to take it is one, naming the lock file; the file stays either way.
TEST(FileSystemFaults, ALockHeldElsewhereIsNoErrorAnyOtherFailureIs) {
  const struct {
    DWORD code;
    bool heldElsewhere;
    FileProblem problem;  // the error's, when not held elsewhere
  } cases[] = {
      {ERROR_LOCK_VIOLATION, true, FileProblem::kSystem},
      {ERROR_SHARING_VIOLATION, true, FileProblem::kSystem},
      {ERROR_IO_PENDING, true, FileProblem::kSystem},
      {ERROR_NETNAME_DELETED, false, FileProblem::kSystem},
      {ERROR_ACCESS_DENIED, false, FileProblem::kAccessDenied},
      {ERROR_DISK_FULL, false, FileProblem::kDiskFull},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "error " << c.code);
    TempDir dir;
    const FileSystem fs;
    const std::string path = dir.File("report.lck");
    Disk faults;
    faults.lock = [&](int) { return c.code; };
    const FaultyDisk faulty(faults);
    try {
      EXPECT_FALSE(fs.TryLockExclusive(path).has_value());
      EXPECT_TRUE(c.heldElsewhere);
    } catch (const FileError& e) {
      EXPECT_FALSE(c.heldElsewhere) << e.what();
      EXPECT_EQ(e.path(), path);
      EXPECT_EQ(e.reason().problem, c.problem) << e.what();
    }
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"report.lck"});
  }
}

// A writer locks its temporary file before writing it, so that a writer on another PC sharing the
// folder sees it in use: a name whose lock is held elsewhere at that instant is given up, removed,
// and the next name of the target taken.
TEST(FileSystemFaults, ATemporaryNameLockedElsewhereIsGivenUp) {
  for (const int lockedNames : {1, 3}) {
    SCOPED_TRACE(::testing::Message() << lockedNames << " names locked");
    TempDir dir;
    const FileSystem fs;
    const std::string path = dir.Write("song.ini", "[Settings]\r\nProducer=Old\r\n");
    Disk faults;
    faults.lock = [&](int call) { return call <= lockedNames ? DWORD{ERROR_LOCK_VIOLATION} : DWORD{0}; };
    std::vector<std::wstring> created;
    faults.open = [&](const std::wstring& name, DWORD, DWORD disposition) {
      if (disposition == CREATE_NEW) created.push_back(NameOf(name));
      return DWORD{0};
    };
    {
      const FaultyDisk faulty(faults);
      fs.Replace(path, "[Settings]\r\nProducer=New\r\n");
    }
    EXPECT_EQ(dir.Read("song.ini"), "[Settings]\r\nProducer=New\r\n");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"song.ini"});
    ASSERT_EQ(created.size(), static_cast<size_t>(lockedNames + 1));
    for (int attempt = 0; attempt <= lockedNames; ++attempt) {
      EXPECT_EQ(created[attempt], NameOf(file_system_detail::TempNameFor(L"song.ini", attempt)));
    }
  }
}

// The check before a run, of an existing file that cannot be opened for writing: refused by its
// rights or a write-protected disk it is read-only, as with its attribute, in its own sentence; held
// by another program or on a lost share, it says so. Nothing changes.
TEST(FileSystemFaults, AFileWhoseRightsRefuseWritingIsCheckedAsReadOnly) {
  const struct {
    DWORD code;
    FileProblem problem;
  } cases[] = {
      {ERROR_ACCESS_DENIED, FileProblem::kReadOnly},
      {ERROR_WRITE_PROTECT, FileProblem::kReadOnly},
      {ERROR_SHARING_VIOLATION, FileProblem::kInUse},
      {ERROR_NETNAME_DELETED, FileProblem::kSystem},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "error " << c.code);
    TempDir dir;
    const FileSystem fs;
    const std::string path = dir.Write("report.prn", "old report");
    Disk faults;
    faults.open = [&](const std::wstring& name, DWORD access, DWORD) {
      return NameOf(name) == L"REPORT.PRN" && (access & GENERIC_WRITE) ? c.code : DWORD{0};
    };
    const FaultyDisk faulty(faults);
    try {
      fs.CheckReplaceable(path);
      ADD_FAILURE() << "no FileError";
    } catch (const FileError& e) {
      EXPECT_EQ(e.path(), path);
      EXPECT_EQ(e.reason().problem, c.problem) << e.what();
      if (c.problem == FileProblem::kReadOnly) {
        EXPECT_EQ(std::string(e.what()), "File \"" + path + "\" is read-only");
        EXPECT_EQ(e.Worded(Language::kCzech, path), "Soubor „" + path + "“ je jen pro čtení.");
      }
    }
    EXPECT_EQ(dir.Read("report.prn"), "old report");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"report.prn"});
  }
}

// A share that is gone, met at the look of the file or its folder or at the creation of the
// temporary file: the check, the probe and the replace name the file with the system's own reason,
// never "the folder does not exist", which only a missing folder gives. Nothing is left behind.
TEST(FileSystemFaults, ALostShareIsNamedInTheSystemsWordsNotAsAMissingFolder) {
  enum class At { kFileLook, kFolderLook, kCreation };
  const struct {
    const char* what;
    bool existing;  // the file is there before
    At at;
    std::function<void(const FileSystem&, const std::string&)> call;
  } calls[] = {
      {"the check of a new file, its folder's look", false, At::kFolderLook,
       [](const FileSystem& fs, const std::string& p) { fs.CheckReplaceable(p); }},
      {"the check of a file, its look", true, At::kFileLook,
       [](const FileSystem& fs, const std::string& p) { fs.CheckReplaceable(p); }},
      {"the check of a new file, its probe", false, At::kCreation,
       [](const FileSystem& fs, const std::string& p) { fs.CheckReplaceable(p); }},
      {"the probe", false, At::kCreation,
       [](const FileSystem& fs, const std::string& p) { fs.ProbeNewFile(p); }},
      {"the replace of a new file", false, At::kCreation,
       [](const FileSystem& fs, const std::string& p) { fs.Replace(p, "new"); }},
      {"the replace of a file", true, At::kCreation,
       [](const FileSystem& fs, const std::string& p) { fs.Replace(p, "new"); }},
  };
  for (const auto& call : calls) {
    for (const DWORD code : {ERROR_BAD_NETPATH, ERROR_BAD_NET_NAME, ERROR_NETNAME_DELETED,
                             ERROR_UNEXP_NET_ERR, ERROR_PATH_NOT_FOUND}) {
      SCOPED_TRACE(::testing::Message() << call.what << ", error " << code);
      const bool lost = code != ERROR_PATH_NOT_FOUND;
      if (!lost && call.at == At::kFileLook) continue;  // a file not there is no error to check
      TempDir dir;
      const FileSystem fs;
      const std::string path = call.existing ? dir.Write("song.ini", "old") : dir.File("song.ini");
      Disk faults;
      faults.look = [&](const std::wstring& name) {
        const bool folder = !name.empty() && (name.back() == L'\\' || name.back() == L'/');
        return (call.at == At::kFolderLook && folder) ||
                       (call.at == At::kFileLook && NameOf(name) == L"SONG.INI")
                   ? code
                   : DWORD{0};
      };
      faults.open = [&](const std::wstring&, DWORD, DWORD disposition) {
        return call.at == At::kCreation && disposition == CREATE_NEW ? code : DWORD{0};
      };
      {
        const FaultyDisk faulty(faults);
        try {
          call.call(fs, path);
          ADD_FAILURE() << "no FileError";
        } catch (const FileError& e) {
          EXPECT_EQ(e.path(), path);
          EXPECT_EQ(e.reason().problem, lost ? FileProblem::kSystem : FileProblem::kFolderMissing)
              << e.what();
          if (lost) {
            EXPECT_EQ(e.reason().systemCode, code);
          }
        }
      }
      EXPECT_EQ(dir.Read("song.ini"), call.existing ? std::optional<std::string>("old") : std::nullopt);
      EXPECT_EQ(dir.Names(),
                call.existing ? std::vector<std::string>{"song.ini"} : std::vector<std::string>{});
    }
  }
}

// The clean-up's own listing of a folder's temporary files that fails (at once, half way, refused)
// is not taken for a folder without leftovers: the write goes on, and the next write into the folder
// lists it again and removes the leftovers of ended writers.
TEST(FileSystemFaults, AFailedSweepIsMadeAgainAtTheNextWrite) {
  const struct {
    const char* how;
    bool first;  // the listing fails at its start, else at its next entry
    DWORD code;
  } failures[] = {
      {"at once", true, ERROR_NETNAME_DELETED},
      {"half way", false, ERROR_UNEXP_NET_ERR},
      {"refused", true, ERROR_ACCESS_DENIED},
  };
  const std::vector<std::string> leftovers = {
      stdfs::path(file_system_detail::TempNameFor(L"gone.ini", 0)).string(),
      stdfs::path(file_system_detail::TempNameFor(L"gone.ini", 1)).string()};
  for (const auto& f : failures) {
    SCOPED_TRACE(f.how);
    TempDir dir;
    for (const std::string& name : leftovers) dir.Write(name, "");  // ended writers', nothing whole in them
    const FileSystem fs;
    {
      Disk faults;
      faults.list = [&](const std::wstring& pattern, bool first) {
        return NameOf(pattern) == L"~TQ8*.TMP" && first == f.first ? f.code : DWORD{0};
      };
      const FaultyDisk faulty(faults);
      fs.Replace(dir.File("one.ini"), "written");
    }
    EXPECT_EQ(dir.Read("one.ini"), "written");
    fs.Replace(dir.File("two.ini"), "written");
    EXPECT_EQ(dir.Read("two.ini"), "written");
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"one.ini", "two.ini"})) << "the leftovers removed";
  }
}

}  // namespace
}  // namespace tq8
#endif
