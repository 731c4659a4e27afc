// The POSIX half of the file-system layer: playout paths mapped to native ones, fcntl locks on the
// open file description, replacement by rename within the folder.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <iterator>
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
      return FileReason(ErrnoText(err), static_cast<unsigned long>(err));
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

// Writes every piece the writer makes; after a failure the rest are dropped. The bytes written.
uint64_t WriteProduced(int fd, const FileSystem::ByteWriter& bytes, bool& ok, int& err) {
  uint64_t total = 0;
  bytes([&](std::string_view piece) {
    if (ok) ok = WriteAll(fd, piece, err);
    total += piece.size();
  });
  return total;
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

// As root, a symbolic link on the way to a file written by name (the report, a CSV) is followed only
// when root or the owner of the folder holding it owns it, in every folder (the system's own rule
// covers sticky folders only): else a user who may write the folder could steer root's write to
// any file. A user's own write follows every link, since it cannot reach more than the user can.
void RefuseForeignLinks(const std::string& given, std::string native) {
  if (::geteuid() != 0) return;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(native.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return;
    struct stat folder;
    if (st.st_uid != 0 && (::stat(FolderOf(native).c_str(), &folder) != 0 || folder.st_uid != st.st_uid)) {
      throw FileError(given, FileProblem::kForeignLink);
    }
    std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 4095) + 1, '\0');
    const ssize_t n = ::readlink(native.c_str(), link.data(), link.size());
    if (n < 0) return;
    link.resize(static_cast<size_t>(n));
    native = link.starts_with('/') ? link : FolderOf(native) + "/" + link;
  }
}

size_t NameStart(std::string_view native) {
  const size_t slash = native.rfind('/');
  return slash == std::string_view::npos ? 0 : slash + 1;
}

// Writes into a file as it stands: a regular file in place (cut to the new length and flushed), a
// device or pipe straight through.
void WriteIntoOpened(const std::string& given, int fd, const FileSystem::ByteWriter& bytes, bool regular);
void WriteInto(const std::string& given, const std::string& target, const FileSystem::ByteWriter& bytes,
               bool regular) {
  const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) throw FileError(given, ReasonOf(errno));
  WriteIntoOpened(given, fd, bytes, regular);
}

