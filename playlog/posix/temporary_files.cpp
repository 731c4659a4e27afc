// The POSIX half of the file-system layer: temporary files, created locked and tracked so that
// SIGINT and SIGTERM remove them, and the clean-up of those that ended writers left.
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "playlog/file_error.h"
#include "playlog/file_system.h"
#include "playlog/file_system_common.h"
#include "playlog/posix/shared.h"
#include "playlog/posix/system_calls.h"

namespace tq8 {

using namespace file_system_detail;
using namespace posix;

namespace {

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
    // The system's own call, not the table's: a handler makes only calls that are safe in one.
    if (t.ready.load()) ::unlinkat(t.dirFd, t.name, 0);
  }
  // Ended by the signal itself, so the exit status stays the one it gives (130, 143 in a shell).
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

}  // namespace

void posix::UntrackTemp(int slot) {
  if (slot < 0) return;
  liveTemps[slot].ready.store(false);
  liveTemps[slot].claimed.store(false);
}

NewTemp posix::CreateTemp(const std::string& folder, std::string& temp, int dirFd) {
  // Room for clean-ups that catch several new files in a row on a busy machine.
  for (int attempt = 0; attempt < 64; ++attempt) {
    const SignalsHeldBack held;
    if (endingOnSignal) {
      errno = EINTR;
      return {};
    }
    temp = folder + TempName();
    const int fd = sys.openat(dirFd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return {};
    if (fd < 0) continue;
    struct stat opened, named;
    int lockErr = 0;
    const bool locked = LockDescriptor(fd, lockErr);
    const bool stillNamed = sys.fstat(fd, &opened) == 0 && sys.fstatat(dirFd, temp.c_str(), &named, 0) == 0 &&
                            named.st_ino == opened.st_ino && named.st_dev == opened.st_dev;
    // Another process's clean-up holds the new file's lock at this instant (it found the file before
    // the lock was taken): the file is taken as abandoned and removed, so another name is taken. A
    // file system without byte-range locks is written unlocked, as before.
    const bool heldElsewhere = !locked && (lockErr == EAGAIN || lockErr == EACCES);
    if (heldElsewhere || !stillNamed) {
      if (heldElsewhere && stillNamed) sys.unlinkat(dirFd, temp.c_str(), 0);
      sys.close(fd);
      continue;
    }
    return {fd, TrackTemp(dirFd, temp)};
  }
  errno = EEXIST;
  return {};
}

bool file_system_detail::IsAbsoluteFolder(const std::string& folder) {
  return folder.starts_with("/");
}

std::string file_system_detail::NarrowName(const std::string& name) {
  return name;
}

// The files of a folder (a native path up to a name) that are named as temporary files.
std::optional<std::vector<std::string>> file_system_detail::TempNamesIn(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = sys.opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return std::nullopt;
  // readdir tells its end from an error only by errno.
  for (;;) {
    errno = 0;
    const dirent* entry = sys.readdir(dir);
    if (!entry) break;
    if (IsTempName(entry->d_name, kNamesIgnoreCase)) names.emplace_back(entry->d_name);
  }
  const int err = errno;
  sys.closedir(dir);
  if (err != 0) return std::nullopt;
  return names;
}

// Removes a temporary file whose writer is gone: a running writer holds its lock. Every replace
// here is one rename, so a leftover never holds the only whole copy of a file.
Leftover file_system_detail::RemoveIfAbandoned(const std::string& path) {
  const int fd = sys.open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0);
  if (fd < 0) return errno == ENOENT ? Leftover::kRemoved : Leftover::kInUse;
  bool gone = false;
  int err = 0;
  struct stat opened, named;
  // Only the file this descriptor holds locked: the name may have been taken again meanwhile.
  if (sys.fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && LockDescriptor(fd, err) &&
      sys.stat(path.c_str(), &named) == 0 && named.st_ino == opened.st_ino && named.st_dev == opened.st_dev) {
    gone = sys.unlink(path.c_str()) == 0;
  }
  sys.close(fd);
  return gone ? Leftover::kRemoved : Leftover::kInUse;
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
  sys.unlink(probe.c_str());
  UntrackTemp(created.slot);
  sys.close(created.fd);
}

}  // namespace tq8
