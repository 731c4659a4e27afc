#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "playlog/file_error.h"
#include "playlog/file_system.h"
#include "playlog/file_system_common.h"
#include "tests/system_call_fakes.h"
#include "tests/test_support.h"

#ifdef _WIN32
#include <windows.h>

#include "playlog/windows/system_calls.h"
#else
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#endif

namespace tq8 {
namespace {

namespace stdfs = std::filesystem;

using test::TempDir;

TEST(FileSystem, ExistenceDeleteAndRead) {
  TempDir dir;
  FileSystem fs;
  const std::string file = dir.Write("a.sng", "[Global]\r\nItems=1\r\n");
  stdfs::create_directories(dir.path() / "2010" / "03");
  const std::string folder = dir.File("2010");

  EXPECT_TRUE(fs.FileExists(file));
  EXPECT_FALSE(fs.DirectoryExists(file));
  EXPECT_FALSE(fs.FileExists(folder));
  EXPECT_TRUE(fs.DirectoryExists(folder));
  EXPECT_FALSE(fs.FileExists(dir.File("missing.sng")));
  EXPECT_FALSE(fs.DirectoryExists(dir.File("missing")));
  EXPECT_FALSE(fs.FileExists(""));

  const auto ok = fs.Read(file);
  EXPECT_EQ(ok.status, FileSystem::ReadStatus::kOk);
  EXPECT_EQ(ok.bytes, "[Global]\r\nItems=1\r\n");
  EXPECT_EQ(fs.Read(dir.File("missing.sng")).status, FileSystem::ReadStatus::kMissing);
  EXPECT_EQ(fs.Read(dir.File("missing/a.sng")).status, FileSystem::ReadStatus::kMissing);
  EXPECT_EQ(fs.Read(folder).status, FileSystem::ReadStatus::kUnreadable);
  EXPECT_EQ(fs.Read(dir.Write("empty.ini", "")).status, FileSystem::ReadStatus::kOk);

  EXPECT_TRUE(fs.Delete(file));
  EXPECT_FALSE(stdfs::exists(file));
  EXPECT_TRUE(fs.Delete(file));  // nothing of that name is left
}

#ifdef _WIN32
// A sidecar's write-back (a confined file system) refuses a link that leads off the drive its
// path names, and writes through one that stays; the operator's own files follow links anywhere.
TEST(FileSystemWrite, AConfinedWriteRefusesALinkOffItsDrive) {
  TempDir dir;
  const std::string drive = dir.path().string().substr(0, 2);
  const stdfs::path elsewhere = drive == "Z:" ? stdfs::path("Y:\\") : stdfs::path("Z:\\tmp");
  if (!stdfs::is_directory(elsewhere)) GTEST_SKIP() << "no other drive to link to";
  const stdfs::path outside = elsewhere / ("tq8-off-drive-" + dir.path().filename().string() + ".ini");
  test::WriteFile(outside, "outside");
  const std::string inside = dir.Write("inside.ini", "inside");
  const std::string off = dir.File("off.ini"), on = dir.File("on.ini");
  const DWORD flags = 0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
  if (!CreateSymbolicLinkW(stdfs::path(off).c_str(), outside.c_str(), flags) ||
      !CreateSymbolicLinkW(stdfs::path(on).c_str(), stdfs::path(inside).c_str(), flags)) {
    stdfs::remove(outside);
    GTEST_SKIP() << "the system makes no symbolic links here";
  }
  const HANDLE probe = CreateFileW(stdfs::path(off).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  std::wstring final(1024, L'\0');
  final.resize(GetFinalPathNameByHandleW(probe, final.data(), 1024, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS));
  CloseHandle(probe);
  if (final.find(outside.filename().wstring()) == std::wstring::npos) {
    stdfs::remove(outside);
    GTEST_SKIP() << "this system does not follow a symbolic link to its target's name";
  }
  const FileSystem confined = FileSystem().WithWritesConfined();
  try {
    confined.Replace(off, "written");
    ADD_FAILURE() << "no FileError";
  } catch (const FileError& e) {
    EXPECT_EQ(e.reason().problem, FileProblem::kOutsideRoot) << e.what();
  }
  EXPECT_EQ(test::ReadFile(outside), "outside");
  confined.Replace(on, "through the link");
  EXPECT_EQ(dir.Read("inside.ini"), "through the link");
  FileSystem().Replace(off, "the operator's");
  EXPECT_EQ(test::ReadFile(outside), "the operator's");
  stdfs::remove(outside);
}

// Under Wine only: the Linux name of a Windows path, and a Linux shell command run from the test,
// so that a test can make the links and shares Wine reads through. Wine neither waits for a Linux
// program nor tells its exit code: done() says when the command has had its effect, which is
// waited for (false when it never shows).
std::optional<std::string> UnixName(const std::string& windowsPath) {
  using Call = char*(__cdecl*)(const wchar_t*);
  const auto call = reinterpret_cast<Call>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name")));
  if (!call) return std::nullopt;
  char* unix = call(stdfs::path(windowsPath).c_str());
  if (!unix) return std::nullopt;
  std::string name = unix;
  HeapFree(GetProcessHeap(), 0, unix);
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  return name;
}

bool RunUnix(const std::string& command, const std::function<bool()>& done) {
  std::wstring line = L"Z:\\bin\\sh -c \"" + stdfs::path(command).wstring() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(L"Z:\\bin\\sh", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    return false;
  }
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  for (int wait = 0; wait < 1000 && !done(); ++wait) Sleep(10);
  return done();
}

// A UNC share \\server\share as Wine makes one: a link in its prefix's dosdevices\unc to a folder.
class WineShare {
 public:
  WineShare(const std::string& folder, std::string server) : server_(std::move(server)) {
    const std::optional<std::string> drive = UnixName("C:\\"), target = UnixName(folder);
    if (!drive || !target) return;
    const std::string unc = drive->substr(0, drive->rfind('/')) + "/unc";  // beside dosdevices\c:
    link_ = unc + "/" + server_ + "/share";
    const std::string made = "mkdir -p '" + unc + "/" + server_ + "' && ln -sfn '" + *target + "' '" + link_ + "'";
    if (!RunUnix(made, [this] { return stdfs::is_directory(root()); })) link_.clear();
  }
  ~WineShare() {
    const std::string server = link_.substr(0, link_.rfind('/'));
    if (!link_.empty()) RunUnix("rm -rf '" + server + "'", [this] { return !stdfs::exists(root()); });
  }
  WineShare(const WineShare&) = delete;
  WineShare& operator=(const WineShare&) = delete;

  bool made() const { return !link_.empty(); }
  std::string root() const { return "\\\\" + server_ + "\\share"; }

 private:
  std::string server_, link_;
};

std::string ServerName(const TempDir& dir) {
  std::string name = dir.path().filename().string();
  std::replace(name.begin(), name.end(), '-', 'x');
  return name.substr(0, 40);
}

// A write-back on a UNC root writes the file the share holds, and refuses one that a link in the
// share leads out of it to.
TEST(FileSystemWrite, AConfinedWriteOnAShareStaysInTheShare) {
  TempDir dir, outside;
  const std::string inside = dir.Write("Hudba/b.ini", "inside");
  const std::string elsewhere = outside.Write("o.ini", "outside");
  const std::optional<std::string> unixOutside = UnixName(elsewhere);
  WineShare share(dir.path().string(), ServerName(dir));
  const std::string link = dir.File("Hudba/out.ini");
  if (!share.made() || !unixOutside ||
      !RunUnix("ln -s '" + *unixOutside + "' '" + *UnixName(dir.File("Hudba")) + "/out.ini'",
               [&] { return stdfs::exists(link); })) {
    GTEST_SKIP() << "shares and links are made here under Wine only";
  }
  const FileSystem confined = FileSystem().WithWritesConfined();
  confined.Replace(share.root() + "\\Hudba\\b.ini", "written");
  EXPECT_EQ(test::ReadFile(inside), "written");
  try {
    confined.Replace(share.root() + "\\Hudba\\out.ini", "escaped");
    ADD_FAILURE() << "no FileError";
  } catch (const FileError& e) {
    EXPECT_EQ(e.reason().problem, FileProblem::kOutsideRoot) << e.what();
  }
  EXPECT_EQ(test::ReadFile(elsewhere), "outside");
}

// Final paths as Windows gives them where Wine gives others: each real answer that begins with a
// row's folder begins with the row's answer instead (the longest folder first); a real answer of
// failing fails.
struct FinalPathFake {
  std::vector<std::pair<std::wstring, std::wstring>> answers;  // real folder, answered folder
  std::wstring failing;
  int asked = 0;  // calls whose real answer was `counted`
  std::wstring counted;
};
FinalPathFake* fake = nullptr;

DWORD WINAPI FakeFinalPath(HANDLE file, LPWSTR buffer, DWORD size, DWORD flags) {
  std::wstring real(2048, L'\0');
  real.resize(file_system_detail::kSystemCalls.getFinalPathNameByHandleW(file, real.data(), static_cast<DWORD>(real.size()), flags));
  if (real == fake->counted) ++fake->asked;
  if (real.empty() || real == fake->failing) return 0;
  size_t best = 0;
  std::wstring answer = real;
  for (const auto& [folder, answered] : fake->answers) {
    const bool under = real.starts_with(folder) && (real.size() == folder.size() || folder.ends_with(L'\\') ||
                                                    real[folder.size()] == L'\\');
    if (under && folder.size() > best) {
      best = folder.size();
      answer = answered + real.substr(folder.size());
    }
  }
  if (answer.size() >= size) return static_cast<unsigned long>(answer.size() + 1);
  std::copy(answer.begin(), answer.end(), buffer);
  buffer[answer.size()] = L'\0';
  return static_cast<unsigned long>(answer.size());
}

file_system_detail::SystemCalls WithFakeFinalPaths() {
  file_system_detail::SystemCalls calls = file_system_detail::kSystemCalls;
  calls.getFinalPathNameByHandleW = &FakeFinalPath;
  return calls;
}

class FakeFinalPaths {
 public:
  explicit FakeFinalPaths(FinalPathFake& answers) : faked_(WithFakeFinalPaths()) { fake = &answers; }
  ~FakeFinalPaths() { fake = nullptr; }
  FakeFinalPaths(const FakeFinalPaths&) = delete;
  FakeFinalPaths& operator=(const FakeFinalPaths&) = delete;

 private:
  file_system_detail::ScopedSystemCalls faked_;
};

std::wstring RealFinalPath(const std::string& path) {
  const HANDLE probe = CreateFileW(stdfs::path(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  std::wstring final(2048, L'\0');
  final.resize(GetFinalPathNameByHandleW(probe, final.data(), static_cast<DWORD>(final.size()),
                                         FILE_NAME_NORMALIZED | VOLUME_NAME_DOS));
  CloseHandle(probe);
  return final;
}

// A write-back on a drive that Windows answers for with another root's final path (a mapped
// network drive: its share; a subst drive: the folder it stands for) is written; a junction in it
// that leads out of that final path is refused; where the root's own final path cannot be taken,
// the file's must lie on the drive as spelled. The root is asked once per confined file system.
TEST(FileSystemWrite, AConfinedWriteComparesFinalPathsOfFileAndRoot) {
  TempDir dir;
  const std::string file = dir.Write("Hudba/b.ini", "before");
  dir.Write("Hudba/J/o.ini", "outside");  // answered as a junction out of the root
  const std::string drive = dir.path().string().substr(0, 3);  // "C:\"
  const std::wstring driveFinal = RealFinalPath(drive);
  const std::wstring junction = RealFinalPath(dir.File("Hudba/J"));
  const std::optional<std::string> unixDrive = UnixName(drive);
  WineShare share(drive, ServerName(dir));
  if (!share.made() || !unixDrive || driveFinal.empty() || junction.empty()) {
    GTEST_SKIP() << "shares are made here under Wine only";
  }
  const std::wstring server = stdfs::path(ServerName(dir)).wstring();
  const std::wstring shareFinal = L"\\\\?\\UNC\\" + server + L"\\share\\";
  const std::wstring otherShare = L"\\\\?\\UNC\\" + server + L"\\other\\J";
  std::wstring substFinal = L"\\\\?\\Z:" + stdfs::path(*unixDrive).wstring() + L"\\";
  std::replace(substFinal.begin(), substFinal.end(), L'/', L'\\');
  const struct {
    const char* setUp;
    std::vector<std::pair<std::wstring, std::wstring>> answers;
    bool rootFails;
    bool written;  // Hudba\b.ini; Hudba\J\o.ini is refused in every row
  } cases[] = {
      {"a drive as Wine answers", {}, false, true},
      {"a mapped network drive", {{driveFinal, shareFinal}, {junction, otherShare}}, false, true},
      {"the share in other letter case",
       {{driveFinal, L"\\\\?\\unc\\" + server + L"\\SHARE\\"},
        {junction, L"\\\\?\\UNC\\" + server + L"\\sharex\\J"}},
       false, true},
      {"a subst drive", {{driveFinal, substFinal}, {junction, L"\\\\?\\Z:\\tmp"}}, false, true},
      {"a network drive whose root answers nothing",
       {{driveFinal, shareFinal}, {junction, otherShare}}, true, false},
      {"a drive whose root answers nothing", {{junction, L"\\\\?\\D:\\J"}}, true, true},
  };
  for (const auto& c : cases) {
    FinalPathFake answers{c.answers, c.rootFails ? driveFinal : L"", 0, driveFinal};
    const FakeFinalPaths faked(answers);
    test::WriteFile(file, "before");
    const FileSystem confined = FileSystem().WithWritesConfined();
    try {
      confined.Replace(file, "written");
      EXPECT_TRUE(c.written) << c.setUp;
    } catch (const FileError& e) {
      EXPECT_FALSE(c.written) << c.setUp << ": " << e.what();
      EXPECT_EQ(e.reason().problem, FileProblem::kOutsideRoot) << c.setUp;
    }
    EXPECT_EQ(dir.Read("Hudba/b.ini"), c.written ? "written" : "before") << c.setUp;
    if (!c.answers.empty()) {
      try {
        confined.Replace(dir.File("Hudba/J/o.ini"), "escaped");
        ADD_FAILURE() << c.setUp << ": the junction out was written";
      } catch (const FileError& e) {
        EXPECT_EQ(e.reason().problem, FileProblem::kOutsideRoot) << c.setUp;
      }
      EXPECT_EQ(dir.Read("Hudba/J/o.ini"), "outside") << c.setUp;
    }
    EXPECT_EQ(answers.asked, 1) << c.setUp << ": the root's final path, asked once";
  }
}

// Only a name that is not there is no file; a refused look and an unreachable share are errors.
TEST(FileSystem, OnlyANameThatIsNotThereIsNoFile) {
  const struct {
    DWORD code;
    bool noFile;
  } cases[] = {
      {ERROR_FILE_NOT_FOUND, true},       {ERROR_PATH_NOT_FOUND, true},      {ERROR_DIRECTORY, true},
      {ERROR_INVALID_DRIVE, true},        {ERROR_INVALID_NAME, true},        {ERROR_FILENAME_EXCED_RANGE, true},
      {ERROR_ACCESS_DENIED, false},       {ERROR_SHARING_VIOLATION, false},  {ERROR_UNEXP_NET_ERR, false},
      {ERROR_BAD_NETPATH, false},         {ERROR_NETNAME_DELETED, false},    {ERROR_BAD_NET_NAME, false},
      {ERROR_NETWORK_UNREACHABLE, false}, {ERROR_SEM_TIMEOUT, false},        {ERROR_DEV_NOT_EXIST, false},
      {ERROR_NOT_READY, false},           {ERROR_CRC, false},                {ERROR_CANT_RESOLVE_FILENAME, false},
  };
  for (const auto& c : cases) EXPECT_EQ(file_system_detail::MeansNoFile(c.code), c.noFile) << c.code;
}

// Names not there, or beneath a file, are no file and no refused listing; a listing the system
// refuses is told, not read as an empty folder.
TEST(FileSystem, AListingOrLookThatFailsIsNotAnEmptyFolder) {
  TempDir dir;
  FileSystem fs;
  dir.Write("song.ini", "x");
  stdfs::create_directories(dir.path() / "empty");
  for (const std::string& path : {dir.File("gone"), dir.File("song.ini\\below"), dir.File("gone\\below")}) {
    SCOPED_TRACE(path);
    const FileSystem::Look look = fs.LookAt(path);
    EXPECT_EQ(look.kind, FileSystem::FileKind::kNone);
    EXPECT_FALSE(look.unreadable);
    EXPECT_EQ(fs.Read(path).status, FileSystem::ReadStatus::kMissing);
    std::optional<FileReason> refused;
    EXPECT_TRUE(file_system_detail::FolderEntries(path, &refused).empty());
    EXPECT_FALSE(refused);
  }
  std::optional<FileReason> refused;
  EXPECT_TRUE(file_system_detail::FolderEntries(dir.File("empty"), &refused).empty());
  EXPECT_FALSE(refused);
  EXPECT_EQ(file_system_detail::FolderEntries(dir.path().string(), &refused),
            (std::vector<std::string>{"empty", "song.ini"}));
  EXPECT_FALSE(refused);

  // A folder another program holds without sharing it cannot be listed: that is told.
  HANDLE held = CreateFileW((dir.path() / "empty").wstring().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(file_system_detail::FolderEntries(dir.File("empty"), &refused).empty());
  CloseHandle(held);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->problem, FileProblem::kInUse);
}

TEST(FileSystem, WindowsPathsAreUsedAsGiven) {
  FileSystem fs;
  fs.MapDrive('C', "ignored");
  EXPECT_EQ(fs.NativePath("C:\\TQ8\\Logs\\2010\\03\\05.sng"), "C:\\TQ8\\Logs\\2010\\03\\05.sng");
  EXPECT_EQ(fs.NativePath(".ini"), ".ini");
}
#else
TEST(FileSystem, PosixPathsAndDriveMapping) {
  FileSystem fs;
  fs.MapDrive('c', "/srv/station");
  fs.MapDrive('D', "/media/music/");
  const struct {
    const char* path;
    std::optional<std::string> native;
  } cases[] = {
      {"C:\\TQ8\\Logs\\2010\\03\\05.sng", "/srv/station/TQ8/Logs/2010/03/05.sng"},
      {"c:\\tq8\\Cards.ini", "/srv/station/tq8/Cards.ini"},
      {"D:\\Music\\Song..ini", "/media/music/Music/Song..ini"},
      {"d:/Music/x.ini", "/media/music/Music/x.ini"},
      {"C:", "/srv/station"},
      {"C:relative.ini", "/srv/station/relative.ini"},
      {"E:\\x.ini", std::nullopt},
      {"Logs\\report.dat", "Logs/report.dat"},
      {".ini", std::nullopt},  // without a base folder
      {"/tmp/a\\b.ini", "/tmp/a/b.ini"},
      {"1:\\x", "1:/x"},
      {"", ""},
      // Windows' name rules after the root; the root is never left.
      {"D:\\..\\..\\etc\\passwd", "/media/music/etc/passwd"},
      {"D:\\Hudba.\\.\\x.ini..", "/media/music/Hudba/x.ini"},
      {"D:\\P\xED\x73\x65\xF2.ini", "/media/music/Píseň.ini"},
      {"D:\\Hudba\\aux.ini", std::nullopt},
      {"\\\\Host\\Share\\..\\..\\x.ini", "/mnt/share/x.ini"},
      {"//HOST/share/x.ini", "/mnt/share/x.ini"},
      {"\\\\other\\share\\x.ini", std::nullopt},
      {"\\\\host", std::nullopt},
      // "\\?\" is dropped before a drive or "UNC\"; a character Windows forbids names no file.
      {"\\\\?\\D:\\Music\\x.ini", "/media/music/Music/x.ini"},
      {"\\\\?\\d:\\Hudba\\nul.ini", "/media/music/Hudba/nul.ini"},
      {"\\\\?\\UNC\\host\\share\\x.ini", "/mnt/share/x.ini"},
      {"D:\\Music\\a?b.ini", std::nullopt},
      {"D:\\Mu|sic\\x.ini", std::nullopt},
  };
  ASSERT_TRUE(fs.MapRoot("\\\\host\\SHARE", "/mnt/share"));
  EXPECT_FALSE(fs.MapRoot("//HOST/share", "/elsewhere"));  // the same root twice
  EXPECT_FALSE(fs.MapRoot("\\\\host", "/elsewhere"));
  for (const auto& c : cases) EXPECT_EQ(fs.NativePath(c.path), c.native) << c.path;

  // What a day log may name: a file on a mapped root, or the relative ".ini" of a short name.
  EXPECT_TRUE(fs.NamesPlayoutFile("D:\\x.ini"));
  EXPECT_FALSE(fs.NamesPlayoutFile(".ini"));
  FileSystem withBase = fs;
  withBase.SetBaseFolder("/srv/station/tq8/");
  EXPECT_EQ(withBase.NativePath(".ini"), "/srv/station/tq8/.ini");
  EXPECT_TRUE(withBase.NamesPlayoutFile(".ini"));
  for (const char* none : {"\\srv\\x.ini", "x\\y.ini", "/etc/x.ini", "E:\\x.ini", "D:\\nul.ini",
                           "\\\\other\\share\\x.ini"}) {
    EXPECT_FALSE(fs.NamesPlayoutFile(none)) << none;
  }
  EXPECT_EQ(fs.UnmappedRoot("e:\\x.mp3"), "E:");
  EXPECT_EQ(fs.UnmappedRoot("\\\\Other\\Share\\x.mp3"), "\\\\Other\\Share");
  EXPECT_EQ(fs.UnmappedRoot("//host/share/x.mp3"), "");
  EXPECT_EQ(fs.UnmappedRoot("x\\y.mp3"), "");
}

// Names the exact spelling misses are found without regard to letter case, Czech letters too, one
// listing per folder and run; of several that differ only in case the exact one, else the first.
TEST(FileSystem, NamesAreFoundAsWindowsFindsThem) {
  TempDir dir;
  dir.Write("Hudba/Píseň.ini", "p");
  dir.Write("Hudba/Česká/Žluťoučký.ini", "z");
  dir.Write("Dup/a.ini", "small");
  dir.Write("Dup/A.ini", "capital");
  dir.Write("Dup/Ab.INI", "capitals");
  dir.Write("Dup/ab.Ini", "mixed");
  FileSystem mapped;
  mapped.MapDrive('M', dir.path().string());
  const FileSystem fs = mapped.ForOneRun();
  const struct {
    const char* path;
    const char* bytes;  // nullptr: no file
  } cases[] = {
      {"M:\\Hudba\\P\xED\x73\x65\xF2.ini", "p"},
      {"M:\\HUDBA\\P\xCD\x53\x45\xD2.INI", "p"},
      {"m:/hudba./\xE8\x65sk\xE1\\\x8E\x4C\x55\x9D\x4F\x55\xC8\x4B\xDD.ini", "z"},
      {"M:\\x\\..\\..\\Hudba\\Píseň.ini", nullptr},  // UTF-8 in a day log is not Windows-1250
      {"M:\\Dup\\a.ini", "small"},
      {"M:\\Dup\\A.ini", "capital"},
      {"M:\\Dup\\A.INI", "capital"},  // "A.ini" before "a.ini" in byte order
      {"M:\\Dup\\AB.ini", "capitals"},
      {"M:\\Dup\\missing.ini", nullptr},
      {"M:\\Dup\\CON.ini", nullptr},
  };
  for (const auto& c : cases) {
    const FileSystem::ReadResult read = fs.Read(c.path);
    EXPECT_EQ(read.status == FileSystem::ReadStatus::kOk, c.bytes != nullptr) << c.path;
    if (c.bytes) {
      EXPECT_EQ(read.bytes, c.bytes) << c.path;
    }
    EXPECT_EQ(fs.FileExists(c.path), c.bytes != nullptr) << c.path;
    const std::optional<FileSystem::Located> located = fs.Locate(c.path);
    EXPECT_EQ(located && located->stamp.kind == FileSystem::FileKind::kRegular, c.bytes != nullptr) << c.path;
  }
  EXPECT_TRUE(fs.DirectoryExists("M:\\HUDBA\\\xC8\x45SK\xC1"));
  EXPECT_EQ(fs.listings()->size(), 4u);  // the root, Hudba, Česká, Dup: each listed once
  EXPECT_EQ(mapped.listings(), nullptr);

  // A write reaches the file found; a new run sees a folder as it is then.
  fs.Replace("M:\\hudba\\p\xED\x73\x65\xF2.ini", "new");
  EXPECT_EQ(dir.Read("Hudba/Píseň.ini"), "new");
  stdfs::rename(dir.path() / "Hudba" / "Píseň.ini", dir.path() / "Hudba" / "PÍSEŇ.ini");
  EXPECT_EQ(mapped.ForOneRun().Read("M:\\Hudba\\p\xED\x73\x65\xF2.ini").bytes, "new");
}

// A new file (a store, a lock, a report) whose folders are spelled in other letter case is created
// in the folders found, under its name as spelled; a folder that is missing is still missing.
TEST(FileSystem, NewFilesGoIntoTheFoldersFoundIgnoringCase) {
  TempDir dir;
  dir.Write("TQ8/Logs/2024/03/01.sng", "day");
  FileSystem mapped;
  mapped.MapDrive('X', dir.path().string());
  const FileSystem fs = mapped.ForOneRun();
  fs.Replace("X:\\tq8\\logs\\report.dat", "store");
  EXPECT_EQ(dir.Read("TQ8/Logs/report.dat"), "store");
  EXPECT_FALSE(stdfs::exists(dir.path() / "tq8"));
  EXPECT_TRUE(fs.TryLockExclusive("X:\\tq8\\LOGS\\report.lck").has_value());
  EXPECT_TRUE(stdfs::exists(dir.path() / "TQ8" / "Logs" / "report.lck"));
  fs.CheckReplaceable("x:\\Tq8\\Logs\\2024\\03\\New.csv");
  try {
    fs.Replace("X:\\tq8\\missing\\report.dat", "lost");
    ADD_FAILURE() << "no FileError";
  } catch (const FileError& e) {
    EXPECT_EQ(e.reason().problem, FileProblem::kFolderMissing) << e.what();
  }
}

TEST(FileSystem, MappedDriveReachesNativeFiles) {
  TempDir dir;
  stdfs::create_directories(dir.path() / "TQ8" / "Logs");
  dir.Write("TQ8/Logs/report.dat", "[Global]\r\n");
  FileSystem fs;
  fs.MapDrive('C', dir.path().string());
  EXPECT_TRUE(fs.FileExists("C:\\TQ8\\Logs\\report.dat"));
  EXPECT_TRUE(fs.DirectoryExists("C:\\TQ8\\Logs"));
  EXPECT_EQ(fs.Read("C:\\TQ8\\Logs\\report.dat").bytes, "[Global]\r\n");
  fs.Replace("C:\\TQ8\\Logs\\report.dat", "new");
  EXPECT_EQ(dir.Read("TQ8/Logs/report.dat"), "new");

  // A drive without a mapping holds no files, and nothing can be written there.
  EXPECT_FALSE(fs.FileExists("E:\\TQ8\\Logs\\report.dat"));
  EXPECT_EQ(fs.Read("E:\\x.ini").status, FileSystem::ReadStatus::kMissing);
  EXPECT_TRUE(fs.Delete("E:\\x.ini"));
  try {
    fs.Replace("E:\\x.ini", "x");
    FAIL() << "no FileError";
  } catch (const FileError& e) {
    EXPECT_EQ(e.path(), "E:\\x.ini");
  }
}

TEST(FileSystem, ReplaceKeepsPermissions) {
  TempDir dir;
  FileSystem fs;
  const std::string path = dir.Write("song.ini", "old");
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  fs.Replace(path, "new");
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(dir.Read("song.ini"), "new");
}
#endif

// A save by someone else between a writer's read and its write is not undone: ReplaceIf looks just
// before the new bytes take the file's place, whichever way the file is written.
TEST(FileSystem, ReplaceIfLeavesAFileSavedMeanwhile) {
  const struct {
    const char* name;
    bool hardLinked;
    bool onMappedRoot;  // the write-back's path on POSIX: through folder handles from the root
  } cases[] = {{"renamed into place", false, false},
               {"written in place (two hard links)", true, false},
#ifndef _WIN32
               {"renamed inside its root's folder", false, true}
#endif
  };
  for (const auto& c : cases) {
    for (const bool savedMeanwhile : {false, true}) {
      TempDir dir;
      FileSystem fs;
      const std::string native = dir.Write("song.ini", "[Settings]\r\nProducer=Unknown\r\n");
      if (c.hardLinked) stdfs::create_hard_link(native, dir.path() / "other.ini");
      std::string path = native;
#ifndef _WIN32
      if (c.onMappedRoot) {
        ASSERT_TRUE(fs.MapRoot("D:", dir.path().string()));
        path = "D:\\song.ini";
      }
#endif
      const FileSystem::FileStamp read = fs.Stamp(path);
      const bool replaced = fs.ReplaceIf(path, "[Settings]\r\nProducer=Ours\r\n", [&] {
        if (savedMeanwhile) test::WriteFile(native, "[Settings]\r\nProducer=Theirs, saved later\r\n");
        return fs.Stamp(path) == read;
      });
      EXPECT_EQ(replaced, !savedMeanwhile) << c.name;
      EXPECT_EQ(dir.Read("song.ini"), savedMeanwhile ? "[Settings]\r\nProducer=Theirs, saved later\r\n"
                                                      : "[Settings]\r\nProducer=Ours\r\n")
          << c.name << (savedMeanwhile ? ", saved meanwhile" : "");
      std::vector<std::string> expected = {"song.ini"};
      if (c.hardLinked) expected.insert(expected.begin(), "other.ini");
      EXPECT_EQ(dir.Names(), expected) << c.name << ": no temporary file left";
    }
  }
}

#ifndef _WIN32
// A run's write-backs sync each folder once, after its last rename (a file's bytes are synced before
// its rename), holding no folder handle open for it meanwhile.
TEST(FileSystemWrite, ARunSyncsEachFolderOnceAfterItsLastRename) {
  const auto openHandles = [] {
    return std::distance(stdfs::directory_iterator("/proc/self/fd"), stdfs::directory_iterator());
  };
  std::vector<std::pair<char, std::string>> calls;  // 'r' rename, 's' folder synced; the folder's path
  test::FakeCall<&posix::SystemCalls::renameat> renames([&](int from, const char* a, int to, const char* b) {
    calls.emplace_back('r', test::PathOfDescriptor(to));
    return test::kRealSystemCalls.renameat(from, a, to, b);
  });
  test::FakeCall<&posix::SystemCalls::fsync> syncs([&](int fd) {
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) calls.emplace_back('s', test::PathOfDescriptor(fd));
    return test::kRealSystemCalls.fsync(fd);
  });
  TempDir dir;
  constexpr int kFolders = 40;
  for (int f = 0; f < kFolders; ++f) dir.Write("Hudba/" + std::to_string(f % 20) + "/" + std::to_string(f) + ".ini", "old");
  FileSystem mapped;
  mapped.MapDrive('M', dir.path().string());
  const auto before = openHandles();
  {
    const FileSystem run = mapped.ForOneRun();
    for (int round = 0; round < 2; ++round) {
      for (int f = 0; f < kFolders; ++f) {
        run.Replace("M:\\Hudba\\" + std::to_string(f % 20) + "\\" + std::to_string(f) + ".ini", "new");
        EXPECT_EQ(openHandles(), before) << "after file " << f;
      }
    }
  }
  EXPECT_EQ(openHandles(), before);
  for (int f = 0; f < kFolders; ++f) {
    EXPECT_EQ(dir.Read("Hudba/" + std::to_string(f % 20) + "/" + std::to_string(f) + ".ini"), "new");
  }
  std::map<std::string, int> renamed, synced;
  std::set<std::string> unsynced;  // renamed into since their last sync
  for (const auto& [what, folder] : calls) {
    if (what == 'r') {
      ++renamed[folder];
      unsynced.insert(folder);
    } else {
      ++synced[folder];
      unsynced.erase(folder);
    }
  }
  EXPECT_EQ(renamed.size(), 20u);
  EXPECT_EQ(synced.size(), 20u);
  EXPECT_TRUE(unsynced.empty()) << *unsynced.begin() << " not synced after its last rename";
  for (const auto& [folder, count] : synced) EXPECT_EQ(count, 1) << folder;
}
#endif

TEST(FileSystem, ReplaceCreatesAndReplaces) {
  TempDir dir;
  FileSystem fs;
  const std::string path = dir.File("out.csv");
  fs.Replace(path, "first");
  EXPECT_EQ(dir.Read("out.csv"), "first");
  const std::string big(3 << 20, 'x');
  fs.Replace(path, big);
  EXPECT_EQ(dir.Read("out.csv"), big);
  fs.Replace(path, "");
  EXPECT_EQ(dir.Read("out.csv"), "");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"out.csv"});
}

// Bytes made while they are written: the file gets the pieces in order; a writer that fails half way
// leaves the old file whole, or no new file, and no temporary file.
TEST(FileSystem, StreamedReplaceWritesThePiecesOrLeavesTheOldFile) {
  TempDir dir;
  FileSystem fs;
  const std::string path = dir.Write("out.csv", "old");
  const auto pieces = [](int failAt) {
    return [failAt](const std::function<void(std::string_view)>& write) {
      for (int k = 0; k < 3; ++k) {
        if (k == failAt) throw std::runtime_error("the day loop failed");
        write(std::string(1 << 20, static_cast<char>('a' + k)));
      }
    };
  };
  fs.ReplaceStreamed(path, pieces(-1));
  EXPECT_EQ(dir.Read("out.csv"), std::string(1 << 20, 'a') + std::string(1 << 20, 'b') + std::string(1 << 20, 'c'));
  fs.Replace(path, "old");
  EXPECT_THROW(fs.ReplaceStreamed(path, pieces(2)), std::runtime_error);
  EXPECT_EQ(dir.Read("out.csv"), "old");
  EXPECT_THROW(fs.ReplaceStreamed(dir.File("new.csv"), pieces(1)), std::runtime_error);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"out.csv"});
}

