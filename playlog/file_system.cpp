#include "playlog/file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <random>
#include <string_view>
#include <utility>
#include <vector>

#include "playlog/file_error.h"
#include "playlog/text.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tq8 {

namespace {

// Temporary files are named "~tq8" and eight hexadecimal digits ".tmp", whatever the target: short,
// so that a target whose name is near the system's limit can still be written.
constexpr std::string_view kTempPrefix = "~tq8";
constexpr std::string_view kTempExtension = ".tmp";
constexpr size_t kTempDigits = 8;
constexpr size_t kTempNameSize = kTempPrefix.size() + kTempDigits + kTempExtension.size();

std::string TempName() {
  static std::mutex mutex;
  static std::mt19937_64 generator{std::random_device{}()};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string name(kTempPrefix);
  uint64_t r = 0;
  {
    const std::lock_guard<std::mutex> lock(mutex);
    r = generator();
  }
  for (size_t i = 0; i < kTempDigits; ++i, r >>= 4) name += kHex[r & 15];
  return name += kTempExtension;
}

// True when name is one Replace gives its temporary files (letter case ignored where names ignore it).
bool IsTempName(std::string_view name, bool ignoreCase) {
  if (name.size() != kTempNameSize) return false;
  auto same = [ignoreCase](std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [ignoreCase](char x, char y) {
      return ignoreCase ? AsciiUpper(x) == AsciiUpper(y) : x == y;
    });
  };
  const std::string_view digits = name.substr(kTempPrefix.size(), kTempDigits);
  return same(name.substr(0, kTempPrefix.size()), kTempPrefix) &&
         same(name.substr(kTempPrefix.size() + kTempDigits), kTempExtension) &&
         std::all_of(digits.begin(), digits.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Locks are taken on one byte far beyond any content the program writes (kMaxFileSize): a Windows
// byte-range lock is mandatory, so it must not cover what the writer writes. Every platform locks
// the same byte, so a lock taken through a network share by another system is seen too.
// Two bytes: a Windows writer hands its lock from its writing handle to a reading one (see Replace).
constexpr uint64_t kLockOffset = 0x7ffffffe;
constexpr uint32_t kLockLength = 2;
static_assert(kLockOffset > FileSystem::kMaxFileSize);

// Most files the readers open (sidecars, day logs) are small: the first read goes into a buffer on
// the stack, and one that comes back short has reached the end, so a small file costs one open, one
// read and one close. read(buf, n) gives the count read, 0 at the end, -1 on an error.
constexpr size_t kHeadSize = 16384;

// Takes in the rest of a file whose first kHeadSize bytes are in bytes, up to its end however far
// it has grown since sizeHint was taken; a file that shrank meanwhile ends early. False on an
// error or beyond the size limit.
template <typename ReadFn>
bool ReadRest(ReadFn read, uint64_t sizeHint, std::string& bytes) {
  size_t have = bytes.size();
  bytes.resize(std::max<uint64_t>(sizeHint, have) + kHeadSize);
  for (;;) {
    if (have == bytes.size()) {
      if (bytes.size() > FileSystem::kMaxFileSize) return false;
      bytes.resize(bytes.size() + std::max(bytes.size() / 2, kHeadSize));
    }
    const long long got = read(bytes.data() + have, bytes.size() - have);
    if (got < 0) return false;
    if (got == 0) break;
    have += static_cast<size_t>(got);
  }
  bytes.resize(have);
  return have <= FileSystem::kMaxFileSize;
}

#ifdef _WIN32

std::string ReasonOf(DWORD code) {
  switch (code) {
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return "Access denied";
    case ERROR_PATH_NOT_FOUND:
    case ERROR_FILE_NOT_FOUND:
    case ERROR_BAD_NETPATH:
    case ERROR_INVALID_DRIVE:
      return "The folder does not exist";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return "Not enough space on the disk";
    case ERROR_INVALID_NAME:
      return "The file name is not valid";
    default:
      break;
  }
  char* text = nullptr;
  const DWORD n = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), reinterpret_cast<char*>(&text), 0, nullptr);
  std::string reason = n && text ? std::string(text, n) : "System error " + std::to_string(code);
  if (text) LocalFree(text);
  // The error box adds its own full stop.
  while (!reason.empty() &&
         (reason.back() == '\r' || reason.back() == '\n' || reason.back() == '.' || reason.back() == ' ')) {
    reason.pop_back();
  }
  return reason;
}

