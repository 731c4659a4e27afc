// The POSIX half of the file-system layer: writes by name (a file replaced by a temporary file
// renamed in its place, written in place, deleted) and the shared last step of every replace.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "playlog/file_error.h"
#include "playlog/file_system.h"
#include "playlog/file_system_common.h"
#include "playlog/playout_path.h"
#include "playlog/posix/shared.h"
#include "playlog/posix/system_calls.h"

namespace tq8 {

using namespace file_system_detail;
using namespace posix;

namespace {

bool WriteAll(int fd, std::string_view bytes, int& err) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = sys.write(fd, p, left);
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

// Writes every piece the writer makes; after a failure the rest are dropped. The bytes written.
uint64_t WriteProduced(int fd, const FileSystem::ByteWriter& bytes, bool& ok, int& err) {
  uint64_t total = 0;
  bytes([&](std::string_view piece) {
    if (ok) ok = WriteAll(fd, piece, err);
    total += piece.size();
  });
  return total;
}

// Follows symbolic links to a file that does not exist yet: a dangling link's missing target.
bool ResolveLinks(std::string native, std::string& target, int& err) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (sys.lstat(native.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      target = std::move(native);
      return true;
    }
    std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 4095) + 1, '\0');
    const ssize_t n = sys.readlink(native.c_str(), link.data(), link.size());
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

// As root, a symbolic link on the way to a file written by name (the report, a CSV) is followed only
// when root or the owner of the folder holding it owns it, in every folder (the system's own rule
// covers sticky folders only): else a user who may write the folder could steer root's write to
// any file. A user's own write follows every link, since it cannot reach more than the user can.
void RefuseForeignLinks(const std::string& given, std::string native) {
  if (::geteuid() != 0) return;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (sys.lstat(native.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return;
    struct stat folder;
    if (st.st_uid != 0 && (sys.stat(FolderOf(native).c_str(), &folder) != 0 || folder.st_uid != st.st_uid)) {
      throw FileError(given, FileProblem::kForeignLink);
    }
    std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 4095) + 1, '\0');
    const ssize_t n = sys.readlink(native.c_str(), link.data(), link.size());
    if (n < 0) return;
    link.resize(static_cast<size_t>(n));
    native = link.starts_with('/') ? link : FolderOf(native) + "/" + link;
  }
}

// Writes into a file as it stands (WriteIntoOpened), opened by its name.
void WriteInto(const std::string& given, const std::string& target, const FileSystem::ByteWriter& bytes,
               bool regular) {
  const int fd = sys.open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY, 0);
  if (fd < 0) throw FileError(given, ReasonOf(errno));
  WriteIntoOpened(given, fd, bytes, regular);
}

}  // namespace

void posix::WriteIntoOpened(const std::string& given, int fd, const FileSystem::ByteWriter& bytes, bool regular) {
  int err = 0;
  bool ok = true;
  uint64_t size = 0;
  try {
    size = WriteProduced(fd, bytes, ok, err);
  } catch (...) {
    sys.close(fd);
    throw;
  }
  if (ok && regular && sys.ftruncate(fd, static_cast<off_t>(size)) != 0) {
    err = errno;
    ok = false;
  }
  if (ok && regular && sys.fsync(fd) != 0) {
    err = errno;
    ok = false;
  }
  if (sys.close(fd) != 0 && ok) {
    err = errno;
    ok = false;
  }
  if (!ok) throw FileError(given, ReasonOf(err));
}

