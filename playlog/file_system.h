// The file-system layer: playout paths (backslash-separated, as the playout system writes them)
// reach native files here. On Windows a path is used as it stands (ANSI functions). On POSIX
// every backslash becomes "/", and a path beginning with a drive letter "X:" is looked up under
// the folder mapped to that letter; without a mapping such a file does not exist.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "playlog/file_error.h"

namespace tq8 {

namespace file_system_detail {
struct StaleTemps;
}

// An exclusive lock on a file, held for as long as the object lives (FileSystem::TryLockExclusive).
class FileLock {
 public:
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();

 private:
  friend class FileSystem;
  explicit FileLock(std::intptr_t handle) : handle_(handle) {}
  std::intptr_t handle_;  // a file descriptor, or a HANDLE; -1 when moved from
};

class FileSystem {
 public:
  // Files larger than this are not read (defaults) and not rewritten (FileError).
  static constexpr std::uint64_t kMaxFileSize = 256u << 20;

  FileSystem();

  // POSIX only; letter in either case. nativeDir is a native folder.
  void MapDrive(char letter, std::string nativeDir);

  // The native path of a playout path; nullopt when it names an unmapped drive.
  std::optional<std::string> NativePath(std::string_view path) const;

  // True only for a regular file, after following links: false for a directory, a device, a pipe,
  // and on Windows for a device name (CON, NUL, AUX, COM1, ... with any extension).
  bool FileExists(std::string_view path) const;
  bool DirectoryExists(std::string_view path) const;  // true only for a directory

  // Deletes a regular file; a link's target, so that the link stays for the next write to go through.
  // A device, pipe or folder is never deleted. True when no file of that name is left afterwards.
  bool Delete(std::string_view path) const;

  enum class ReadStatus { kOk, kMissing, kUnreadable };
  struct ReadResult {
    ReadStatus status = ReadStatus::kMissing;
    std::string bytes;
    FileReason reason = FileProblem::kUnreadable;  // kUnreadable: why
  };
  // kMissing: no such file, or one that is not a regular file (a device, a pipe: /dev/zero is not
  // read); kUnreadable: present but cannot be read (a directory, no access, a lock or share mode of
  // another program, larger than kMaxFileSize).
  ReadResult Read(std::string_view path) const;

  // What one metadata call tells of a file (POSIX stat, Windows GetFileAttributesExA), to see
  // whether it changed since an earlier look: its size, last write time (nanoseconds on POSIX, 100 ns
  // ticks on Windows) and identity (inode and device; on Windows its creation time). Equal stamps
  // mean an unchanged file, up to a rewrite of the same size within one tick of the file system's
  // clock that keeps the inode. kind kNone: no such file, an unmapped drive, a Windows device name.
  enum class FileKind { kNone, kRegular, kDirectory, kOther };
  struct FileStamp {
    FileKind kind = FileKind::kNone;
    std::uint64_t size = 0;
    std::int64_t modified = 0;
    std::uint64_t identity = 0;
    std::uint64_t volume = 0;
    bool operator==(const FileStamp&) const = default;
  };
  FileStamp Stamp(std::string_view path) const;
  // The same for a native path.
  FileStamp StampNative(const std::string& native) const;
  // A native path as a key that names one file: on Windows, whose names ignore letter case, with its
  // ASCII letters in upper case. Two spellings that differ in other letters are two keys.
  static std::string KeyOfNative(std::string native);

  // Gives the file the bytes, keeping it what it was. A symbolic link stays, its target is written.
  // A regular file with one link is replaced atomically: a temporary file in the same folder (a short
  // name of its own), flushed, then put in its place, keeping mode, owner and group where the process
  // may set them (Windows: ReplaceFileW, which keeps attributes and security). A regular file with
  // several hard links, or in a folder that refuses new files, is written in place. A device or pipe
  // (NUL, /dev/null, /dev/full) is written directly, never replaced. On a failure FileError names
  // the path as given; a replaced file is then untouched and no temporary file is left. Temporary
  // files that crashed writers left in the folder are removed first; a running writer's never: it
  // holds a lock on its temporary file, which dies with it (also across PCs on a network share).
  void Replace(std::string_view path, std::string_view bytes) const;

  // Throws the FileError that Replace would raise for a name that cannot become a file (no name, an
  // unmapped drive, a folder that does not exist, a folder in the way); changes nothing.
  void CheckReplaceable(std::string_view path) const;

  // Takes an exclusive lock on the file, creating it when missing: a byte-range lock (POSIX fcntl on
  // the open file description, Windows LockFileEx) that other processes, and other PCs reaching the
  // file over a network share, respect. nullopt when someone else holds it; never waits. Throws
  // FileError when the file cannot be opened or created. The file stays after the lock is gone.
  std::optional<FileLock> TryLockExclusive(std::string_view path) const;

  // Proves that the folder of path accepts a new file, as Replace will need: creates an empty
  // temporary file there (named as Replace names its own) and removes it at once. Throws FileError
  // naming path when the folder refuses.
  void ProbeNewFile(std::string_view path) const;

 private:
  std::map<char, std::string> drives_;  // upper-case letter -> native folder
  // The folders Replace has looked through for leftover temporary files; copies share it.
  std::shared_ptr<file_system_detail::StaleTemps> staleTemps_;
};

}  // namespace tq8
