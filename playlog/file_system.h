// The file-system layer: playout paths (backslash-separated, as the playout system writes them)
// reach native files here. On Windows a path is used as it stands (ANSI functions). On POSIX
// every backslash becomes "/", and a path beginning with a drive letter "X:" is looked up under
// the folder mapped to that letter; without a mapping such a file does not exist.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tq8 {

class FileSystem {
 public:
  // Files larger than this are not read (defaults) and not rewritten (FileError).
  static constexpr std::uint64_t kMaxFileSize = 256u << 20;

  // POSIX only; letter in either case. nativeDir is a native folder.
  void MapDrive(char letter, std::string nativeDir);

  // The native path of a playout path; nullopt when it names an unmapped drive.
  std::optional<std::string> NativePath(std::string_view path) const;

  // False for a directory, and on Windows for a device name (CON, NUL, AUX, COM1, ... with any
  // extension), which would otherwise be opened as the device.
  bool FileExists(std::string_view path) const;
  bool DirectoryExists(std::string_view path) const;  // true only for a directory

  // Deletes a file; true when no file of that name is left afterwards.
  bool Delete(std::string_view path) const;

  enum class ReadStatus { kOk, kMissing, kUnreadable };
  struct ReadResult {
    ReadStatus status = ReadStatus::kMissing;
    std::string bytes;
  };
  // kMissing: no such file; kUnreadable: present but cannot be read (a directory, no access,
  // larger than kMaxFileSize).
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

  // Replaces the file's content atomically: a temporary file in the same folder, flushed, then
  // renamed over the old one. On any failure the old file is untouched, no temporary file is
  // left, and FileError names the path as given. Temporary files of this target that an earlier
  // crash left beside it are removed first.
  void Replace(std::string_view path, std::string_view bytes) const;

  // Proves that the folder of path accepts a new file, as Replace will need: creates an empty
  // temporary file there (named as Replace names its own) and removes it at once. Throws FileError
  // naming path when the folder refuses.
  void ProbeNewFile(std::string_view path) const;

 private:
  std::map<char, std::string> drives_;  // upper-case letter -> native folder
};

}  // namespace tq8