// A refused replace names the file as given, leaves the old file byte for byte, and leaves no
// temporary file behind.
TEST(FileSystem, RefusedReplaceLeavesEverythingAsItWas) {
  TempDir dir;
  FileSystem fs;
  const std::string readOnly = dir.Write("read-only.ini", "[Settings]\r\nProducer=Unknown\r\n");
  test::RemoveWriteRights(readOnly);
  stdfs::create_directories(dir.path() / "folder.ini");
  const struct {
    const char* what;
    std::string path;
    const char* reason;
  } cases[] = {
      {"read-only file", readOnly, "Access denied"},
      {"missing folder", dir.File("missing") + "/x.ini", "The folder does not exist"},
      {"a folder in the way", dir.File("folder.ini"), "Access denied"},
  };
  for (const auto& c : cases) {
    try {
      fs.Replace(c.path, "new content");
      ADD_FAILURE() << c.what << ": no FileError";
    } catch (const FileError& e) {
      EXPECT_EQ(e.path(), c.path) << c.what;
      EXPECT_EQ(std::string(e.what()), "Cannot create file \"" + c.path + "\". " + c.reason) << c.what;
    }
  }
  EXPECT_EQ(dir.Read("read-only.ini"), "[Settings]\r\nProducer=Unknown\r\n");
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"folder.ini", "read-only.ini"}));
  EXPECT_TRUE(dir.Names("folder.ini").empty());
}