// Every folder holds the devices CON, PRN, AUX, NUL, COM0-9 and LPT0-9, whatever the extension:
// opening "AUX.ini" reaches a serial port, and reading it waits for input. None of them is a file.
bool IsDeviceName(std::string_view path) {
  const size_t slash = path.find_last_of("\\/");
  std::string_view name = path.substr(slash == std::string_view::npos ? 0 : slash + 1);
  if (name.size() >= 2 && name[1] == ':') name.remove_prefix(2);
  name = name.substr(0, name.find_first_of(".:"));
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  std::string upper;
  for (const char c : name) upper += AsciiUpper(c);
  if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL" || upper == "CONIN$" ||
      upper == "CONOUT$") {
    return true;
  }
  return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) && upper[3] >= '0' &&
         upper[3] <= '9';
}

constexpr bool kNamesIgnoreCase = true;

std::wstring Wide(std::string_view ansi) {
  if (ansi.empty()) return {};
  const int n = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), wide.data(), n);
  return wide;
}

// ReplaceFileW needs full names: under Wine a relative one fails with ERROR_DIRECTORY.
std::wstring FullPath(const std::wstring& path) {
  const DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (n == 0) return path;
  std::wstring full(n, L'\0');
  const DWORD got = GetFullPathNameW(path.c_str(), n, full.data(), nullptr);
  if (got == 0 || got >= n) return path;
  full.resize(got);
  return full;
}

// The name of the file an open handle reaches, links followed; fallback when it cannot be told.
std::wstring FinalPath(HANDLE file, const std::wstring& fallback) {
  std::wstring name(MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    const DWORD n = GetFinalPathNameByHandleW(file, name.data(), static_cast<DWORD>(name.size()),
                                              FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0) return fallback;
    if (n < name.size()) {
      name.resize(n);
      return name;
    }
    name.resize(n + 1);
  }
  return fallback;
}

// What a replaced file keeps of its attributes (read-only ones are never replaced).
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                  FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Locks the lock bytes, or one of them (a writer hands its lock from one handle to another).
bool LockHandle(HANDLE file, DWORD first = 0, DWORD count = kLockLength) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>((kLockOffset + first) & 0xffffffffu);
  at.OffsetHigh = static_cast<DWORD>((kLockOffset + first) >> 32);
  return LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, count, 0, &at) != 0;
}

void UnlockHandle(HANDLE file, DWORD first = 0, DWORD count = kLockLength) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>((kLockOffset + first) & 0xffffffffu);
  at.OffsetHigh = static_cast<DWORD>((kLockOffset + first) >> 32);
  UnlockFileEx(file, 0, count, 0, &at);
}

// Where the name begins in a native path: after its last separator or its drive.
size_t NameStart(std::wstring_view native) {
  const size_t cut = native.find_last_of(L"\\/:");
  return cut == std::wstring_view::npos ? 0 : cut + 1;
}

bool IsAbsoluteFolder(const std::wstring& folder) {
  return folder.starts_with(L"\\\\") ||
         (folder.size() >= 3 && folder[1] == L':' && (folder[2] == L'\\' || folder[2] == L'/'));
}

