// The POSIX half of the file-system layer: the confined replace of a file under a root's folder (a
// sidecar's write-back), a walk through folder handles from that folder and a write that uses
// the folder handle, name and status the walk ends on.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "playlog/file_error.h"
#include "playlog/file_system.h"
#include "playlog/file_system_common.h"
#include "playlog/folder_listings.h"
#include "playlog/posix/shared.h"
#include "playlog/posix/system_calls.h"

namespace tq8 {

using namespace file_system_detail;
using namespace posix;

namespace {

// Folder handles from a root's folder down, closed when the walk ends.
class FolderWalk {
 public:
  explicit FolderWalk(int rootFd) : fds_{rootFd} {}
  ~FolderWalk() {
    for (const int fd : fds_) sys.close(fd);
  }
  FolderWalk(const FolderWalk&) = delete;
  FolderWalk& operator=(const FolderWalk&) = delete;

  int folder() const { return fds_.back(); }
  bool AtRoot() const { return fds_.size() == 1; }
  void Enter(int fd) { fds_.push_back(fd); }
  void Up() {
    sys.close(fds_.back());
    fds_.pop_back();
  }
  void BackToRoot() {
    while (!AtRoot()) Up();
  }

 private:
  std::vector<int> fds_;
};

std::vector<std::string> SplitNative(std::string_view text) {
  std::vector<std::string> names;
  size_t from = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != '/') continue;
    if (i > from) names.emplace_back(text.substr(from, i - from));
    from = i + 1;
  }
  return names;
}