void posix::PutInPlace(const std::string& given, const NewTemp& created, int dirFd, const std::string& temp,
                              const std::string& target, const FileSystem::ByteWriter& bytes, const struct stat* old,
                       const std::function<bool()>& unchanged) {
  const int fd = created.fd;
  int err = 0;
  bool ok = true;
  try {
    WriteProduced(fd, bytes, ok, err);
  } catch (...) {
    sys.unlinkat(dirFd, temp.c_str(), 0);
    UntrackTemp(created.slot);
    sys.close(fd);
    throw;
  }
  if (ok && !old && ::geteuid() == 0) {
    // A new file root makes belongs to whom its folder belongs to, so that the station's own user can
    // write it next; a set-group-ID folder's group comes with it.
    struct stat folder {};
    const bool looked = dirFd == AT_FDCWD ? sys.stat(FolderOf(temp).c_str(), &folder) == 0 : sys.fstat(dirFd, &folder) == 0;
    if (looked && (folder.st_uid != 0 || folder.st_gid != 0) && sys.fchown(fd, folder.st_uid, folder.st_gid) != 0) {
      err = errno;
      ok = false;
    }
  }
  if (ok && old) {
    // The owner and group stay where this process may set them (root may; a user may keep the
    // group when a member of it); the mode stays in any case, after chown, which may clear bits.
    if ((old->st_uid != ::geteuid() || old->st_gid != ::getegid()) && sys.fchown(fd, old->st_uid, old->st_gid) != 0) {
      if (sys.fchown(fd, static_cast<uid_t>(-1), old->st_gid) != 0) {
        // Nothing more this process may do: the file becomes its own.
      }
    }
    if (sys.fchmod(fd, old->st_mode & 07777) != 0) {
      err = errno;
      ok = false;
    }
  }
  if (ok && sys.fsync(fd) != 0) {
    err = errno;
    ok = false;
  }
  const bool changed = ok && unchanged && !unchanged();
  if (ok && !changed && sys.renameat(dirFd, temp.c_str(), dirFd, target.c_str()) != 0) {
    err = errno;
    ok = false;
  }
  if (!ok || changed) sys.unlinkat(dirFd, temp.c_str(), 0);
  UntrackTemp(created.slot);
  if (changed) {
    sys.close(fd);
    throw ChangedMeanwhile{};
  }
  // Closed after the rename: until then the lock says the temporary file is a live writer's.
  if (sys.close(fd) != 0 && ok) {
    err = errno;
    ok = false;
  }
  if (!ok) throw FileError(given, ReasonOf(err));
}

void FileSystem::RefuseLink(std::string_view path) const {
  const auto native = ReachedPath(path);
  struct stat st;
  if (!native || native->empty() || sys.lstat(native->c_str(), &st) != 0) return;
  // A second name of the file is a link as much as a symbolic one: it may be another user's file.
  if (S_ISLNK(st.st_mode) || (S_ISREG(st.st_mode) && st.st_nlink > 1)) {
    throw FileError(std::string(path), FileProblem::kLinkInPlace);
  }
  if (!S_ISREG(st.st_mode)) throw FileError(std::string(path), FileProblem::kNotPlainFile);
}