// The files of a folder (a native path up to a name) that are named as temporary files.
std::vector<std::wstring> TempNamesIn(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW((folder + L"~tq8*.tmp").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    std::string ascii;
    for (const wchar_t* c = found.cFileName; *c; ++c) ascii += *c < 128 ? static_cast<char>(*c) : '?';
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsTempName(ascii, kNamesIgnoreCase)) {
      names.emplace_back(found.cFileName);
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

// Removes a temporary file whose writer is gone: a running writer holds its lock. True when the
// file is no longer there.
bool RemoveIfAbandoned(const std::wstring& path) {
  const HANDLE file =
      CreateFileW(path.c_str(), GENERIC_READ | DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD err = GetLastError();
    return err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND;
  }
  // A writer lets go of its lock just before ReplaceFileW takes its file: one written within the
  // last minute may still be on its way.
  auto ticks = [](const FILETIME& t) {
    return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  };
  constexpr uint64_t kMinute = 60ull * 10'000'000;  // in the 100 ns ticks of FILETIME
  FILETIME written{};
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  const bool settled = GetFileTime(file, nullptr, nullptr, &written) && ticks(written) <= ticks(now) &&
                       ticks(now) - ticks(written) >= kMinute;
  // Deleted while this handle holds the lock, so it is the file just found abandoned.
  const bool gone = settled && LockHandle(file) && DeleteFileW(path.c_str());
  CloseHandle(file);
  return gone;
}

// Writes every byte; 0 or the error.
DWORD WriteAllTo(HANDLE file, std::string_view bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(left, 1u << 24));
    DWORD written = 0;
    if (!WriteFile(file, p, chunk, &written, nullptr) || written == 0) {
      const DWORD failure = GetLastError();
      return failure ? failure : ERROR_WRITE_FAULT;
    }
    p += written;
    left -= written;
  }
  return 0;
}

// Writes into a file as it stands: a regular file in place (cut to the new length and flushed), a
// device straight through.
void WriteInto(const std::string& given, const std::wstring& target, std::string_view bytes, bool regular) {
  const HANDLE file = CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw FileError(given, ReasonOf(GetLastError()));
  DWORD failure = WriteAllTo(file, bytes);
  if (!failure && regular && !SetEndOfFile(file)) failure = GetLastError();
  if (!failure && regular && !FlushFileBuffers(file)) failure = GetLastError();
  CloseHandle(file);
  if (failure) throw FileError(given, ReasonOf(failure));
}

#else

std::string ReasonOf(int err) {
  switch (err) {
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return "Access denied";
    case ENOENT:
    case ENOTDIR:
      return "The folder does not exist";
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return "Not enough space on the disk";
    default:
      return std::strerror(err);
  }
}

bool WriteAll(int fd, std::string_view bytes, int& err) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

std::string FolderOf(const std::string& native) {
  const size_t slash = native.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : native.substr(0, slash);
}

// An open-file-description lock: it conflicts with every other open of the file, in this process
// too, and ends when its descriptor is closed or its process dies (NFS and SMB clients pass it on
// to the server). False with err set when it is not taken.
bool LockDescriptor(int fd, int& err) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(kLockOffset);
  lock.l_len = kLockLength;
#ifdef F_OFD_SETLK
  if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) return true;
#else
  if (::fcntl(fd, F_SETLK, &lock) == 0) return true;
#endif
  err = errno;
  return false;
}

// Follows symbolic links to a file that does not exist yet: a dangling link's missing target.
bool ResolveLinks(std::string native, std::string& target, int& err) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(native.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      target = std::move(native);
      return true;
    }
    std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 4095) + 1, '\0');
    const ssize_t n = ::readlink(native.c_str(), link.data(), link.size());
    if (n < 0) {
      err = errno;
      return false;
    }
    link.resize(static_cast<size_t>(n));
    native = link.starts_with('/') ? link : FolderOf(native) + "/" + link;
  }
  err = ELOOP;
  return false;
}

constexpr bool kNamesIgnoreCase = false;

size_t NameStart(std::string_view native) {
  const size_t slash = native.rfind('/');
  return slash == std::string_view::npos ? 0 : slash + 1;
}

bool IsAbsoluteFolder(const std::string& folder) {
  return folder.starts_with("/");
}

// The files of a folder (a native path up to a name) that are named as temporary files.
std::vector<std::string> TempNamesIn(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir)) {
    if (IsTempName(entry->d_name, kNamesIgnoreCase)) names.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  return names;
}

