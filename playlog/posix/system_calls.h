// The system calls through which the POSIX half of the file-system layer reaches the disk: one table
// of function pointers, the real calls unless a test has put a fake in one entry (SystemCallOverride),
// so that a test can fail one given call (a full disk, a read-only file system, an I/O error) or change
// a file between two calls without mount, root or a second copy of the path rules. Every call of the
// layer to the disk goes through it, except the signal handler's removal of temporary files, which
// may only make calls that are safe in a handler.
//
// Threads: the table is read without a lock, on every thread that reaches the file system (the
// day-log workers too), since it lies on the path of every read. An override is therefore set
// before a test starts threads that reach the file system and ends after they are joined; nothing
// else writes the table.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace tq8::posix {

struct SystemCalls {
  int (*open)(const char* path, int flags, mode_t mode);
  int (*openat)(int dirFd, const char* path, int flags, mode_t mode);
  int (*close)(int fd);
  ssize_t (*read)(int fd, void* buffer, size_t size);
  ssize_t (*write)(int fd, const void* buffer, size_t size);
  int (*stat)(const char* path, struct stat* st);
  int (*lstat)(const char* path, struct stat* st);
  int (*fstat)(int fd, struct stat* st);
  int (*fstatat)(int dirFd, const char* path, struct stat* st, int flags);
  int (*access)(const char* path, int mode);
  int (*faccessat)(int dirFd, const char* path, int mode, int flags);
  ssize_t (*readlink)(const char* path, char* buffer, size_t size);
  ssize_t (*readlinkat)(int dirFd, const char* path, char* buffer, size_t size);
  int (*fsync)(int fd);
  int (*ftruncate)(int fd, off_t length);
  int (*renameat)(int fromDirFd, const char* from, int toDirFd, const char* to);
  int (*unlink)(const char* path);
  int (*unlinkat)(int dirFd, const char* path, int flags);
  int (*fchown)(int fd, uid_t owner, gid_t group);
  int (*fchmod)(int fd, mode_t mode);
  int (*fcntlLock)(int fd, int command, struct flock* lock);  // fcntl with F_SETLK, F_OFD_SETLK
  DIR* (*opendir)(const char* path);
  DIR* (*fdopendir)(int fd);
  dirent* (*readdir)(DIR* dir);
  int (*closedir)(DIR* dir);
};

// The system's own calls.
inline constexpr SystemCalls kRealSystemCalls{
    .open = [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
    .openat = [](int dirFd, const char* path, int flags,
                 mode_t mode) { return ::openat(dirFd, path, flags, mode); },
    .close = ::close,
    .read = ::read,
    .write = ::write,
    .stat = ::stat,
    .lstat = ::lstat,
    .fstat = ::fstat,
    .fstatat = ::fstatat,
    .access = ::access,
    .faccessat = ::faccessat,
    .readlink = ::readlink,
    .readlinkat = ::readlinkat,
    .fsync = ::fsync,
    .ftruncate = ::ftruncate,
    .renameat = ::renameat,
    .unlink = ::unlink,
    .unlinkat = ::unlinkat,
    .fchown = ::fchown,
    .fchmod = ::fchmod,
    .fcntlLock = [](int fd, int command, struct flock* lock) { return ::fcntl(fd, command, lock); },
    .opendir = ::opendir,
    .fdopendir = ::fdopendir,
    .readdir = ::readdir,
    .closedir = ::closedir,
};

// The table the layer calls through.
inline SystemCalls sys = kRealSystemCalls;

// For tests: puts replacement in one entry of the table for as long as it lives, then puts back what
// was there (see above for threads). SystemCallOverride failing(&SystemCalls::fsync, &FailWithEio);
template <typename Call>
class SystemCallOverride {
 public:
  SystemCallOverride(Call SystemCalls::*entry, Call replacement) : entry_(entry), saved_(sys.*entry) {
    sys.*entry_ = replacement;
  }
  ~SystemCallOverride() { sys.*entry_ = saved_; }
  SystemCallOverride(const SystemCallOverride&) = delete;
  SystemCallOverride& operator=(const SystemCallOverride&) = delete;

 private:
  Call SystemCalls::*entry_;
  Call saved_;
};

}  // namespace tq8::posix