// The same through a descriptor open for writing, which it closes.
void WriteIntoOpened(const std::string& given, int fd, const FileSystem::ByteWriter& bytes, bool regular) {
  int err = 0;
  bool ok = true;
  uint64_t size = 0;
  try {
    size = WriteProduced(fd, bytes, ok, err);
  } catch (...) {
    ::close(fd);
    throw;
  }
  if (ok && regular && ::ftruncate(fd, static_cast<off_t>(size)) != 0) {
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

// The temporary files this process is writing, for the clean-up on SIGINT and SIGTERM. Fixed
// slots of the whole process, since a signal handler may neither allocate nor lock; a slot is
// claimed, filled, and only then marked ready for the handler.
struct LiveTemp {
  std::atomic<bool> claimed{false};
  std::atomic<bool> ready{false};
  int dirFd = AT_FDCWD;
  char name[PATH_MAX] = {};
};
LiveTemp liveTemps[32];

// The slot now holding the file (dirFd, name), or -1 when all are taken (the file is then left to
// the next write's clean-up, as a crash would leave it).
int TrackTemp(int dirFd, const std::string& name) {
  if (name.size() >= PATH_MAX) return -1;
  for (int i = 0; i < static_cast<int>(std::size(liveTemps)); ++i) {
    LiveTemp& t = liveTemps[i];
    bool expected = false;
    if (!t.claimed.compare_exchange_strong(expected, true)) continue;
    t.dirFd = dirFd;
    std::memcpy(t.name, name.c_str(), name.size() + 1);
    t.ready.store(true);
    return i;
  }
  return -1;
}

// Before the file is renamed, removed or its folder handle closed.
void UntrackTemp(int slot) {
  if (slot < 0) return;
  liveTemps[slot].ready.store(false);
  liveTemps[slot].claimed.store(false);
}

// A file is created and tracked with SIGINT and SIGTERM held back in its thread, so a signal there
// comes once it is tracked; a handler in another thread waits for the creations under way (they are
// tracked next), and once it runs no thread creates another.
std::atomic<int> tempsBeingCreated{0};
std::atomic<bool> endingOnSignal{false};

class SignalsHeldBack {
 public:
  SignalsHeldBack() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    ::pthread_sigmask(SIG_BLOCK, &set, &old_);
    ++tempsBeingCreated;
  }
  ~SignalsHeldBack() {
    --tempsBeingCreated;
    ::pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  SignalsHeldBack(const SignalsHeldBack&) = delete;
  SignalsHeldBack& operator=(const SignalsHeldBack&) = delete;

 private:
  sigset_t old_;
};

extern "C" void RemoveLiveTempsAndEnd(int signal) {
  endingOnSignal = true;
  // Bounded, so that a creation stuck on a dead network share cannot keep the process alive.
  for (int waited = 0; tempsBeingCreated.load() > 0 && waited < 20000; ++waited) {
    const struct timespec pause {0, 100000};
    ::nanosleep(&pause, nullptr);
  }
  for (LiveTemp& t : liveTemps) {
    if (t.ready.load()) ::unlinkat(t.dirFd, t.name, 0);
  }
  // Ended by the signal itself, so the exit status stays the one it gives (130, 143 in a shell).
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

// A new temporary file, locked to tell a clean-up that its writer is alive, and tracked for the
// clean-up on signals (UntrackTemp when done with it).
struct NewTemp {
  int fd = -1;  // -1 with errno set when the folder refuses
  int slot = -1;
};

// Creates a new temporary file in folder (its name in temp) and takes its lock; folder is taken
// from dirFd (AT_FDCWD: as it stands).
NewTemp CreateTemp(const std::string& folder, std::string& temp, int dirFd = AT_FDCWD) {
  // Room for clean-ups that catch several new files in a row on a busy machine.
  for (int attempt = 0; attempt < 64; ++attempt) {
    const SignalsHeldBack held;
    if (endingOnSignal) {
      errno = EINTR;
      return {};
    }
    temp = folder + TempName();
    const int fd = ::openat(dirFd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return {};
    if (fd < 0) continue;
    struct stat opened, named;
    int lockErr = 0;
    const bool locked = LockDescriptor(fd, lockErr);
    const bool stillNamed = ::fstat(fd, &opened) == 0 && ::fstatat(dirFd, temp.c_str(), &named, 0) == 0 &&
                            named.st_ino == opened.st_ino && named.st_dev == opened.st_dev;
    // Another process's clean-up holds the new file's lock at this instant (it found the file before
    // the lock was taken): the file is taken as abandoned and removed, so another name is taken. A
    // file system without byte-range locks is written unlocked, as before.
    const bool heldElsewhere = !locked && (lockErr == EAGAIN || lockErr == EACCES);
    if (heldElsewhere || !stillNamed) {
      if (heldElsewhere && stillNamed) ::unlinkat(dirFd, temp.c_str(), 0);
      ::close(fd);
      continue;
    }
    return {fd, TrackTemp(dirFd, temp)};
  }
  errno = EEXIST;
  return {};
}

// Fills a new temporary file (fd, named temp in dirFd) with bytes, gives it the owner, group and
// mode of the file it replaces (old; none for a new file), flushes it and renames it to target in
// the same folder. On a failure the temporary file is removed and FileError names given.
// Just before the rename, unchanged() may still say no: the temporary file then goes and
// ChangedMeanwhile is thrown. The temporary file's slot for the clean-up on signals ends here.
void PutInPlace(const std::string& given, const NewTemp& created, int dirFd, const std::string& temp,
                const std::string& target, const FileSystem::ByteWriter& bytes, const struct stat* old,
                const std::function<bool()>& unchanged) {
  const int fd = created.fd;
  int err = 0;
  bool ok = true;
  try {
    WriteProduced(fd, bytes, ok, err);
  } catch (...) {
    ::unlinkat(dirFd, temp.c_str(), 0);
    UntrackTemp(created.slot);
    ::close(fd);
    throw;
  }
  if (ok && !old && ::geteuid() == 0) {
    // A new file root makes belongs to whom its folder belongs to, so that the station's own user can
    // write it next; a set-group-ID folder's group comes with it.
    struct stat folder {};
    const bool looked = dirFd == AT_FDCWD ? ::stat(FolderOf(temp).c_str(), &folder) == 0 : ::fstat(dirFd, &folder) == 0;
    if (looked && (folder.st_uid != 0 || folder.st_gid != 0) && ::fchown(fd, folder.st_uid, folder.st_gid) != 0) {
      err = errno;
      ok = false;
    }
  }
  if (ok && old) {
    // The owner and group stay where this process may set them (root may; a user may keep the
    // group when a member of it); the mode stays in any case, after chown, which may clear bits.
    if ((old->st_uid != ::geteuid() || old->st_gid != ::getegid()) && ::fchown(fd, old->st_uid, old->st_gid) != 0) {
      if (::fchown(fd, static_cast<uid_t>(-1), old->st_gid) != 0) {
        // Nothing more this process may do: the file becomes its own.
      }
    }
    if (::fchmod(fd, old->st_mode & 07777) != 0) {
      err = errno;
      ok = false;
    }
  }
  if (ok && ::fsync(fd) != 0) {
    err = errno;
    ok = false;
  }
  const bool changed = ok && unchanged && !unchanged();
  if (ok && !changed && ::renameat(dirFd, temp.c_str(), dirFd, target.c_str()) != 0) {
    err = errno;
    ok = false;
  }
  if (!ok || changed) ::unlinkat(dirFd, temp.c_str(), 0);
  UntrackTemp(created.slot);
  if (changed) {
    ::close(fd);
    throw ChangedMeanwhile{};
  }
  // Closed after the rename: until then the lock says the temporary file is a live writer's.
  if (::close(fd) != 0 && ok) {
    err = errno;
    ok = false;
  }
  if (!ok) throw FileError(given, ReasonOf(err));
}

// Folder handles from a root's folder down, closed when the walk ends.
class FolderWalk {
 public:
  explicit FolderWalk(int rootFd) : fds_{rootFd} {}
  ~FolderWalk() {
    for (const int fd : fds_) ::close(fd);
  }
  FolderWalk(const FolderWalk&) = delete;
  FolderWalk& operator=(const FolderWalk&) = delete;

  int folder() const { return fds_.back(); }
  bool AtRoot() const { return fds_.size() == 1; }
  void Enter(int fd) { fds_.push_back(fd); }
  void Up() {
    ::close(fds_.back());
    fds_.pop_back();
  }
  void BackToRoot() {
    while (!AtRoot()) Up();
  }

 private:
  std::vector<int> fds_;
};

// Only these mean that a file is not there; every other failure of a look at native is an error of
// its own. A name longer than any file system takes (NAME_MAX) cannot be there either; a path too
// long as a whole may still lead to a file, and is an error.
bool IsNoFile(int err, std::string_view native) {
  if (err == ENOENT || err == ENOTDIR) return true;
  if (err != ENAMETOOLONG) return false;
  size_t from = 0;
  for (size_t i = 0; i <= native.size(); ++i) {
    if (i < native.size() && native[i] != '/') continue;
    if (i - from > NAME_MAX) return true;
    from = i + 1;
  }
  return false;
}

// The names of an open folder ("." and ".." left out), which it closes; 0, or the error that
// stopped the listing.
int ListOpened(DIR* dir, std::vector<std::string>& names) {
  int err = 0;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (!entry) {
      err = errno;
      break;
    }
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(dir);
  return err;
}

// The names of the folder a handle holds; 0 or the error that stopped the listing.
int FolderEntriesAt(int dirFd, std::vector<std::string>& names) {
  const int fd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = fd < 0 ? nullptr : ::fdopendir(fd);
  if (!dir) {
    const int err = errno;
    if (fd >= 0) ::close(fd);
    return err;
  }
  return ListOpened(dir, names);
}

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
  if (::fstat(dirFd, &st) != 0) return {};
  return "@" + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

// Gives a file under a root's folder the bytes, reaching it only through folder handles opened
// from that folder: every name is looked up once, relative to the handle of the folder before it,
// links are followed by hand and only while they stay under the root, and the temporary file is
// created, given the owner and mode of the file it replaces, and renamed inside the one folder
// handle. A swap of any name for a link meanwhile cannot move the write out of the root.
// followLast false: a link as the last name is refused (kLinkInPlace), never followed.
// listings and staleTemps, when given, are the run's: each folder reached is listed at most once in
// it, for names in another letter case and for leftovers, known by its identity (device and inode).
void ReplaceBeneath(const std::string& given, const std::string& rootFolder, std::vector<std::string> names,
                    const FileSystem::ByteWriter& bytes, bool followLast, const std::function<bool()>& unchanged,
                    FolderListings* listings = nullptr, StaleTemps* staleTemps = nullptr) {
  const int rootFd = ::open(rootFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (rootFd < 0) throw FileError(given, ReasonOf(errno));
  FolderWalk walk(rootFd);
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
    exists = ::fstatat(walk.folder(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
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
        exists = ::fstatat(walk.folder(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
      }
    }
    if (!exists && (errno != ENOENT || !last)) throw FileError(given, ReasonOf(errno));
    if (exists && S_ISLNK(st.st_mode)) {
      if (last && !followLast) throw FileError(given, FileProblem::kLinkInPlace);
      if (++links > 40) throw FileError(given, ReasonOf(ELOOP));
      std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 4095) + 1, '\0');
      const ssize_t n = ::readlinkat(walk.folder(), name.c_str(), target.data(), target.size());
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
    const int sub = ::openat(walk.folder(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (sub < 0) throw FileError(given, ReasonOf(errno));
    walk.Enter(sub);
  }

  const int dirFd = walk.folder();
  struct stat old {};
  if (exists) {
    if (!S_ISREG(st.st_mode)) throw FileError(given, FileProblem::kAccessDenied);
    // Owner and mode come from the file this handle holds, whatever the name holds by now.
    const int oldFd = ::openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (oldFd < 0) throw FileError(given, ReasonOf(errno));
    const bool regular = ::fstat(oldFd, &old) == 0 && S_ISREG(old.st_mode);
    ::close(oldFd);
    if (!regular) throw FileError(given, FileProblem::kAccessDenied);
    // Refused as Windows refuses a read-only file: the mode bits decide, also for root.
    if ((old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
        (::faccessat(dirFd, name.c_str(), W_OK, 0) != 0 && errno == EACCES)) {
      throw FileError(given, FileProblem::kAccessDenied);
    }
  }
  auto writeInPlace = [&] {
    StillUnchanged(unchanged);
    const int fd = ::openat(dirFd, name.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) throw FileError(given, ReasonOf(errno));
    struct stat now {};
    if (::fstat(fd, &now) != 0 || now.st_ino != old.st_ino || now.st_dev != old.st_dev) {
      ::close(fd);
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
    if (::fstat(dirFd, &folder) != 0 || old.st_uid != folder.st_uid) throw FileError(given, FileProblem::kForeignLink);
    return writeInPlace();
  }

  // Temporary files that crashed writers left here, reached through this folder's handle.
  const std::string viaHandle = "/proc/self/fd/" + std::to_string(dirFd) + "/";
  const std::string identity = IdentityKey(dirFd);
  if (::access(viaHandle.c_str(), F_OK) == 0) RemoveStaleTemps(staleTemps, viaHandle, identity.empty() ? nullptr : &identity);
  std::string temp;
  const NewTemp created = CreateTemp("", temp, dirFd);
  const int fd = created.fd;
  if (fd < 0) {
    if (exists && (errno == EACCES || errno == EPERM)) return writeInPlace();
    throw FileError(given, ReasonOf(errno));
  }
  PutInPlace(given, created, dirFd, temp, name, bytes, exists ? &old : nullptr, unchanged);
  ::fsync(dirFd);
}

// What a stat tells as a stamp.
FileSystem::FileStamp StampOf(const struct stat& st) {
  FileSystem::FileStamp stamp;
  using FileKind = FileSystem::FileKind;
  stamp.kind = S_ISREG(st.st_mode)   ? FileKind::kRegular
               : S_ISDIR(st.st_mode) ? FileKind::kDirectory
                                     : FileKind::kOther;
  stamp.size = static_cast<uint64_t>(st.st_size);
  stamp.modified = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  stamp.identity = static_cast<uint64_t>(st.st_ino);
  stamp.volume = static_cast<uint64_t>(st.st_dev);
  return stamp;
}

}  // namespace

bool file_system_detail::IsAbsoluteFolder(const std::string& folder) {
  return folder.starts_with("/");
}

std::string file_system_detail::NarrowName(const std::string& name) {
  return name;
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

// Removes a temporary file whose writer is gone: a running writer holds its lock. Every replace
// here is one rename, so a leftover never holds the only whole copy of a file.
Leftover file_system_detail::RemoveIfAbandoned(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return errno == ENOENT ? Leftover::kRemoved : Leftover::kInUse;
  bool gone = false;
  int err = 0;
  struct stat opened, named;
  // Only the file this descriptor holds locked: the name may have been taken again meanwhile.
  if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && LockDescriptor(fd, err) &&
      ::stat(path.c_str(), &named) == 0 && named.st_ino == opened.st_ino && named.st_dev == opened.st_dev) {
    gone = ::unlink(path.c_str()) == 0;
  }
  ::close(fd);
  return gone ? Leftover::kRemoved : Leftover::kInUse;
}

namespace {

// A drive letter and colon, or two separators: a path on a root (or meant to be, as "\\?\x" is).
bool OnRootForm(std::string_view path) {
  const auto separator = [](char c) { return c == '\\' || c == '/'; };
  return (path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':') ||
         (path.size() >= 2 && separator(path[0]) && separator(path[1]));
}

// The sidecar of a file name of four characters or fewer: its extension's cut leaves no name.
constexpr std::string_view kShortNameSidecar = ".ini";

std::string Joined(std::string folder, std::string_view name) {
  if (!folder.ends_with('/')) folder += '/';
  return folder += name;
}

}  // namespace

std::vector<std::string> file_system_detail::FolderEntries(const std::string& folder,
                                                           std::optional<FileReason>* refused) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  const int err = dir ? ListOpened(dir, names) : errno;
  if (err != 0) {
    names.clear();
    if (refused && !IsNoFile(err, folder)) *refused = ReasonOf(err);
  }
  return names;
}

namespace {

// A field of a mount table with its octal escapes ("\040" for a blank) undone.
std::string Unescaped(std::string_view field) {
  std::string text;
  for (size_t i = 0; i < field.size(); ++i) {
    const auto octal = [&](size_t k) { return k < field.size() && field[k] >= '0' && field[k] <= '7'; };
    if (field[i] == '\\' && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
      text += static_cast<char>(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0'));
      i += 3;
    } else {
      text += field[i];
    }
  }
  return text;
}

// The mount points a table names in its column (from 0), comment lines left out; nullopt when the
// table cannot be read.
std::optional<std::vector<std::string>> MountPointsIn(const std::string& table, size_t column) {
  FileSystem plain;
  const FileSystem::ReadResult content = plain.ReadNative(table);
  if (content.status != FileSystem::ReadStatus::kOk) return std::nullopt;
  std::vector<std::string> points;
  size_t from = 0;
  while (from < content.bytes.size()) {
    size_t end = content.bytes.find('\n', from);
    if (end == std::string::npos) end = content.bytes.size();
    const std::string_view line = std::string_view(content.bytes).substr(from, end - from);
    from = end + 1;
    std::vector<std::string_view> fields;
    size_t at = 0;
    while (at < line.size()) {
      while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
      const size_t start = at;
      while (at < line.size() && line[at] != ' ' && line[at] != '\t') ++at;
      if (at > start) fields.push_back(line.substr(start, at - start));
    }
    if (fields.size() <= column || fields[0].starts_with('#')) continue;
    points.push_back(Unescaped(fields[column]));
  }
  return points;
}

// A folder as the system spells it, links resolved; as given (without a trailing "/") when it cannot.
std::string CanonicalFolder(const std::string& folder) {
  char* real = ::realpath(folder.c_str(), nullptr);
  std::string canonical = real ? real : folder;
  std::free(real);
  while (canonical.size() > 1 && canonical.back() == '/') canonical.pop_back();
  return canonical;
}

}  // namespace

bool FileSystem::IsUnmountedMountPoint(const std::string& nativeFolder) const {
  const std::string folder = CanonicalFolder(nativeFolder);
  const std::optional<std::vector<std::string>> planned = MountPointsIn(fstab_, 1);
  if (!planned || std::none_of(planned->begin(), planned->end(), [&](const std::string& point) {
        return point.starts_with('/') && CanonicalFolder(point) == folder;
      })) {
    return false;
  }
  // Without the mount table nothing tells it is not mounted.
  const std::optional<std::vector<std::string>> mounted = MountPointsIn(mountInfo_, 4);
  return mounted && std::find(mounted->begin(), mounted->end(), folder) == mounted->end();
}

void FileSystem::UseMountTables(std::string fstab, std::string mountInfo) {
  fstab_ = std::move(fstab);
  mountInfo_ = std::move(mountInfo);
}

const std::string* FileSystem::RootFolder(std::string_view path, PlayoutPath& parsed) const {
  parsed = ParsePlayoutPath(path);
  if (parsed.root == PlayoutPath::Root::kNone) return nullptr;
  const auto found = roots_.find(parsed.rootKey);
  return found == roots_.end() ? nullptr : &found->second;
}

void FileSystem::SetBaseFolder(std::string nativeFolder) {
  while (nativeFolder.size() > 1 && nativeFolder.back() == '/') nativeFolder.pop_back();
  baseFolder_ = std::move(nativeFolder);
}

std::optional<std::string> FileSystem::NativePath(std::string_view path) const {
  // The short name's sidecar lies in the base folder, never where this process happens to run.
  if (path == kShortNameSidecar) {
    if (baseFolder_.empty()) return std::nullopt;
    return Joined(baseFolder_, kShortNameSidecar);
  }
  if (!OnRootForm(path)) {
    std::string native(path);
    std::replace(native.begin(), native.end(), '\\', '/');
    return native;
  }
  // Built in one string: every play's sidecar passes through here.
  std::string key;
  size_t restStart = 0;
  if (SplitRoot(path, key, restStart) == PlayoutPath::Root::kNone) return std::nullopt;
  const auto root = roots_.find(key);
  if (root == roots_.end()) return std::nullopt;
  std::string native;
  native.reserve(root->second.size() + path.size() + 8);
  if (root->second != "/") native = root->second;
  const size_t floor = native.size();
  if (AppendNames(native, floor, path.substr(restStart), !IsVerbatimPath(path)) != NamesVerdict::kFile) {
    return std::nullopt;
  }
  if (native.empty()) native = "/";
  return native;
}

std::optional<std::string> FileSystem::FoundIgnoringCase(std::string_view path, const std::string& direct,
                                                         std::optional<FileReason>* refused) const {
  if (listings_) {
    if (const std::optional<std::string>* known = listings_->Resolved(direct)) return *known;
  }
  PlayoutPath parsed;
  const std::string* folder = RootFolder(path, parsed);
  std::optional<std::string> found;
  std::optional<FileReason> why;
  if (folder) {
    found = *folder;
    for (size_t k = 0; k < parsed.names.size(); ++k) {
      const std::string& name = parsed.names[k];
      // The exact name where it is there: a folder that may be searched but not listed still leads
      // to it. A look the system refuses or fails ends the walk as an error, not as no file.
      std::string exact = Joined(*found, name);
      struct stat st;
      if (::lstat(exact.c_str(), &st) == 0) {
        *found = std::move(exact);
        continue;
      }
      if (!IsNoFile(errno, exact)) {
        why = ReasonOf(errno);
        found.reset();
        break;
      }
      std::optional<FolderListing> own;
      if (!listings_) {
        std::optional<FileReason> listingRefused;
        std::vector<std::string> names = FolderEntries(*found, &listingRefused);
        own.emplace(std::move(names), std::move(listingRefused));
      }
      const FolderListing& listing = listings_ ? listings_->List(*found) : *own;
      const std::string* match = listing.Match(name);
      if (listing.refused()) {
        why = listing.refused();
        found.reset();
        break;
      }
      // A missing last name in a folder found is a new file's, to be created there as spelled.
      if (!match && k + 1 == parsed.names.size()) {
        *found = std::move(exact);
        break;
      }
      if (!match) {
        found.reset();
        break;
      }
      *found = Joined(std::move(*found), *match);
    }
  }
  if (why) {
    if (refused) *refused = std::move(why);
    return std::nullopt;
  }
  if (listings_) listings_->RememberResolved(direct, found);
  return found;
}

std::optional<std::string> FileSystem::ReachedPath(std::string_view path) const {
  std::optional<std::string> native = NativePath(path);
  if (!native || !OnRootForm(path)) return native;
  struct stat st;
  if (::lstat(native->c_str(), &st) == 0 || !IsNoFile(errno, *native)) return native;
  std::optional<std::string> found = FoundIgnoringCase(path, *native);
  return found ? found : native;
}

std::optional<FileSystem::Located> FileSystem::Locate(std::string_view path) const {
  if (!OnRootForm(path) && path != kShortNameSidecar) return std::nullopt;
  std::optional<std::string> native = NativePath(path);
  if (!native) return std::nullopt;
  Located located{std::move(*native), {}, {}};
  struct stat st;
  if (::stat(located.native.c_str(), &st) == 0) {
    located.stamp = StampOf(st);
    return located;
  }
  if (!IsNoFile(errno, located.native)) {
    located.unreadable = ReasonOf(errno);
    return located;
  }
  if (!OnRootForm(path)) return located;
  if (std::optional<std::string> found = FoundIgnoringCase(path, located.native, &located.unreadable)) {
    located.native = std::move(*found);
    if (::stat(located.native.c_str(), &st) == 0) {
      located.stamp = StampOf(st);
    } else if (!IsNoFile(errno, located.native)) {
      located.unreadable = ReasonOf(errno);
    }
  }
  return located;
}

FileSystem::Look FileSystem::LookAt(std::string_view path) const {
  Look look;
  const std::optional<std::string> native = NativePath(path);
  if (!native || native->empty()) return look;
  struct stat st;
  if (::stat(native->c_str(), &st) == 0) {
    look.kind = StampOf(st).kind;
    return look;
  }
  if (!IsNoFile(errno, *native)) {
    look.unreadable = ReasonOf(errno);
    return look;
  }
  if (!OnRootForm(path)) return look;
  const std::optional<std::string> found = FoundIgnoringCase(path, *native, &look.unreadable);
  if (!found) return look;
  if (::stat(found->c_str(), &st) == 0) {
    look.kind = StampOf(st).kind;
  } else if (!IsNoFile(errno, *found)) {
    look.unreadable = ReasonOf(errno);
  }
  return look;
}

bool FileSystem::NamesPlayoutFile(std::string_view path) const {
  return (path == kShortNameSidecar && !baseFolder_.empty()) || (OnRootForm(path) && NativePath(path).has_value());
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
  struct stat st;
  if (native.empty() || ::stat(native.c_str(), &st) != 0) return FileStamp{};
  return StampOf(st);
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

void FileSystem::RefuseLink(std::string_view path) const {
  const auto native = ReachedPath(path);
  struct stat st;
  if (!native || native->empty() || ::lstat(native->c_str(), &st) != 0) return;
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
    if (::lstat(native->c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
      throw FileError(std::string(path), FileProblem::kLinkInPlace, FileAction::kDelete);
    }
    // The name itself: a link swapped in since is what goes, its target stays.
    if (::lstat(native->c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(native->c_str());
    return ::lstat(native->c_str(), &st) != 0;
  }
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
  FileStamp stamp;
  return ReadNative(native, stamp);
}

FileSystem::ReadResult FileSystem::ReadNative(const std::string& native, FileStamp& stamp) const {
  return ReadNative(native, stamp, kMaxFileSize, {});
}

FileSystem::ReadResult FileSystem::ReadNative(const std::string& native, FileStamp& stamp, std::uint64_t limit,
                                              const std::function<void(std::uint64_t)>& admit) const {
  stamp = FileStamp{};
  ReadResult result;
  if (native.empty()) return result;
  // Without O_NONBLOCK a named pipe would wait for a writer at the open, a terminal at the read.
  const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    const int err = errno;
    // A socket, or a terminal without its session, refuses the open: no file, as a pipe or device is.
    struct stat st;
    const bool special = ::stat(native.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
    if (!IsNoFile(err, native) && !special) {
      result.status = ReadStatus::kUnreadable;
      result.reason = ReasonOf(err);
    }
    return result;
  }
  // A directory opens, but cannot be read: unreadable. A device or pipe is no file at all.
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return result;
  }
  stamp = StampOf(st);
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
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
  auto reason = [] { return ReasonOf(errno); };
  return ReadOpened(read, size, close, reason, std::move(result), limit, &admit);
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
                          staleTemps_.get());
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
  if (existed && st.st_nlink > 1) {
    // As root, only a file its folder's owner owns: another name of it may be any file of the system
    // that a user linked here.
    struct stat folder {};
    if (::geteuid() == 0 && (::stat(FolderOf(target).c_str(), &folder) != 0 || st.st_uid != folder.st_uid)) {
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
  const int dirFd = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
}

void FileSystem::CheckReplaceable(std::string_view path) const {
  const std::string given(path);
  const std::string native = NativeForWriting(*this, given);
  RefuseForeignLinks(given, native);
  struct stat st;
  if (::stat(native.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) throw FileError(given, FileProblem::kIsFolder);
    if (!S_ISREG(st.st_mode)) return;  // a device or a pipe is written as it is
    // Opened for writing and closed again: nothing in it changes.
    const int fd = ::open(native.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
      if (errno == EACCES || errno == EPERM || errno == EROFS) throw FileError(given, FileProblem::kReadOnly);
      throw FileError(given, ReasonOf(errno));
    }
    ::close(fd);
    return;
  }
  std::string target;
  int err = 0;
  if (!ResolveLinks(native, target, err)) throw FileError(given, ReasonOf(err));
  if (::stat(FolderOf(target).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    throw FileError(given, FileProblem::kFolderMissing);
  }
  ProbeNewFile(given);
}

std::optional<FileLock> FileSystem::TryLockExclusive(std::string_view path, Links links) const {
  const std::string given(path);
  const std::string native = NativeForWriting(*this, given);
  const int noFollow = links == Links::kRefuse ? O_NOFOLLOW : 0;
  // Only who may write the store beside it may open the lock file: its folder's owner, and its group
  // where the folder lets the group write. Anyone else who could open it, even only for reading,
  // could take a lock on its byte that every run would then wait for.
  struct stat folder {};
  const bool folderKnown = ::stat(FolderOf(native).c_str(), &folder) == 0;
  const mode_t rights = folderKnown && (folder.st_mode & S_IWGRP) ? 0660 : 0600;
  int fd = ::open(native.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY | noFollow, 0600);
  FileAction action = FileAction::kWrite;
  const bool created = fd >= 0;
  if (!created && errno == EEXIST) {
    fd = ::open(native.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | noFollow);
    action = FileAction::kOpen;
  }
  if (fd < 0 && errno == ELOOP && noFollow) throw FileError(given, FileProblem::kLinkInPlace);
  if (fd < 0) throw FileError(given, ReasonOf(errno), action);
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw FileError(given, FileProblem::kAccessDenied);
  }
  // A second name for the file (a hard link) could be one a user may open: refused as a link is.
  if (links == Links::kRefuse && st.st_nlink > 1) {
    ::close(fd);
    throw FileError(given, FileProblem::kLinkInPlace, action);
  }
  // A new lock file created by root belongs to the folder's owner, so that the station's user can
  // run next; an existing one keeps its owner, and loses the rights beyond the folder's rule where
  // this process may take them (an earlier version gave others a read right).
  if (created && folderKnown && ::geteuid() == 0 && (folder.st_uid != 0 || folder.st_gid != 0)) {
    if (::fchown(fd, folder.st_uid, folder.st_gid) != 0) {
      // Left root's: the station's user is then refused the lock and told so.
    }
  }
  if ((created || st.st_uid == ::geteuid() || ::geteuid() == 0) && (st.st_mode & 07777) != rights) {
    if (::fchmod(fd, rights) != 0) {
      // Someone else's file on a system that refuses: the lock still works for this run.
    }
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

void FileSystem::RemoveTemporaryFilesOnSignals() {
  struct sigaction action {};
  action.sa_handler = RemoveLiveTempsAndEnd;
  sigemptyset(&action.sa_mask);
  sigaddset(&action.sa_mask, SIGINT);
  sigaddset(&action.sa_mask, SIGTERM);
  for (const int signal : {SIGINT, SIGTERM}) {
    struct sigaction old {};
    // A signal the caller's parent set to be ignored (a job in the background) stays ignored.
    if (::sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    ::sigaction(signal, &action, nullptr);
  }
}

void FileSystem::ProbeNewFile(std::string_view path) const {
  const std::string given(path);
  const std::string native = NativeForWriting(*this, given);
  const std::string folder = native.substr(0, NameStart(native));
  std::string probe;
  const NewTemp created = CreateTemp(folder, probe);
  if (created.fd < 0) throw FileError(given, ReasonOf(errno));
  ::unlink(probe.c_str());
  UntrackTemp(created.slot);
  ::close(created.fd);
}

}  // namespace tq8