// Removes a temporary file whose writer is gone: a running writer holds its lock. True when the
// file is no longer there.
bool RemoveIfAbandoned(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return errno == ENOENT;
  bool gone = false;
  int err = 0;
  struct stat opened, named;
  // Only the file this descriptor holds locked: the name may have been taken again meanwhile.
  if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && LockDescriptor(fd, err) &&
      ::stat(path.c_str(), &named) == 0 && named.st_ino == opened.st_ino && named.st_dev == opened.st_dev) {
    gone = ::unlink(path.c_str()) == 0;
  }
  ::close(fd);
  return gone;
}

// Writes into a file as it stands: a regular file in place (cut to the new length and flushed), a
// device or pipe straight through.
void WriteInto(const std::string& given, const std::string& target, std::string_view bytes, bool regular) {
  const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) throw FileError(given, ReasonOf(errno));
  int err = 0;
  bool ok = WriteAll(fd, bytes, err);
  if (ok && regular && ::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) {
    err = errno;
    ok = false;
  }
  if (ok && regular && ::fsync(fd) != 0) {
    err = errno;
    ok = false;
  }
  if (::close(fd) != 0 && ok) {
    err = errno;
    ok = false;
  }
  if (!ok) throw FileError(given, ReasonOf(err));
}

#endif

// A crash between writing a temporary file and putting it in place leaves the temporary file
// behind; the next replace in that folder removes it, unless its writer still runs (it holds a lock
// on the file, which a crashed writer's system releases). A folder is listed once per process:
// leftovers come from programs that ended before it looked (this one removes its own on every
// failure), and a music folder of thousands of files is then not listed again for every producer
// written back; a leftover still locked is tried again at the next replace. A relative folder
// depends on the current directory, so it is listed every time.
template <typename Name>
void RemoveStaleTemps(const Name& folder) {
  static std::mutex mutex;
  static std::map<Name, std::vector<Name>> listed;  // folder: its temporary files still there
  auto removed = [&](const Name& candidate) { return RemoveIfAbandoned(folder + candidate); };
  if (!IsAbsoluteFolder(folder)) {
    for (const Name& candidate : TempNamesIn(folder)) removed(candidate);
    return;
  }
  const std::lock_guard<std::mutex> lock(mutex);
  auto found = listed.find(folder);
  if (found == listed.end()) found = listed.emplace(folder, TempNamesIn(folder)).first;
  std::erase_if(found->second, removed);
}

}  // namespace

void FileSystem::MapDrive(char letter, std::string nativeDir) {
  drives_[AsciiUpper(letter)] = std::move(nativeDir);
}

std::optional<std::string> FileSystem::NativePath(std::string_view path) const {
#ifdef _WIN32
  return std::string(path);
#else
  // Built in one string: every file the readers open passes through here.
  std::string native;
  std::string_view rest = path;
  if (path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':') {
    const auto drive = drives_.find(AsciiUpper(path[0]));
    if (drive == drives_.end()) return std::nullopt;
    std::string_view dir = drive->second;
    while (dir.size() > 1 && dir.back() == '/') dir.remove_suffix(1);
    rest = path.substr(2);
    native.reserve(dir.size() + 1 + rest.size());
    native = dir;
    if (!rest.empty() && rest.front() != '/' && rest.front() != '\\') native += '/';
  }
  const size_t from = native.size();
  native += rest;
  std::replace(native.begin() + static_cast<std::ptrdiff_t>(from), native.end(), '\\', '/');
  return native;
#endif
}

std::string FileSystem::KeyOfNative(std::string native) {
  if (kNamesIgnoreCase) std::transform(native.begin(), native.end(), native.begin(), AsciiUpper);
  return native;
}

FileSystem::FileStamp FileSystem::Stamp(std::string_view path) const {
  const auto native = NativePath(path);
  return native ? StampNative(*native) : FileStamp{};
}

FileSystem::FileStamp FileSystem::StampNative(const std::string& native) const {
  FileStamp stamp;
  if (native.empty()) return stamp;
#ifdef _WIN32
  if (IsDeviceName(native)) return stamp;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(native.c_str(), GetFileExInfoStandard, &data)) return stamp;
  auto join = [](DWORD high, DWORD low) { return (static_cast<uint64_t>(high) << 32) | low; };
  stamp.kind = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? FileKind::kDirectory : FileKind::kRegular;
  stamp.size = join(data.nFileSizeHigh, data.nFileSizeLow);
  stamp.modified =
      static_cast<int64_t>(join(data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime));
  stamp.identity = join(data.ftCreationTime.dwHighDateTime, data.ftCreationTime.dwLowDateTime);