// ---------------------------------------------------------------------------------------------
// The lock a report run takes, and the lock a writer holds on its temporary file.

TEST(FileSystemLock, OneHolderAtATimeUntilItLetsGo) {
  TempDir dir;
  FileSystem fs;
  const std::string path = dir.File("report.lck");
  std::optional<FileLock> first = fs.TryLockExclusive(path);
  ASSERT_TRUE(first.has_value());
  EXPECT_TRUE(stdfs::is_regular_file(path)) << "made when missing";
  EXPECT_FALSE(fs.TryLockExclusive(path).has_value()) << "a second holder in the same process";
  FileLock moved = std::move(*first);
  first.reset();
  EXPECT_FALSE(fs.TryLockExclusive(path).has_value()) << "the moved lock still holds";
  { const FileLock gone = std::move(moved); }
  EXPECT_TRUE(fs.TryLockExclusive(path).has_value()) << "free again";
  EXPECT_TRUE(stdfs::is_regular_file(path)) << "the file stays";

  const std::string missing = dir.File("missing") + "/report.lck";
  try {
    fs.TryLockExclusive(missing);
    ADD_FAILURE() << "no FileError";
  } catch (const FileError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot create file \"" + missing + "\". The folder does not exist");
  }
}

// A clean-up that sweeps the folder all the time while a writer writes (in a thread of its own:
// the locks are per open file, so it counts as another process) never makes a write fail and never
// removes a file in use, whatever the moment it looks; it has no deadline to miss on a busy machine.
TEST(FileSystemLeftovers, ACleanUpRacingTheWriterNeverRemovesItsFile) {
  TempDir dir;
  FileSystem fs;
  const file_system_detail::NativeName folder = (dir.path() / "").native();
  std::atomic<bool> done{false};
  std::thread cleaner([&] {
    while (!done) {
      for (const auto& name :
           file_system_detail::TempNamesIn(folder).value_or(std::vector<file_system_detail::NativeName>{}))
        file_system_detail::RemoveIfAbandoned(folder + name);
      std::this_thread::yield();
    }
  });
  int failures = 0;
  std::string firstFailure;
  for (int i = 0; i < 400; ++i) {
    try {
      fs.Replace(dir.File("store.dat"), "write " + std::to_string(i));
    } catch (const FileError& e) {
      if (failures++ == 0) firstFailure = e.what();
    }
  }
  done = true;
  cleaner.join();
  EXPECT_EQ(failures, 0) << firstFailure;
  EXPECT_EQ(dir.Read("store.dat"), "write 399");
}