bool FileSystem::Delete(std::string_view path, Links links) const {
  const auto native = ReachedPath(path);
  if (!native || native->empty()) return true;
  struct stat st;
  if (links == Links::kRefuse) {
    if (sys.lstat(native->c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
      throw FileError(std::string(path), FileProblem::kLinkInPlace, FileAction::kDelete);
    }
    // The name itself: a link swapped in since is what goes, its target stays.
    if (sys.lstat(native->c_str(), &st) == 0 && S_ISREG(st.st_mode)) sys.unlink(native->c_str());
    return sys.lstat(native->c_str(), &st) != 0;
  }
  if (sys.stat(native->c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    char* real = ::realpath(native->c_str(), nullptr);
    sys.unlink(real ? real : native->c_str());
    std::free(real);
  }
  return !FileExists(path);
}

void FileSystem::ReplaceChecked(std::string_view path, const ByteWriter& bytes,
                                const std::function<bool()>& unchanged, Links links) const {
  const std::string given(path);
  if (OnRootForm(path)) {
    PlayoutPath parsed;
    const std::string* folder = RootFolder(path, parsed);
    if (!folder) throw FileError(given, FileProblem::kDriveNotMapped);
    if (parsed.device) throw FileError(given, FileProblem::kDeviceName);
    if (parsed.forbidden) throw FileError(given, FileProblem::kInvalidName);
    return ReplaceBeneath(given, *folder, std::move(parsed.names), bytes, true, unchanged, listings_.get(),
                          staleTemps_.get(), folderSyncs_.get());
  }
  if (path == kShortNameSidecar) {
    if (baseFolder_.empty()) throw FileError(given, FileProblem::kNoMappedRoot);
    return ReplaceBeneath(given, baseFolder_, {std::string(kShortNameSidecar)}, bytes, true, unchanged);
  }
  const std::string native = NativeForWriting(*this, given);
  if (links == Links::kRefuse) {
    RefuseLink(path);
    const size_t start = NameStart(native);
    return ReplaceBeneath(given, start == 0 ? "." : native.substr(0, start), {native.substr(start)}, bytes, false,
                          unchanged);
  }
  RefuseForeignLinks(given, native);
  std::string target;
  int err = 0;
  struct stat st;
  const bool existed = sys.stat(native.c_str(), &st) == 0;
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
                  (sys.access(target.c_str(), W_OK) != 0 && errno == EACCES))) {
    throw FileError(given, FileProblem::kAccessDenied);
  }
  if (existed && st.st_nlink > 1) {
    // As root, only a file its folder's owner owns: another name of it may be any file of the system
    // that a user linked here.
    struct stat folder {};
    if (::geteuid() == 0 && (sys.stat(FolderOf(target).c_str(), &folder) != 0 || st.st_uid != folder.st_uid)) {
      throw FileError(given, FileProblem::kForeignLink);
    }
    StillUnchanged(unchanged);
    return WriteInto(given, target, bytes, true);
  }
  const std::string folder = target.substr(0, NameStart(target));
  RemoveStaleTemps(staleTemps_.get(), folder);
  std::string temp;
  const NewTemp created = CreateTemp(folder, temp);
  const int fd = created.fd;
  if (fd < 0) {
    // A folder that takes no new files may still let its file be written.
    if (existed && (errno == EACCES || errno == EPERM)) {
      StillUnchanged(unchanged);
      return WriteInto(given, target, bytes, true);
    }
    throw FileError(given, ReasonOf(errno));
  }
  PutInPlace(given, created, AT_FDCWD, temp, target, bytes, existed ? &st : nullptr, unchanged);
  // Make the rename itself durable.
  const int dirFd = sys.open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (dirFd >= 0) {
    sys.fsync(dirFd);
    sys.close(dirFd);
  }
}

void FileSystem::CheckReplaceable(std::string_view path) const {
  const std::string given(path);
  const std::string native = NativeForWriting(*this, given);
  RefuseForeignLinks(given, native);
  struct stat st;
  if (sys.stat(native.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) throw FileError(given, FileProblem::kIsFolder);
    if (!S_ISREG(st.st_mode)) return;  // a device or a pipe is written as it is
    // Opened for writing and closed again: nothing in it changes.
    const int fd = sys.open(native.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0);
    if (fd < 0) {
      if (errno == EACCES || errno == EPERM || errno == EROFS) throw FileError(given, FileProblem::kReadOnly);
      throw FileError(given, ReasonOf(errno));
    }
    sys.close(fd);
    return;
  }
  std::string target;
  int err = 0;
  if (!ResolveLinks(native, target, err)) throw FileError(given, ReasonOf(err));
  // Only a folder that is not there is missing: a look that fails otherwise (an I/O error, a lost
  // share) tells why.
  if (sys.stat(FolderOf(target).c_str(), &st) != 0) {
    const int err = errno;
    if (err != ENOENT && err != ENOTDIR) throw FileError(given, ReasonOf(err));
    throw FileError(given, FileProblem::kFolderMissing);
  }
  if (!S_ISDIR(st.st_mode)) throw FileError(given, FileProblem::kFolderMissing);
  ProbeNewFile(given);
}

}  // namespace tq8