#else
  struct stat st;
  if (::stat(native.c_str(), &st) != 0) return stamp;
  stamp.kind = S_ISREG(st.st_mode)   ? FileKind::kRegular
               : S_ISDIR(st.st_mode) ? FileKind::kDirectory
                                     : FileKind::kOther;
  stamp.size = static_cast<uint64_t>(st.st_size);
  stamp.modified = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  stamp.identity = static_cast<uint64_t>(st.st_ino);
  stamp.volume = static_cast<uint64_t>(st.st_dev);
#endif
  return stamp;
}

bool FileSystem::FileExists(std::string_view path) const {
  const auto native = NativePath(path);
  if (!native || native->empty()) return false;
#ifdef _WIN32
  if (IsDeviceName(*native)) return false;
  const DWORD attributes = GetFileAttributesA(native->c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
#else
  struct stat st;
  return ::stat(native->c_str(), &st) == 0 && S_ISREG(st.st_mode);
#endif
}

bool FileSystem::DirectoryExists(std::string_view path) const {
  const auto native = NativePath(path);
  if (!native || native->empty()) return false;
#ifdef _WIN32
  const DWORD attributes = GetFileAttributesA(native->c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
#else
  struct stat st;
  return ::stat(native->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
#endif
}

bool FileSystem::Delete(std::string_view path) const {
  const auto native = NativePath(path);
  if (!native || native->empty()) return true;
#ifdef _WIN32
  if (IsDeviceName(*native)) return true;
  const HANDLE probe =
      CreateFileW(Wide(*native).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (probe != INVALID_HANDLE_VALUE) {
    BY_HANDLE_FILE_INFORMATION info{};
    const bool file = GetFileType(probe) == FILE_TYPE_DISK && GetFileInformationByHandle(probe, &info) &&
                      !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    const std::wstring target = FinalPath(probe, FullPath(Wide(*native)));
    CloseHandle(probe);
    if (file) DeleteFileW(target.c_str());
  }
#else
  struct stat st;
  if (::stat(native->c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    char* real = ::realpath(native->c_str(), nullptr);
    ::unlink(real ? real : native->c_str());
    std::free(real);
  }
#endif
  return !FileExists(path);
}

FileSystem::ReadResult FileSystem::Read(std::string_view path) const {
  ReadResult result;
  const auto native = NativePath(path);
  if (!native || native->empty()) return result;
  char head[kHeadSize];
#ifdef _WIN32
  if (IsDeviceName(*native)) return result;
  // A directory cannot be opened this way: it is refused as access denied, so it reads as unreadable.
  HANDLE file =
      CreateFileA(native->c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD err = GetLastError();
    if (err != ERROR_FILE_NOT_FOUND && err != ERROR_PATH_NOT_FOUND && err != ERROR_INVALID_NAME &&
        err != ERROR_INVALID_DRIVE && err != ERROR_BAD_NETPATH && err != ERROR_BAD_NET_NAME) {
      result.status = ReadStatus::kUnreadable;
    }
    return result;
  }
  if (GetFileType(file) != FILE_TYPE_DISK) {  // a pipe or a device reached by another name
    CloseHandle(file);
    return result;
  }
  result.status = ReadStatus::kUnreadable;
  auto read = [file](char* buf, size_t n) -> long long {
    DWORD got = 0;
    if (!ReadFile(file, buf, static_cast<DWORD>(std::min<size_t>(n, 1u << 24)), &got, nullptr)) return -1;
    return got;
  };
  auto size = [file]() -> uint64_t {
    LARGE_INTEGER s;
    return GetFileSizeEx(file, &s) ? static_cast<uint64_t>(s.QuadPart) : UINT64_MAX;
  };
  auto close = [file] { CloseHandle(file); };
#else
  // Without O_NONBLOCK a named pipe would wait for a writer at the open, a terminal at the read.
  const int fd = ::open(native->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno != ENOENT && errno != ENOTDIR) result.status = ReadStatus::kUnreadable;
    return result;
  }
  // A directory opens, but cannot be read: unreadable. A device or pipe is no file at all.
  struct stat st;
  if (::fstat(fd, &st) != 0 || (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))) {
    ::close(fd);
    return result;
  }
  result.status = ReadStatus::kUnreadable;
  auto read = [fd](char* buf, size_t n) -> long long {
    for (;;) {
      const ssize_t got = ::read(fd, buf, n);
      if (got >= 0 || errno != EINTR) return got;
    }
  };
  auto size = [fd]() -> uint64_t {
    struct stat st;
    return ::fstat(fd, &st) == 0 ? static_cast<uint64_t>(st.st_size) : UINT64_MAX;
  };
  auto close = [fd] { ::close(fd); };
#endif
  const long long got = read(head, sizeof head);
  if (got < 0) {
    close();
    return result;
  }
  std::string bytes(head, static_cast<size_t>(got));
  if (static_cast<size_t>(got) == sizeof head) {
    const uint64_t sizeHint = size();
    if (sizeHint > kMaxFileSize || !ReadRest(read, sizeHint, bytes)) {
      close();
      return result;
    }
  }
  close();
  result.status = ReadStatus::kOk;
  result.bytes = std::move(bytes);
  return result;
}

void FileSystem::Replace(std::string_view path, std::string_view bytes) const {
  const std::string given(path);
  const auto native = NativePath(path);
  if (!native) throw FileError(given, "The drive is not mapped to a folder");
  if (native->empty()) throw FileError(given, "The file name is empty");
#ifdef _WIN32
  if (IsDeviceName(*native)) return WriteInto(given, Wide(*native), bytes, false);
  std::wstring target = FullPath(Wide(*native));
  bool existed = false;
  DWORD keptAttributes = 0;
  // Opening follows links: the file it reaches is the one to write.
  const HANDLE probe = CreateFileW(target.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (probe != INVALID_HANDLE_VALUE) {
    existed = true;
    const DWORD type = GetFileType(probe);
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(probe, &info) != 0;
    target = FinalPath(probe, target);
    CloseHandle(probe);
    if (type != FILE_TYPE_DISK) return WriteInto(given, target, bytes, false);
    if (known && (info.dwFileAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))) {
      throw FileError(given, "Access denied");
    }
    if (known && info.nNumberOfLinks > 1) return WriteInto(given, target, bytes, true);
    keptAttributes = known ? info.dwFileAttributes & kKeptAttributes : 0;
  }
  const std::wstring folder = target.substr(0, NameStart(target));
  RemoveStaleTemps(folder);
  std::wstring temp;
  HANDLE file = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 16 && file == INVALID_HANDLE_VALUE; ++attempt) {
    temp = folder + Wide(TempName());
    // Shared for reading and deleting, so that ReplaceFileW can take it while this handle keeps
    // the lock that tells a clean-up its writer is alive.
    file = CreateFileW(temp.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD err = GetLastError();
    // A folder that takes no new files may still let its file be written.
    if (existed && err == ERROR_ACCESS_DENIED) return WriteInto(given, target, bytes, true);
    throw FileError(given, ReasonOf(err));
  }
  LockHandle(file);
  DWORD failure = WriteAllTo(file, bytes);
  if (!failure && !FlushFileBuffers(file)) failure = GetLastError();
  // ReplaceFileW refuses a file that any handle holds open (under Wine even one open for reading
  // alone), so the lock ends here; from now on the fresh write time tells a clean-up that the file
  // is a live writer's (RemoveIfAbandoned).
  UnlockHandle(file);
  CloseHandle(file);
  if (!failure && existed &&
      !ReplaceFileW(target.c_str(), temp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                    nullptr)) {
    failure = GetLastError();
    // The old file went meanwhile, or (this error, without a backup name) ReplaceFileW removed it
    // and left the new one waiting: it is then put in place by a rename.
    if (failure == ERROR_UNABLE_TO_MOVE_REPLACEMENT || failure == ERROR_FILE_NOT_FOUND) {
      existed = false;
      failure = 0;
    }
  }
  if (!failure && !existed &&
      !MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    failure = GetLastError();
  }
  if (failure) DeleteFileW(temp.c_str());
  // Wine's ReplaceFileW keeps no hidden or system attribute; Windows' does, and then this does nothing.
  if (!failure && keptAttributes &&
      (GetFileAttributesW(target.c_str()) & kKeptAttributes) != keptAttributes) {
    SetFileAttributesW(target.c_str(), keptAttributes);
  }
  if (failure) throw FileError(given, ReasonOf(failure));
#else
  std::string target;
  int err = 0;
  struct stat st;
  const bool existed = ::stat(native->c_str(), &st) == 0;
  if (existed && S_ISDIR(st.st_mode)) throw FileError(given, "Access denied");
  // Opened by its own name, which also reaches what /dev/stdout and /proc/self/fd/N stand for.
  if (existed && !S_ISREG(st.st_mode)) return WriteInto(given, *native, bytes, false);
  if (existed) {
    char* real = ::realpath(native->c_str(), nullptr);
    if (real) {
      target = real;
      std::free(real);
    }
  }
  if (target.empty() && !ResolveLinks(*native, target, err)) throw FileError(given, ReasonOf(err));
  // rename() would replace a file without write permission; refuse it as Windows refuses a
  // read-only file. The mode bits decide, since access() says yes to root for everything.
  if (existed && ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
                  (::access(target.c_str(), W_OK) != 0 && errno == EACCES))) {
    throw FileError(given, "Access denied");
  }
  if (existed && st.st_nlink > 1) return WriteInto(given, target, bytes, true);
  const std::string folder = target.substr(0, NameStart(target));
  RemoveStaleTemps(folder);
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temp = folder + TempName();
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
    if (fd < 0) continue;
    // The lock tells a clean-up that this writer is alive; one that found the file in the moment
    // before it was taken may have removed it, so a name that no longer holds this file is dropped.
    struct stat opened, named;
    int lockErr = 0;
    if (LockDescriptor(fd, lockErr) && ::fstat(fd, &opened) == 0 &&
        (::stat(temp.c_str(), &named) != 0 || named.st_ino != opened.st_ino ||
         named.st_dev != opened.st_dev)) {
      ::close(fd);
      fd = -1;
    }
  }
  if (fd < 0) {
    // A folder that takes no new files may still let its file be written.
    if (existed && (errno == EACCES || errno == EPERM)) return WriteInto(given, target, bytes, true);
    throw FileError(given, ReasonOf(errno));
  }
  bool ok = WriteAll(fd, bytes, err);
  if (ok && existed) {
    // The owner and group stay where this process may set them (root may; a user may keep the
    // group when a member of it); the mode stays in any case, after chown, which may clear bits.
    if ((st.st_uid != ::geteuid() || st.st_gid != ::getegid()) && ::fchown(fd, st.st_uid, st.st_gid) != 0) {
      if (::fchown(fd, static_cast<uid_t>(-1), st.st_gid) != 0) {
        // Nothing more this process may do: the file becomes its own.
      }
    }
    if (::fchmod(fd, st.st_mode & 07777) != 0) {
      err = errno;
      ok = false;
    }
  }
  if (ok && ::fsync(fd) != 0) {
    err = errno;
    ok = false;
  }
  if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
    err = errno;
    ok = false;
  }
  if (!ok) ::unlink(temp.c_str());
  // Closed after the rename: until then the lock says the temporary file is a live writer's.
  if (::close(fd) != 0 && ok) {
    err = errno;
    ok = false;
  }
  if (!ok) throw FileError(given, ReasonOf(err));
  // Make the rename itself durable.
  const int dirFd = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
#endif
}