// A folder's identity as a key of this run's caches: its device and inode ("" when unknown).
std::string IdentityKey(int dirFd) {
  struct stat st;
  if (sys.fstat(dirFd, &st) != 0) return {};
  return "@" + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

// Where a walk beneath a root's folder ends: the handle of the folder that holds the last name (the
// walk's, open while the walk lives), that name as found there, and whether it is there (st: its
// lstat then).
struct WalkEnd {
  int dirFd = -1;
  std::string name;
  bool exists = false;
  struct stat st {};
};

// Walks from the root's folder (walk's first handle) to the folder of the last name: every name is
// looked up once, relative to the handle of the folder before it (the exact one, else the one that
// differs only in letter case), and links are followed by hand and only while they stay under the
// root. followLast false: a link as the last name is refused (kLinkInPlace), never followed.
// listings, when given, is the run's: each folder reached is listed at most once in it, known by its
// identity (device and inode). FileError names given where the walk cannot go on.
WalkEnd WalkBeneath(FolderWalk& walk, const std::string& given, const std::string& rootFolder,
                    std::vector<std::string> names, bool followLast, FolderListings* listings) {
  char* real = ::realpath(rootFolder.c_str(), nullptr);
  const std::string rootReal = real ? real : rootFolder;
  std::free(real);
  if (names.empty()) throw FileError(given, FileProblem::kAccessDenied);

  std::vector<std::string> pending(names.rbegin(), names.rend());  // the next name last
  std::string name;
  struct stat st {};
  bool exists = false;
  for (int links = 0;;) {
    name = std::move(pending.back());
    pending.pop_back();
    const bool last = pending.empty();
    if (name == ".") {
      if (last) throw FileError(given, FileProblem::kAccessDenied);
      continue;
    }
    if (name == "..") {
      if (walk.AtRoot()) throw FileError(given, FileProblem::kOutsideRoot);
      walk.Up();
      if (last) throw FileError(given, FileProblem::kAccessDenied);
      continue;
    }
    exists = sys.fstatat(walk.folder(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists && errno == ENOENT) {
      // As the names were found for reading: the exact one first, else the one that differs in case.
      auto list = [&] {
        std::vector<std::string> entries;
        const int err = FolderEntriesAt(walk.folder(), entries);
        return FolderListing(std::move(entries), err ? std::optional<FileReason>(ReasonOf(err)) : std::nullopt);
      };
      std::optional<FolderListing> own;
      const FolderListing& listing = listings ? listings->ListOnce(IdentityKey(walk.folder()), list) : own.emplace(list());
      if (listing.refused()) throw FileError(given, *listing.refused());
      errno = ENOENT;
      if (const std::string* match = listing.Match(name)) {
        name = *match;
        exists = sys.fstatat(walk.folder(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
      }
    }
    if (!exists && (errno != ENOENT || !last)) throw FileError(given, ReasonOf(errno));
    if (exists && S_ISLNK(st.st_mode)) {
      if (last && !followLast) throw FileError(given, FileProblem::kLinkInPlace);
      if (++links > 40) throw FileError(given, ReasonOf(ELOOP));
      std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 4095) + 1, '\0');
      const ssize_t n = sys.readlinkat(walk.folder(), name.c_str(), target.data(), target.size());
      if (n < 0) throw FileError(given, ReasonOf(errno));
      target.resize(static_cast<size_t>(n));
      if (target.starts_with('/')) {
        // Only a link to somewhere under the root's folder, spelled as the system or the mapping
        // spells that folder; the rest is walked again from its handle.
        const auto under = [&target](const std::string& root) {
          return root.starts_with('/') && (target == root || target.starts_with(root == "/" ? "/" : root + "/"));
        };
        if (under(rootReal)) {
          target.erase(0, rootReal.size());
        } else if (under(rootFolder)) {
          target.erase(0, rootFolder.size());
        } else {
          throw FileError(given, FileProblem::kOutsideRoot);
        }
        walk.BackToRoot();
      }
      const std::vector<std::string> parts = SplitNative(target);
      pending.insert(pending.end(), parts.rbegin(), parts.rend());
      if (pending.empty()) throw FileError(given, FileProblem::kAccessDenied);
      continue;
    }
    if (last) break;
    if (!S_ISDIR(st.st_mode)) throw FileError(given, FileProblem::kFolderMissing);
    const int sub = sys.openat(walk.folder(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, 0);
    if (sub < 0) throw FileError(given, ReasonOf(errno));
    walk.Enter(sub);
  }
  return {walk.folder(), std::move(name), exists, st};
}

// Gives the file the walk ended on the bytes, through the folder handle: an existing file must be a
// regular one this process may write (its owner and mode come from the file the handle holds,
// whatever the name holds by now); one of several names is written in place, any other is replaced
// by a temporary file created, given its owner and mode, and renamed inside the one folder handle.
// staleTemps, when given, is the run's: each folder is looked through for leftovers once in it.
void WriteBeneath(const std::string& given, const WalkEnd& end, const FileSystem::ByteWriter& bytes,
                  bool followLast, const std::function<bool()>& unchanged, StaleTemps* staleTemps,
                  FolderSyncs* syncs) {
  const int dirFd = end.dirFd;
  const std::string& name = end.name;
  const bool exists = end.exists;
  const struct stat& st = end.st;
  struct stat old {};
  if (exists) {
    if (!S_ISREG(st.st_mode)) throw FileError(given, FileProblem::kAccessDenied);
    // Owner and mode come from the file this handle holds, whatever the name holds by now.
    const int oldFd = sys.openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
    if (oldFd < 0) throw FileError(given, ReasonOf(errno));
    const bool regular = sys.fstat(oldFd, &old) == 0 && S_ISREG(old.st_mode);
    sys.close(oldFd);
    if (!regular) throw FileError(given, FileProblem::kAccessDenied);
    // Refused as Windows refuses a read-only file: the mode bits decide, also for root.
    if ((old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
        (sys.faccessat(dirFd, name.c_str(), W_OK, 0) != 0 && errno == EACCES)) {
      throw FileError(given, FileProblem::kAccessDenied);
    }
  }
  auto writeInPlace = [&] {
    StillUnchanged(unchanged);
    const int fd = sys.openat(dirFd, name.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0);
    if (fd < 0) throw FileError(given, ReasonOf(errno));
    struct stat now {};
    if (sys.fstat(fd, &now) != 0 || now.st_ino != old.st_ino || now.st_dev != old.st_dev) {
      sys.close(fd);
      throw FileError(given, FileProblem::kAccessDenied);
    }
    WriteIntoOpened(given, fd, bytes, true);
  };
  if (exists && old.st_nlink > 1) {
    // The program's own file is refused with a second name, as with a symbolic one. Another file of
    // several names is written in place only when its folder's owner owns it: else the other name
    // may be anyone's file that its owner linked here for this process to write.
    if (!followLast) throw FileError(given, FileProblem::kLinkInPlace);
    struct stat folder {};
    if (sys.fstat(dirFd, &folder) != 0 || old.st_uid != folder.st_uid) throw FileError(given, FileProblem::kForeignLink);
    return writeInPlace();
  }

  // Temporary files that crashed writers left here, reached through this folder's handle.
  const std::string viaHandle = "/proc/self/fd/" + std::to_string(dirFd) + "/";
  const std::string identity = IdentityKey(dirFd);
  if (sys.access(viaHandle.c_str(), F_OK) == 0) RemoveStaleTemps(staleTemps, viaHandle, identity.empty() ? nullptr : &identity);
  std::string temp;
  const NewTemp created = CreateTemp("", temp, dirFd);
  const int fd = created.fd;
  if (fd < 0) {
    if (exists && (errno == EACCES || errno == EPERM)) return writeInPlace();
    throw FileError(given, ReasonOf(errno));
  }
  PutInPlace(given, created, dirFd, temp, name, bytes, exists ? &old : nullptr, unchanged);
  if (syncs) {
    syncs->Renamed(dirFd, identity);
  } else {
    sys.fsync(dirFd);
  }
}

}  // namespace

// The walk, then the write: a swap of any name for a link meanwhile cannot move the write out of the
// root, since the write reaches the file only through the folder handle the walk ended on.
void posix::ReplaceBeneath(const std::string& given, const std::string& rootFolder, std::vector<std::string> names,
                           const FileSystem::ByteWriter& bytes, bool followLast,
                           const std::function<bool()>& unchanged, FolderListings* listings,
                           StaleTemps* staleTemps, FolderSyncs* syncs) {
  const int rootFd = sys.open(rootFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (rootFd < 0) throw FileError(given, ReasonOf(errno));
  FolderWalk walk(rootFd);
  WriteBeneath(given, WalkBeneath(walk, given, rootFolder, std::move(names), followLast, listings), bytes,
               followLast, unchanged, staleTemps, syncs);
}

std::shared_ptr<FolderSyncs> file_system_detail::MakeFolderSyncs() { return std::make_shared<FolderSyncs>(); }

void FolderSyncs::Renamed(int dirFd, const std::string& identity) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (identity.empty()) {
    sys.fsync(dirFd);
    return;
  }
  if (waiting_.contains(identity)) return;  // its sync is still to come
  char path[PATH_MAX];
  const std::string viaHandle = "/proc/self/fd/" + std::to_string(dirFd);
  const ssize_t n = sys.readlink(viaHandle.c_str(), path, sizeof path);
  if (n <= 0 || static_cast<size_t>(n) >= sizeof path) {
    sys.fsync(dirFd);
    return;
  }
  waiting_.emplace(identity, std::string(path, static_cast<size_t>(n)));
}

FolderSyncs::~FolderSyncs() {
  for (const auto& [identity, path] : waiting_) {
    const int fd = sys.open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, 0);
    if (fd < 0) continue;
    // Only the folder renamed into: a folder put in its place since then has nothing of this run's.
    if (IdentityKey(fd) == identity) sys.fsync(fd);
    sys.close(fd);
  }
}

}  // namespace tq8
