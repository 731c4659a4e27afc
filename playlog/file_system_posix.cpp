// The POSIX half of the file-system layer: playout paths mapped to native ones, fcntl locks on the
// open file description, replacement by rename within the folder.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "playlog/file_error.h"
#include "playlog/file_system.h"
#include "playlog/file_system_common.h"
#include "playlog/folder_listings.h"
#include "playlog/playout_path.h"
#include "playlog/text.h"

namespace tq8 {

using namespace file_system_detail;

namespace {

FileReason ReasonOf(int err) {
  switch (err) {
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return FileProblem::kAccessDenied;
    case ENOENT:
    case ENOTDIR:
      return FileProblem::kFolderMissing;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return FileProblem::kDiskFull;
    default:
      return FileReason(std::strerror(err), static_cast<unsigned long>(err));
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

size_t NameStart(std::string_view native) {
  const size_t slash = native.rfind('/');
  return slash == std::string_view::npos ? 0 : slash + 1;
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

// Creates a new temporary file in folder (its name in temp) and takes the lock that tells a
// clean-up its writer is alive. The descriptor, or -1 with errno set.
int CreateTemp(const std::string& folder, std::string& temp) {
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temp = folder + TempName();
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
    if (fd < 0) continue;
    // A clean-up that found the file in the moment before the lock was taken may have removed it,
    // so a name that no longer holds this file is dropped.
    struct stat opened, named;
    int lockErr = 0;
    if (LockDescriptor(fd, lockErr) && ::fstat(fd, &opened) == 0 &&
        (::stat(temp.c_str(), &named) != 0 || named.st_ino != opened.st_ino ||
         named.st_dev != opened.st_dev)) {
      ::close(fd);
      fd = -1;
    }
  }
  return fd;
}

}  // namespace

bool file_system_detail::IsAbsoluteFolder(const std::string& folder) {
  return folder.starts_with("/");
}

// The files of a folder (a native path up to a name) that are named as temporary files.
std::vector<std::string> file_system_detail::TempNamesIn(const std::string& folder) {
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
bool file_system_detail::RemoveIfAbandoned(const std::string& path) {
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

namespace {

// A drive letter and colon, or two separators: a path on a root (or meant to be, as "\\?\x" is).
bool OnRootForm(std::string_view path) {
  const auto separator = [](char c) { return c == '\\' || c == '/'; };
  return (path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':') ||
         (path.size() >= 2 && separator(path[0]) && separator(path[1]));
}

std::string Joined(std::string folder, std::string_view name) {
  if (!folder.ends_with('/')) folder += '/';
  return folder += name;
}

// The names found one by one from folder: each the exact entry, or else the one that differs
// only in letter case; nullopt when a name has neither.
std::optional<std::string> FoundIgnoringCase(std::string folder, const std::vector<std::string>& names,
                                             FolderListings* listings) {
  for (const std::string& name : names) {
    std::optional<FolderListing> own;
    const FolderListing& listing = listings ? listings->List(folder) : own.emplace(FolderEntries(folder));
    const std::string* match = listing.Match(name);
    if (!match) return std::nullopt;
    folder = Joined(std::move(folder), *match);
  }
  return folder;
}

}  // namespace

std::vector<std::string> file_system_detail::FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(dir);
  return names;
}

const std::string* FileSystem::RootFolder(std::string_view path, PlayoutPath& parsed) const {
  parsed = ParsePlayoutPath(path);
  if (parsed.root == PlayoutPath::Root::kNone) return nullptr;
  const auto found = roots_.find(parsed.rootKey);
  return found == roots_.end() ? nullptr : &found->second;
}

std::optional<std::string> FileSystem::NativePath(std::string_view path) const {
  if (!OnRootForm(path)) {
    std::string native(path);
    std::replace(native.begin(), native.end(), '\\', '/');
    return native;
  }
  PlayoutPath parsed;
  const std::string* folder = RootFolder(path, parsed);
  if (!folder || parsed.device) return std::nullopt;
  std::string native = *folder;
  for (const std::string& name : parsed.names) native = Joined(std::move(native), name);
  return native;
}

std::optional<std::string> FileSystem::ReachedPath(std::string_view path) const {
  std::optional<std::string> native = NativePath(path);
  if (!native || !OnRootForm(path)) return native;
  struct stat st;
  if (::lstat(native->c_str(), &st) == 0 || (errno != ENOENT && errno != ENOTDIR)) return native;
  PlayoutPath parsed;
  const std::string* folder = RootFolder(path, parsed);
  std::optional<std::string> found = FoundIgnoringCase(*folder, parsed.names, listings_.get());
  return found ? found : native;
}

std::optional<FileSystem::Located> FileSystem::Locate(std::string_view path) const {
  std::optional<std::string> native = NativePath(path);
  if (!native) return std::nullopt;
  Located located{std::move(*native), {}};
  located.stamp = StampNative(located.native);
  if (located.stamp.kind != FileKind::kNone || !OnRootForm(path)) return located;
  PlayoutPath parsed;
  const std::string* folder = RootFolder(path, parsed);
  if (std::optional<std::string> found = FoundIgnoringCase(*folder, parsed.names, listings_.get())) {
    located.native = std::move(*found);
    located.stamp = StampNative(located.native);
  }
  return located;
}

bool FileSystem::NamesPlayoutFile(std::string_view path) const {
  return path == ".ini" || (OnRootForm(path) && NativePath(path).has_value());
}

std::string FileSystem::UnmappedRoot(std::string_view path) const {
  if (!OnRootForm(path)) return {};
  PlayoutPath parsed;
  if (RootFolder(path, parsed) || parsed.root == PlayoutPath::Root::kNone) return {};
  if (parsed.root == PlayoutPath::Root::kDrive) return std::string(1, AsciiUpper(path[0])) + ":";
  // "\\server\share" as the path spells them.
  std::string root = Cp1250ToUtf8(path);
  size_t end = root.find_first_of("\\/", 2);
  end = root.find_first_of("\\/", end + 1);
  root.resize(std::min(end, root.size()));
  std::replace(root.begin(), root.end(), '/', '\\');
  return root;
}

FileSystem::FileStamp FileSystem::StampNative(const std::string& native) const {
  FileStamp stamp;
  if (native.empty()) return stamp;
  struct stat st;
  if (::stat(native.c_str(), &st) != 0) return stamp;
  stamp.kind = S_ISREG(st.st_mode)   ? FileKind::kRegular
               : S_ISDIR(st.st_mode) ? FileKind::kDirectory
                                     : FileKind::kOther;
  stamp.size = static_cast<uint64_t>(st.st_size);
  stamp.modified = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  stamp.identity = static_cast<uint64_t>(st.st_ino);
  stamp.volume = static_cast<uint64_t>(st.st_dev);
  return stamp;
}

bool FileSystem::FileExists(std::string_view path) const {
  const auto native = ReachedPath(path);
  if (!native || native->empty()) return false;
  struct stat st;
  return ::stat(native->c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FileSystem::DirectoryExists(std::string_view path) const {
  const auto native = ReachedPath(path);
  if (!native || native->empty()) return false;
  struct stat st;
  return ::stat(native->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileSystem::Delete(std::string_view path) const {
  const auto native = ReachedPath(path);
  if (!native || native->empty()) return true;
  struct stat st;
  if (::stat(native->c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    char* real = ::realpath(native->c_str(), nullptr);
    ::unlink(real ? real : native->c_str());
    std::free(real);
  }
  return !FileExists(path);
}

FileSystem::ReadResult FileSystem::Read(std::string_view path) const {
  const auto native = ReachedPath(path);
  return native ? ReadNative(*native) : ReadResult{};
}

FileSystem::ReadResult FileSystem::ReadNative(const std::string& native) const {
  ReadResult result;
  if (native.empty()) return result;
  // Without O_NONBLOCK a named pipe would wait for a writer at the open, a terminal at the read.
  const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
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
  return ReadOpened(read, size, close, std::move(result));
}

void FileSystem::Replace(std::string_view path, std::string_view bytes) const {
  const std::string given(path);
  const std::string native = NativeForWriting(*this, given);
  std::string target;
  int err = 0;
  struct stat st;
  const bool existed = ::stat(native.c_str(), &st) == 0;
  if (existed && S_ISDIR(st.st_mode)) throw FileError(given, FileProblem::kAccessDenied);
  // Opened by its own name, which also reaches what /dev/stdout and /proc/self/fd/N stand for.
  if (existed && !S_ISREG(st.st_mode)) return WriteInto(given, native, bytes, false);
  if (existed) {
    char* real = ::realpath(native.c_str(), nullptr);
    if (real) {
      target = real;
      std::free(real);
    }
  }
  if (target.empty() && !ResolveLinks(native, target, err)) throw FileError(given, ReasonOf(err));
  // rename() would replace a file without write permission; refuse it as Windows refuses a
  // read-only file. The mode bits decide, since access() says yes to root for everything.
  if (existed && ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
                  (::access(target.c_str(), W_OK) != 0 && errno == EACCES))) {
    throw FileError(given, FileProblem::kAccessDenied);
  }
  if (existed && st.st_nlink > 1) return WriteInto(given, target, bytes, true);
  const std::string folder = target.substr(0, NameStart(target));
  RemoveStaleTemps(staleTemps_.get(), folder);
  std::string temp;
  int fd = CreateTemp(folder, temp);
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
}

void FileSystem::CheckReplaceable(std::string_view path) const {
  const std::string given(path);
  const std::string native = NativeForWriting(*this, given);
  struct stat st;
  if (::stat(native.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) throw FileError(given, FileProblem::kAccessDenied);
    return;
  }
  std::string target;
  int err = 0;
  if (!ResolveLinks(native, target, err)) throw FileError(given, ReasonOf(err));
  if (::stat(FolderOf(target).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    throw FileError(given, FileProblem::kFolderMissing);
  }
}

std::optional<FileLock> FileSystem::TryLockExclusive(std::string_view path) const {
  const std::string given(path);
  const std::string native = NativeForWriting(*this, given);
  // A new lock file is open to every user: a scheduled job and the operator share the station.
  int fd = ::open(native.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd >= 0) {
    ::fchmod(fd, 0666);
  } else if (errno == EEXIST) {
    fd = ::open(native.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  }
  if (fd < 0) throw FileError(given, ReasonOf(errno));
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw FileError(given, FileProblem::kAccessDenied);
  }
  int err = 0;
  if (LockDescriptor(fd, err)) return FileLock(fd);
  ::close(fd);
  if (err == EAGAIN || err == EACCES) return std::nullopt;
  throw FileError(given, ReasonOf(err));
}

FileLock::~FileLock() {
  if (handle_ == -1) return;
  ::close(static_cast<int>(handle_));
}

void FileSystem::ProbeNewFile(std::string_view path) const {
  const std::string given(path);
  const std::string native = NativeForWriting(*this, given);
  const std::string folder = native.substr(0, NameStart(native));
  std::string probe;
  const int fd = CreateTemp(folder, probe);
  if (fd < 0) throw FileError(given, ReasonOf(errno));
  ::unlink(probe.c_str());
  ::close(fd);
}

}  // namespace tq8