void FileSystem::CheckReplaceable(std::string_view path) const {
  const std::string given(path);
  const auto native = NativePath(path);
  if (!native) throw FileError(given, "The drive is not mapped to a folder");
  if (native->empty()) throw FileError(given, "The file name is empty");
#ifdef _WIN32
  if (IsDeviceName(*native)) return;
  const DWORD attributes = GetFileAttributesA(native->c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) throw FileError(given, "Access denied");
    return;
  }
  const size_t cut = native->find_last_of("\\/:");
  if (cut == std::string::npos) return;  // in the current folder
  const std::string folder = native->substr(0, cut + 1);
  const DWORD folderAttributes = GetFileAttributesA(folder.c_str());
  if (folderAttributes == INVALID_FILE_ATTRIBUTES || !(folderAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    throw FileError(given, "The folder does not exist");
  }
#else
  struct stat st;
  if (::stat(native->c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) throw FileError(given, "Access denied");
    return;
  }
  std::string target;
  int err = 0;
  if (!ResolveLinks(*native, target, err)) throw FileError(given, ReasonOf(err));
  if (::stat(FolderOf(target).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    throw FileError(given, "The folder does not exist");
  }
#endif
}

std::optional<FileLock> FileSystem::TryLockExclusive(std::string_view path) const {
  const std::string given(path);
  const auto native = NativePath(path);
  if (!native) throw FileError(given, "The drive is not mapped to a folder");
  if (native->empty()) throw FileError(given, "The file name is empty");
#ifdef _WIN32
  if (IsDeviceName(*native)) throw FileError(given, "The name is reserved for a device");
  const HANDLE file = CreateFileA(native->c_str(), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw FileError(given, ReasonOf(GetLastError()));
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    throw FileError(given, "Access denied");
  }
  if (LockHandle(file)) return FileLock(reinterpret_cast<std::intptr_t>(file));
  const DWORD err = GetLastError();
  CloseHandle(file);
  if (err == ERROR_LOCK_VIOLATION || err == ERROR_SHARING_VIOLATION || err == ERROR_IO_PENDING)
    return std::nullopt;
  throw FileError(given, ReasonOf(err));
#else
  // A new lock file is open to every user: a scheduled job and the operator share the station.
  int fd = ::open(native->c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd >= 0) {
    ::fchmod(fd, 0666);
  } else if (errno == EEXIST) {
    fd = ::open(native->c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  }
  if (fd < 0) throw FileError(given, ReasonOf(errno));
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw FileError(given, "Access denied");
  }
  int err = 0;
  if (LockDescriptor(fd, err)) return FileLock(fd);
  ::close(fd);
  if (err == EAGAIN || err == EACCES) return std::nullopt;
  throw FileError(given, ReasonOf(err));
#endif
}

FileLock::FileLock(FileLock&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    FileLock gone(std::move(*this));
    handle_ = std::exchange(other.handle_, -1);
  }
  return *this;
}