// A writer that ends while writing (no clean-up of its own runs, its lock goes with it) leaves a
// fresh temporary file; the next write into that folder removes it at once, whatever its age, and
// the old file stays whole.
TEST(FileSystemLeftovers, AWriterThatEndedWhileWritingLeavesNothingAfterTheNextWrite) {
  // The writer is a process of its own, which on Windows runs this test again from its start: it
  // takes its parent's folder from the environment, not the one it made itself.
  constexpr const char* kFolderVariable = "TQ8_TEST_ENDED_WRITER_FOLDER";
  TempDir dir;
  const bool parent = std::getenv(kFolderVariable) == nullptr;
  if (parent) {
#ifdef _WIN32
    _putenv_s(kFolderVariable, dir.path().string().c_str());
#else
    setenv(kFolderVariable, dir.path().c_str(), 1);
#endif
  }
  const stdfs::path folder = std::getenv(kFolderVariable);
  const std::string target = (folder / "selector.prn").string();
  if (parent) dir.Write("selector.prn", "old report");
  EXPECT_EXIT(
      {
        FileSystem fs;
        fs.ReplaceStreamed(target, [](const std::function<void(std::string_view)>& write) {
          write(std::string(size_t{1} << 20, 'x'));
          std::_Exit(3);
        });
      },
      ::testing::ExitedWithCode(3), "");
#ifdef _WIN32
  _putenv_s(kFolderVariable, "");
#else
  unsetenv(kFolderVariable);
#endif
  const std::vector<std::string> left = dir.Names();
  ASSERT_EQ(left.size(), 2u) << "the ended writer's temporary file is beside the report";
  EXPECT_EQ(dir.Read("selector.prn"), "old report");

  FileSystem fs;
  fs.Replace(dir.File("song.ini"), "new");
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"selector.prn", "song.ini"}));
  EXPECT_EQ(dir.Read("selector.prn"), "old report");
}

