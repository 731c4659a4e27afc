#include "playlog/file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <random>
#include <string_view>
#include <vector>

#include "playlog/file_error.h"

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

char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr std::string_view kTempMark = ".tmp";
constexpr size_t kTempDigits = 12;

std::string TempSuffix() {
  static std::mt19937_64 generator{std::random_device{}()};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string suffix(kTempMark);
  uint64_t r = generator();
  for (size_t i = 0; i < kTempDigits; ++i, r >>= 4) suffix += kHex[r & 15];
  return suffix;
}

// True when name is a file name, ".tmp" and twelve lower-case hexadecimal digits, as Replace names
// its temporary files.
bool IsTempName(std::string_view name) {
  if (name.size() <= kTempMark.size() + kTempDigits) return false;
  const std::string_view tail = name.substr(name.size() - kTempMark.size() - kTempDigits);
  return tail.starts_with(kTempMark) && std::all_of(tail.begin() + kTempMark.size(), tail.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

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

// Where the name begins in a native path: after its last separator or its drive.
size_t NameStart(const std::string& native) {
  const size_t cut = native.find_last_of("\\/:");
  return cut == std::string::npos ? 0 : cut + 1;
}

bool IsAbsoluteFolder(const std::string& folder) {
  return folder.starts_with("\\\\") ||
         (folder.size() >= 3 && folder[1] == ':' && (folder[2] == '\\' || folder[2] == '/'));
}

// The files of a folder (a native path up to a name) that are named as temporary files.
std::vector<std::string> TempNamesIn(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA((folder + "*" + std::string(kTempMark) + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsTempName(found.cFileName)) {
      names.emplace_back(found.cFileName);
    }
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return names;
}

bool RemoveFile(const std::string& path) {
  return DeleteFileA(path.c_str()) != 0;
}

#else

bool IsAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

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

constexpr bool kNamesIgnoreCase = false;

size_t NameStart(const std::string& native) {
  const size_t slash = native.rfind('/');
  return slash == std::string::npos ? 0 : slash + 1;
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
    if (IsTempName(entry->d_name)) names.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  return names;
}

bool RemoveFile(const std::string& path) {
  return ::unlink(path.c_str()) == 0;
}

#endif

// A crash between writing a temporary file and renaming it leaves the temporary file behind; the
// next replace of the same file removes it. A folder is listed once per process: leftovers come
// from programs that ended before it looked (this one removes its own on every failure), and a
// music folder of thousands of files is then not listed again for every producer written back.
// A relative folder depends on the current directory, so it is listed every time. Two programs
// replacing one file at the same moment are not provided for.
void RemoveStaleTemps(const std::string& native) {
  static std::mutex mutex;
  static std::map<std::string, std::vector<std::string>> listed;  // folder: its temporary files
  const size_t start = NameStart(native);
  const std::string folder = native.substr(0, start);
  const std::string_view name = std::string_view(native).substr(start);
  if (name.empty()) return;
  auto removeIfLeftover = [&](const std::string& candidate) {
    if (candidate.size() != name.size() + kTempMark.size() + kTempDigits) return false;
    for (size_t i = 0; i < name.size(); ++i) {
      if (kNamesIgnoreCase ? AsciiUpper(candidate[i]) != AsciiUpper(name[i]) : candidate[i] != name[i])
        return false;
    }
    return RemoveFile(folder + candidate);
  };
  if (!IsAbsoluteFolder(folder)) {
    for (const std::string& candidate : TempNamesIn(folder)) removeIfLeftover(candidate);
    return;
  }
  const std::lock_guard<std::mutex> lock(mutex);
  auto found = listed.find(folder);
  if (found == listed.end()) found = listed.emplace(folder, TempNamesIn(folder)).first;
  std::erase_if(found->second, removeIfLeftover);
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
  return ::stat(native->c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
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
  DeleteFileA(native->c_str());
#else
  ::unlink(native->c_str());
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
  result.status = ReadStatus::kUnreadable;
  // A directory opens, but reading it fails (EISDIR): unreadable.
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
  if (IsDeviceName(*native)) throw FileError(given, "The name is reserved for a device");
  const DWORD attributes = GetFileAttributesA(native->c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))) {
    throw FileError(given, "Access denied");
  }
  RemoveStaleTemps(*native);
  std::string temp;
  HANDLE file = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 16 && file == INVALID_HANDLE_VALUE; ++attempt) {
    temp = *native + TempSuffix();
    file = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (file == INVALID_HANDLE_VALUE) throw FileError(given, ReasonOf(GetLastError()));
  DWORD failure = 0;
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0 && !failure) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(left, 1u << 24));
    DWORD written = 0;
    if (!WriteFile(file, p, chunk, &written, nullptr) || written == 0) {
      failure = GetLastError();
      if (!failure) failure = ERROR_WRITE_FAULT;
    }
    p += written;
    left -= written;
  }
  if (!failure && !FlushFileBuffers(file)) failure = GetLastError();
  CloseHandle(file);
  if (!failure &&
      !MoveFileExA(temp.c_str(), native->c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    failure = GetLastError();
  }
  if (failure) {
    DeleteFileA(temp.c_str());
    throw FileError(given, ReasonOf(failure));
  }
#else
  struct stat st;
  bool existed = false;
  if (::stat(native->c_str(), &st) == 0) {
    existed = true;
    // rename() would replace a file without write permission; refuse it as Windows refuses a
    // read-only file. The mode bits decide, since access() says yes to root for everything.
    if (S_ISDIR(st.st_mode) || (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
        (::access(native->c_str(), W_OK) != 0 && errno == EACCES)) {
      throw FileError(given, "Access denied");
    }
  }
  RemoveStaleTemps(*native);
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temp = *native + TempSuffix();
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) throw FileError(given, ReasonOf(errno));
  int err = 0;
  bool ok = WriteAll(fd, bytes, err);
  if (ok && existed && ::fchmod(fd, st.st_mode & 07777) != 0) {
    err = errno;
    ok = false;
  }
  if (ok && ::fsync(fd) != 0) {
    err = errno;
    ok = false;
  }
  if (::close(fd) != 0 && ok) {
    err = errno;
    ok = false;
  }
  if (ok && ::rename(temp.c_str(), native->c_str()) != 0) {
    err = errno;
    ok = false;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    throw FileError(given, ReasonOf(err));
  }
  // Make the rename itself durable.
  const int dirFd = ::open(FolderOf(*native).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
#endif
}

void FileSystem::ProbeNewFile(std::string_view path) const {
  const std::string given(path);
  const auto native = NativePath(path);
  if (!native) throw FileError(given, "The drive is not mapped to a folder");
  if (native->empty()) throw FileError(given, "The file name is empty");
#ifdef _WIN32
  std::string probe;
  HANDLE file = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 16 && file == INVALID_HANDLE_VALUE; ++attempt) {
    probe = *native + TempSuffix();
    file = CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (file == INVALID_HANDLE_VALUE) throw FileError(given, ReasonOf(GetLastError()));
  CloseHandle(file);
  DeleteFileA(probe.c_str());
#else
  std::string probe;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    probe = *native + TempSuffix();
    fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) throw FileError(given, ReasonOf(errno));
  ::close(fd);
  ::unlink(probe.c_str());
#endif
}

}  // namespace tq8