FileLock::~FileLock() {
  if (handle_ == -1) return;
#ifdef _WIN32
  const HANDLE file = reinterpret_cast<HANDLE>(handle_);
  UnlockHandle(file);
  CloseHandle(file);
#else
  ::close(static_cast<int>(handle_));
#endif
}

void FileSystem::ProbeNewFile(std::string_view path) const {
  const std::string given(path);
  const auto native = NativePath(path);
  if (!native) throw FileError(given, "The drive is not mapped to a folder");
  if (native->empty()) throw FileError(given, "The file name is empty");
#ifdef _WIN32
  const std::wstring target = FullPath(Wide(*native));
  const std::wstring folder = target.substr(0, NameStart(target));
  std::wstring probe;
  HANDLE file = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 16 && file == INVALID_HANDLE_VALUE; ++attempt) {
    probe = folder + Wide(TempName());
    file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (file == INVALID_HANDLE_VALUE) throw FileError(given, ReasonOf(GetLastError()));
  CloseHandle(file);
  DeleteFileW(probe.c_str());
#else
  const std::string folder = native->substr(0, NameStart(*native));
  std::string probe;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    probe = folder + TempName();
    fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) throw FileError(given, ReasonOf(errno));
  ::close(fd);
  ::unlink(probe.c_str());
#endif
}

}  // namespace tq8