#ifndef _WIN32

// A new lock file gets the rights its folder gives, read and write only: who may write the store
// there may lock it. One that is there but cannot be opened is said to be so.
// Only who may write the store may open its lock: the folder's owner, and its group where the folder
// lets the group write; nobody else, not even for reading (a read-only descriptor's shared lock would
// hold every run off). A lock file an earlier version made with a read right for others loses it.
TEST(FileSystemLock, TheLockFileIsOpenOnlyToWhoMayWriteTheStore) {
  const struct {
    stdfs::perms folder;
    bool existing;  // made by an earlier version with its folder's read rights
    stdfs::perms lock;
  } cases[] = {
      {static_cast<stdfs::perms>(0750), false, static_cast<stdfs::perms>(0600)},
      {static_cast<stdfs::perms>(0755), false, static_cast<stdfs::perms>(0600)},
      {static_cast<stdfs::perms>(0775), false, static_cast<stdfs::perms>(0660)},
      {static_cast<stdfs::perms>(0777), false, static_cast<stdfs::perms>(0660)},
      {static_cast<stdfs::perms>(01777), false, static_cast<stdfs::perms>(0660)},
      {static_cast<stdfs::perms>(0755), true, static_cast<stdfs::perms>(0600)},
      {static_cast<stdfs::perms>(0775), true, static_cast<stdfs::perms>(0660)},
  };
  for (const auto& c : cases) {
    TempDir dir;
    FileSystem fs;
    stdfs::create_directory(dir.path() / "Logs");
    stdfs::permissions(dir.path() / "Logs", c.folder);
    const std::string path = dir.File("Logs/report.lck");
    if (c.existing) {
      dir.Write("Logs/report.lck", "");
      stdfs::permissions(path, static_cast<stdfs::perms>(0644));
    }
    ASSERT_TRUE(fs.TryLockExclusive(path).has_value());
    EXPECT_EQ(stdfs::status(path).permissions(), c.lock) << std::oct << static_cast<int>(c.folder);
    stdfs::permissions(dir.path() / "Logs", stdfs::perms::all);
  }

  // Another user, as root runs one: cannot open the lock at all, so takes no lock that holds a run off.
  if (::geteuid() == 0) {
    TempDir dir;
    FileSystem fs;
    stdfs::create_directory(dir.path() / "Logs");
    stdfs::permissions(dir.path() / "Logs", static_cast<stdfs::perms>(0755));
    stdfs::permissions(dir.path(), static_cast<stdfs::perms>(0755));
    const std::string path = dir.File("Logs/report.lck");
    ASSERT_TRUE(fs.TryLockExclusive(path).has_value());
    const pid_t child = ::fork();
    if (child == 0) {
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
      const int fd = ::open(path.c_str(), O_RDONLY);
      if (fd < 0) ::_exit(0);
      struct flock shared {};
      shared.l_type = F_RDLCK;
      shared.l_whence = SEEK_SET;
      shared.l_start = static_cast<off_t>(file_system_detail::kLockOffset);
      shared.l_len = file_system_detail::kLockLength;
      ::_exit(::fcntl(fd, F_OFD_SETLK, &shared) == 0 ? 1 : 2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the user opened the lock file: " << status;
    EXPECT_TRUE(fs.TryLockExclusive(path).has_value());
  }

  TempDir dir;
  FileSystem fs;
  const std::string inTheWay = dir.File("report.lck");
  stdfs::create_directory(inTheWay);
  try {
    fs.TryLockExclusive(inTheWay);
    ADD_FAILURE() << "no FileError";
  } catch (const FileError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + inTheWay + "\". Access denied");
    EXPECT_EQ(e.Worded(Language::kCzech, inTheWay), "Soubor „" + inTheWay + "“ nelze otevřít: přístup byl odepřen.");
  }
}
#endif

// A writer that crashed leaves its temporary file; the next write in that folder removes it, but
// never the temporary file of a writer that still runs (here: one held open and locked), nor a file
// that only looks like one. On Windows a leftover without the writer's mark is whole: while no file
// of the folder is its target it may be that file's only copy, so it stays and is named.
TEST(FileSystemLeftovers, OnlyAbandonedTemporaryFilesAreRemoved) {
  TempDir dir;
  FileSystem fs;
  const std::vector<std::string> abandoned = {"~tq8deadbeef.tmp", "~tq801234567.tmp"};
  const std::string maybeWhole = "~tq8abad1dea.tmp";
  const std::string live = "~tq8cafebabe.tmp";
  const std::vector<std::string> lookAlikes = {"~tq8deadbee.tmp",   "~tq8deadbeef0.tmp", "~tq8deadbeeg.tmp",
                                               "x~tq8deadbeef.tmp", "~tq8deadbeef.tmpx", "song.ini.tmp"};
  for (const std::string& name : abandoned) {
    dir.Write(name, "half writ");
    test::MarkAsBeingWritten(dir.path() / name);
  }
  dir.Write(maybeWhole, "[Settings]\r\nProducer=new\r\n");
#ifdef _WIN32
  // Whole too, but its target is there: the rename did not happen, and the old file is whole.
  dir.Write("present.ini", "old");
  const std::string ofPresent = stdfs::path(file_system_detail::TempNameFor(L"PRESENT.ini", 0)).string();
  dir.Write(ofPresent, "new");
#endif
  for (const std::string& name : lookAlikes) dir.Write(name, "not ours");
  dir.Write(live, "being written");
  test::MarkAsBeingWritten(dir.path() / live);
  stdfs::create_directories(dir.path() / "~tq8aaaaaaaa.tmp");
  std::optional<FileLock> writer = fs.TryLockExclusive(dir.File(live));
  ASSERT_TRUE(writer.has_value());

  fs.Replace(dir.File("song.ini"), "new");
  std::vector<std::string> expected = lookAlikes;
  expected.insert(expected.end(), {live, "song.ini", "~tq8aaaaaaaa.tmp"});
#ifdef _WIN32
  expected.insert(expected.end(), {maybeWhole, "present.ini"});
  EXPECT_EQ(fs.KeptLeftovers(), std::vector<std::string>{dir.File(maybeWhole)});
#else
  EXPECT_EQ(fs.KeptLeftovers(), std::vector<std::string>{});
#endif
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(dir.Names(), expected);
  EXPECT_EQ(dir.Read(live), "being written");

  writer.reset();  // the writer ended without putting its file in place
  fs.Replace(dir.File("other.ini"), "new");
  EXPECT_FALSE(dir.Read(live).has_value());
#ifdef _WIN32
  EXPECT_EQ(fs.KeptLeftovers().size(), 1u) << "a kept leftover is named once";
  EXPECT_EQ(dir.Read(maybeWhole), "[Settings]\r\nProducer=new\r\n");
#endif
}

// A folder is looked through for leftovers once per file system: its copies share what it has
// listed, and another file system lists the folder afresh.
TEST(FileSystemLeftovers, EachFileSystemListsAFolderOnce) {
  TempDir dir;
  FileSystem fs;
  fs.Replace(dir.File("song.ini"), "new");  // lists the folder: nothing left over yet
  const std::string leftover = "~tq8deadbeef.tmp";
  dir.Write(leftover, "half writ");
  test::MarkAsBeingWritten(dir.path() / leftover);

  const FileSystem copy = fs;
  copy.Replace(dir.File("other.ini"), "new");
  EXPECT_EQ(dir.Read(leftover), "half writ") << "a copy does not list the folder again";

  const FileSystem another;
  another.Replace(dir.File("third.ini"), "new");
  EXPECT_FALSE(dir.Read(leftover).has_value()) << "another file system lists it and removes the leftover";
}

// Any name the system accepts can be written: the temporary name does not grow with it.
TEST(FileSystemWrite, ANameNearTheSystemLimit) {
  TempDir dir;
  FileSystem fs;
  for (const size_t length : {200u, 240u, 255u}) {
    const std::string name = std::string(length - 4, 'n') + ".ini";
    {
      std::ofstream probe(dir.path() / name);
      if (!probe) continue;  // longer than this system takes
    }
    fs.Replace(dir.File(name), "new");
    EXPECT_EQ(dir.Read(name), "new") << length;
    fs.Replace(dir.File(name), "newer");
    EXPECT_EQ(dir.Read(name), "newer") << length;
  }
}

#ifndef _WIN32

bool IsRoot() {
  return ::geteuid() == 0;
}

ino_t InodeOf(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_ino;
}

// Links, hard links, owners and folders that take no new files: after a write the file is what it
// was, only its bytes are new, and no temporary file is left anywhere.
TEST(FileSystemWrite, KeepsTheFileWhatItWas) {
  struct Case {
    const char* what;
    // Sets the case up in dir; returns the name written, or "" to skip with the reason in why.
    std::function<std::string(const TempDir& dir, std::string& why)> setUp;
    std::function<void(const TempDir& dir)> check;
  };
  const Case cases[] = {
      {"a link to a file in another folder",
       [](const TempDir& dir, std::string&) {
         dir.Write("shared/song.ini", "old");
         stdfs::create_directories(dir.path() / "music");
         stdfs::create_symlink("../shared/song.ini", dir.path() / "music/song.ini");
         return dir.File("music/song.ini");
       },
       [](const TempDir& dir) {
         EXPECT_TRUE(stdfs::is_symlink(dir.path() / "music/song.ini"));
         EXPECT_EQ(dir.Read("shared/song.ini"), "new");
       }},
      {"a link to a link to a file",
       [](const TempDir& dir, std::string&) {
         dir.Write("shared/song.ini", "old");
         stdfs::create_symlink(dir.path() / "shared/song.ini", dir.path() / "middle.ini");
         stdfs::create_symlink("middle.ini", dir.path() / "song.ini");
         return dir.File("song.ini");
       },
       [](const TempDir& dir) {
         EXPECT_TRUE(stdfs::is_symlink(dir.path() / "song.ini"));
         EXPECT_TRUE(stdfs::is_symlink(dir.path() / "middle.ini"));
         EXPECT_EQ(dir.Read("shared/song.ini"), "new");
       }},
      {"a link whose target does not exist yet",
       [](const TempDir& dir, std::string&) {
         stdfs::create_directories(dir.path() / "shared");
         stdfs::create_symlink("shared/report.prn", dir.path() / "report.prn");
         return dir.File("report.prn");
       },
       [](const TempDir& dir) {
         EXPECT_TRUE(stdfs::is_symlink(dir.path() / "report.prn"));
         EXPECT_EQ(dir.Read("shared/report.prn"), "new");
       }},
      {"a file with two hard links",
       [](const TempDir& dir, std::string&) {
         dir.Write("a/song.ini", "old");
         stdfs::create_directories(dir.path() / "b");
         stdfs::create_hard_link(dir.path() / "a/song.ini", dir.path() / "b/song.ini");
         return dir.File("a/song.ini");
       },
       [](const TempDir& dir) {
         EXPECT_EQ(dir.Read("b/song.ini"), "new");
         EXPECT_EQ(stdfs::hard_link_count(dir.path() / "a/song.ini"), 2u);
         EXPECT_EQ(InodeOf(dir.File("a/song.ini")), InodeOf(dir.File("b/song.ini")));
       }},
      {"a file of another owner and group",
       [](const TempDir& dir, std::string& why) -> std::string {
         if (!IsRoot()) {
           why = "only root can give a file to another owner";
           return "";
         }
         const std::string path = dir.Write("song.ini", "old");
         EXPECT_EQ(::chown(path.c_str(), 1234, 2345), 0);
         EXPECT_EQ(::chmod(path.c_str(), 02664), 0);
         return path;
       },
       [](const TempDir& dir) {
         struct stat st {};
         ASSERT_EQ(::stat(dir.File("song.ini").c_str(), &st), 0);
         EXPECT_EQ(st.st_uid, 1234u);
         EXPECT_EQ(st.st_gid, 2345u);
         EXPECT_EQ(st.st_mode & 07777, 02664u);
       }},
      {"a writable file in a folder that takes no new files",
       [](const TempDir& dir, std::string& why) -> std::string {
         const std::string path = dir.Write("locked/song.ini", "old, and longer than the new");
         why = test::RefuseNewFiles(dir.path() / "locked", true);
         return why.empty() ? path : "";
       },
       [](const TempDir& dir) {
         EXPECT_EQ(test::RefuseNewFiles(dir.path() / "locked", false), "");
         EXPECT_EQ(dir.Read("locked/song.ini"), "new");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::string why;
    const std::string path = c.setUp(dir, why);
    if (path.empty()) {
      std::cout << "[  SKIPPED ] " << c.what << ": " << why << "\n";
      continue;
    }
    FileSystem().Replace(path, "new");
    c.check(dir);
    for (const auto& entry : stdfs::recursive_directory_iterator(dir.path())) {
      EXPECT_EQ(entry.path().filename().string().find("~tq8"), std::string::npos) << entry.path();
    }
  }
}

// A device or a pipe is written directly and stays what it is; /dev/full is a full disk. None of
// them is a file to read: a sidecar linked to /dev/zero is no sidecar.
TEST(FileSystemWrite, DevicesAndPipesAreWrittenDirectlyAndNeverRead) {
  TempDir dir;
  FileSystem fs;
  stdfs::create_symlink("/dev/null", dir.path() / "null.prn");
  stdfs::create_symlink("/dev/zero", dir.path() / "zero.ini");
  ASSERT_EQ(::mkfifo(dir.File("pipe.csv").c_str(), 0600), 0);

  const struct {
    const char* path;
    const char* reason;  // nullptr: written
  } writes[] = {{"/dev/null", nullptr}, {"/dev/full", "Not enough space on the disk"}};
  for (const auto& w : writes) {
    try {
      fs.Replace(w.path, "bytes");
      EXPECT_EQ(w.reason, nullptr) << w.path << " was written";
    } catch (const FileError& e) {
      ASSERT_NE(w.reason, nullptr) << e.what();
      EXPECT_EQ(std::string(e.what()), "Cannot create file \"" + std::string(w.path) + "\". " + w.reason);
    }
    struct stat st {};
    ASSERT_EQ(::stat(w.path, &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << w.path << " is still a device";
  }
  fs.Replace(dir.File("null.prn"), "bytes");
  EXPECT_TRUE(stdfs::is_symlink(dir.path() / "null.prn"));

  std::string received;
  std::thread reader([&] { received = test::ReadFile(dir.path() / "pipe.csv").value_or("<none>"); });
  fs.Replace(dir.File("pipe.csv"), "Date:;Time:\r\n");
  reader.join();
  EXPECT_EQ(received, "Date:;Time:\r\n");
  EXPECT_TRUE(stdfs::is_fifo(dir.path() / "pipe.csv"));

  // What /dev/stdout stands for when standard output is a pipe.
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  fs.Replace("/proc/self/fd/" + std::to_string(ends[1]), "through the pipe");
  ::close(ends[1]);
  char got[64] = {};
  EXPECT_EQ(::read(ends[0], got, sizeof got), 16);
  EXPECT_EQ(std::string(got), "through the pipe");
  ::close(ends[0]);

  // A socket and a terminal refuse a plain open; they are no file either.
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = dir.File("socket.ini");
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  stdfs::create_symlink("/dev/tty", dir.path() / "tty.ini");
  for (const std::string& path : {dir.File("zero.ini"), dir.File("pipe.csv"), std::string("/dev/null"), socketPath,
                                  dir.File("tty.ini")}) {
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(fs.Read(path).status, FileSystem::ReadStatus::kMissing) << path;
    EXPECT_FALSE(fs.FileExists(path)) << path;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << path << " was read";
  }
  // A link's target is deleted, so that the link stays for the next write to go through.
  dir.Write("store/report.dat", "[Global]\r\n");
  stdfs::create_symlink("store/report.dat", dir.path() / "report.dat");
  EXPECT_TRUE(fs.Delete(dir.File("report.dat")));
  EXPECT_TRUE(stdfs::is_symlink(dir.path() / "report.dat"));
  EXPECT_FALSE(stdfs::exists(dir.path() / "store/report.dat"));
  fs.Replace(dir.File("report.dat"), "again");
  EXPECT_EQ(dir.Read("store/report.dat"), "again");

  EXPECT_TRUE(fs.Delete("/dev/null"));
  EXPECT_TRUE(stdfs::exists("/dev/null")) << "a device is never deleted";
  EXPECT_TRUE(fs.Delete(dir.File("pipe.csv")));
  EXPECT_TRUE(stdfs::is_fifo(dir.path() / "pipe.csv"));
  ::close(listener);
}

// A folder the file-system table names as a mount point is one with nothing mounted on it when the
// mount table does not list it; a folder the table does not name never is.
TEST(FileSystem, AnUnmountedMountPointIsToldByTheTables) {
  TempDir dir;
  stdfs::create_directories(dir.path() / "music share");
  stdfs::create_directories(dir.path() / "plain");
  stdfs::create_symlink(dir.path() / "music share", dir.path() / "linked");
  const std::string escaped = dir.File("music\\040share");
  const std::string fstab = dir.Write("fstab", "# " + dir.File("plain") + " is only in a comment\n" +
                                                   "//srv/music\t" + escaped + "  cifs  noauto 0 0\n" +
                                                   "/dev/sda2 none swap sw 0 0\n");
  const std::string without = dir.Write("without", "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n");
  const std::string with = dir.Write("with", "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n40 22 0:50 / " + escaped +
                                                 " rw - cifs //srv/music rw\n");
  const struct {
    const char* folder;
    const std::string* mountInfo;
    std::string fstab;
    bool unmounted;
  } cases[] = {
      {"music share", &without, fstab, true},
      {"linked", &without, fstab, true},
      {"music share", &with, fstab, false},
      {"plain", &without, fstab, false},
      {"music share", &without, dir.File("no fstab"), false},
      {"music share", nullptr, fstab, false},  // no mount table: nothing tells
  };
  for (const auto& c : cases) {
    FileSystem fs;
    fs.UseMountTables(c.fstab, c.mountInfo ? *c.mountInfo : dir.File("no mountinfo"));
    EXPECT_EQ(fs.IsUnmountedMountPoint(dir.File(c.folder)), c.unmounted)
        << c.folder << (c.mountInfo == &with ? " mounted" : "");
  }
  EXPECT_FALSE(FileSystem().IsUnmountedMountPoint("/")) << "the system's own tables";
}

#else  // _WIN32

// What a replace keeps of the file's attributes (ReplaceFileW), a hard-linked file written in place,
// and the device NUL written directly, never made a file.
TEST(FileSystemWrite, KeepsTheFileWhatItWas) {
  TempDir dir;
  FileSystem fs;
  const std::string hidden = dir.Write("hidden.ini", "old");
  ASSERT_TRUE(SetFileAttributesA(hidden.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  fs.Replace(hidden, "new");
  EXPECT_EQ(dir.Read("hidden.ini"), "new");
  const DWORD attributes = GetFileAttributesA(hidden.c_str());
  EXPECT_EQ(attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE),
            static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE))
      << std::hex << attributes;

  // A plain file, replaced or new, comes out plain: the mark a writer sets on its temporary file
  // while writing does not go with it.
  const std::string plain = dir.Write("plain.ini", "old");
  fs.Replace(plain, "new");
  fs.Replace(dir.File("fresh.ini"), "new");
  for (const char* name : {"plain.ini", "fresh.ini"}) {
    const DWORD plainAttributes = GetFileAttributesA(dir.File(name).c_str());
    EXPECT_EQ(plainAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM), 0u) << name << std::hex << plainAttributes;
  }

  const std::string a = dir.Write("a.ini", "old");
  const std::string b = dir.File("b.ini");
  const bool linked = CreateHardLinkA(b.c_str(), a.c_str(), nullptr) != 0;
  if (linked) {
    fs.Replace(a, "new");
    EXPECT_EQ(dir.Read("b.ini"), "new");
  } else {
    std::cout << "[  SKIPPED ] hard links: this system makes none\n";
  }

  // A symbolic link, where this system makes one: the link stays, its target is written.
  const std::string shared = dir.Write("shared.ini", "old");
  const std::string link = dir.File("link.ini");
  // Wine's CreateSymbolicLinkA says yes and makes nothing: the link must be there to count.
  const bool symlinked = CreateSymbolicLinkA(link.c_str(), shared.c_str(), 0) != 0 &&
                         GetFileAttributesA(link.c_str()) != INVALID_FILE_ATTRIBUTES;
  if (symlinked) {
    fs.Replace(link, "through the link");
    EXPECT_EQ(dir.Read("shared.ini"), "through the link");
    EXPECT_TRUE(GetFileAttributesA(link.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT) << "the link stays";
  } else {
    std::cout << "[  SKIPPED ] symbolic links: this system makes none\n";
  }

  for (const std::string& device : {std::string("NUL"), dir.File("NUL.prn"), dir.File("nul")}) {
    fs.Replace(device, "bytes");
  }
  std::vector<std::string> names = {"a.ini", "fresh.ini", "hidden.ini", "plain.ini", "shared.ini"};
  if (linked) names.push_back("b.ini");
  if (symlinked) names.push_back("link.ini");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(dir.Names(), names);

  // Relative names reach ReplaceFileW as full ones.
  const std::string start = stdfs::current_path().string();
  stdfs::current_path(dir.path());
  fs.Replace("a.ini", "relative");
  stdfs::current_path(start);
  EXPECT_EQ(dir.Read("a.ini"), "relative");
}

#endif

}  // namespace
}  // namespace tq8
