// The POSIX half of the file-system layer: the station's exclusive lock, an fcntl lock on the open
// file description.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>

#include "playlog/file_error.h"
#include "playlog/file_system.h"
#include "playlog/file_system_common.h"
#include "playlog/posix/shared.h"
#include "playlog/posix/system_calls.h"

namespace tq8 {

using namespace file_system_detail;
using namespace posix;

bool posix::LockDescriptor(int fd, int& err) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(kLockOffset);
  lock.l_len = kLockLength;
#ifdef F_OFD_SETLK
  if (sys.fcntlLock(fd, F_OFD_SETLK, &lock) == 0) return true;
#else
  if (sys.fcntlLock(fd, F_SETLK, &lock) == 0) return true;
#endif
  err = errno;
  return false;
}

std::optional<FileLock> FileSystem::TryLockExclusive(std::string_view path, Links links) const {
  const std::string given(path);
  const std::string native = NativeForWriting(*this, given);
  const int noFollow = links == Links::kRefuse ? O_NOFOLLOW : 0;
  // Only who may write the store beside it may open the lock file: its folder's owner, and its group
  // where the folder lets the group write. Anyone else who could open it, even only for reading,
  // could take a lock on its byte that every run would then wait for.
  struct stat folder {};
  const bool folderKnown = sys.stat(FolderOf(native).c_str(), &folder) == 0;
  const mode_t rights = folderKnown && (folder.st_mode & S_IWGRP) ? 0660 : 0600;
  int fd = sys.open(native.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY | noFollow, 0600);
  FileAction action = FileAction::kWrite;
  const bool created = fd >= 0;
  if (!created && errno == EEXIST) {
    fd = sys.open(native.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | noFollow, 0);
    action = FileAction::kOpen;
  }
  if (fd < 0 && errno == ELOOP && noFollow) throw FileError(given, FileProblem::kLinkInPlace);
  if (fd < 0) throw FileError(given, ReasonOf(errno), action);
  struct stat st;
  if (sys.fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    sys.close(fd);
    throw FileError(given, FileProblem::kAccessDenied);
  }
  // A second name for the file (a hard link) could be one a user may open: refused as a link is.
  if (links == Links::kRefuse && st.st_nlink > 1) {
    sys.close(fd);
    throw FileError(given, FileProblem::kLinkInPlace, action);
  }
  // A new lock file created by root belongs to the folder's owner, so that the station's user can
  // run next; an existing one keeps its owner, and loses the rights beyond the folder's rule where
  // this process may take them (an earlier version gave others a read right).
  if (created && folderKnown && ::geteuid() == 0 && (folder.st_uid != 0 || folder.st_gid != 0)) {
    if (sys.fchown(fd, folder.st_uid, folder.st_gid) != 0) {
      // Left root's: the station's user is then refused the lock and told so.
    }
  }
  if ((created || st.st_uid == ::geteuid() || ::geteuid() == 0) && (st.st_mode & 07777) != rights) {
    if (sys.fchmod(fd, rights) != 0) {
      // Someone else's file on a system that refuses: the lock still works for this run.
    }
  }
  int err = 0;
  if (LockDescriptor(fd, err)) return FileLock(fd);
  sys.close(fd);
  if (err == EAGAIN || err == EACCES) return std::nullopt;
  throw FileError(given, ReasonOf(err));
}

FileLock::~FileLock() {
  if (handle_ == -1) return;
  sys.close(static_cast<int>(handle_));
}

}  // namespace tq8
