// The file-system layer: playout paths (backslash-separated, as the playout system writes them)
// reach native files here. On Windows a path is used as it stands (ANSI functions). On POSIX a
// path on a root (a drive letter "X:" or a UNC root "\\server\share") is resolved as Windows
// resolves it (PlayoutPath) under the folder mapped to that root: Windows-1250 names as UTF-8, the
// exact name first and else the one that differs only in letter case; without a mapping, or for a
// device name, it names no file. Any other path is the station's own (its base folder, an output
// file): a native path whose backslashes become "/".
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "playlog/file_error.h"
#include "playlog/folder_listings.h"
#include "playlog/playout_path.h"

namespace tq8 {

namespace file_system_detail {
struct StaleTemps;
struct RootFinalPaths;
struct FolderSyncs;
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
  // A song's information file holds a few hundred bytes: one larger than this is damaged, and reading
  // it would only cost memory.
  static constexpr std::uint64_t kMaxSidecarSize = 16u << 20;

  FileSystem();

  // POSIX only. root: a drive letter in either case ("M", "m:") or a UNC root ("\\server\share",
  // server and share in any case); nativeDir is a native folder. False, and nothing mapped, when the
  // root is neither or is mapped already.
  bool MapRoot(std::string_view root, std::string nativeDir);
  void MapDrive(char letter, std::string nativeDir);  // MapRoot of one letter, replacing its folder

  // POSIX: whether a native folder is a mount point that the file-system table names and on which
  // nothing is mounted now (the mount table of this process does not list it). The tables are
  // /etc/fstab and /proc/self/mountinfo unless UseMountTables named others. False on Windows.
  bool IsUnmountedMountPoint(const std::string& nativeFolder) const;

  // POSIX: the station's base folder (native), where the relative ".ini" of a short file name lies,
  // as where the program runs on the station; without one that name reaches no file. It is written
  // there only under that folder, as a write-back under its root's folder is. Ignored on Windows.
  void SetBaseFolder(std::string nativeFolder);
  void UseMountTables(std::string fstab, std::string mountInfo);

  // A copy for one report run, check or day load: the same roots, and folder listings of its own,
  // kept while it (or a copy of it) lives. Copies of other file systems list a folder at every use.
  FileSystem ForOneRun() const;
  // A copy whose Replace, on Windows, refuses a file whose links lead off the drive (or UNC root) its
  // path names: the one that writes sidecars back. The file's final path must lie under the final
  // path of that root, each root's taken once for the copy (a mapped network drive answers with its
  // UNC path, a subst drive with its drive's); where a root's cannot be taken, the file's must be
  // on the root as spelled. On POSIX every playout path on a root is so confined already.
  FileSystem WithWritesConfined() const;
  // The listings of this run; nullptr outside one.
  FolderListings* listings() const { return listings_.get(); }

  // The native path of a path without looking at the disk: for a playout path on a mapped root its
  // names as Windows normalizes them; nullopt for an unmapped root or a device name.
  std::optional<std::string> NativePath(std::string_view path) const;
  // The native path a path reaches now: NativePath, and for a playout path whose exact names are
  // not all there, the names found without regard to letter case, a missing last name as spelled
  // in the folder found (NativePath when a folder is missing).
  std::optional<std::string> ReachedPath(std::string_view path) const;

  // Whether a path from a day log can name a file: on POSIX one on a mapped root that is not a
  // device name, or the relative ".ini" of a short file name when there is a base folder
  // (SetBaseFolder); a path without a root names none.
  // On Windows the system decides: always true.
  bool NamesPlayoutFile(std::string_view path) const;
  // Whether a path from a day log lies on a root this system reaches (on POSIX a mapped one, on
  // Windows any drive or UNC root), or is the relative ".ini" of a short file name: its play is on
  // a root, even where its last name is a device's or cannot be a file. The check's one verdict of
  // a play without a sidecar in both builds.
  bool OnPlayoutRoot(std::string_view path) const;
  // The root of a playout path that no mapping reaches, as the path spells it ("M:", "\\srv\share");
  // empty for a mapped root, a path without one, and on Windows.
  std::string UnmappedRoot(std::string_view path) const;

  // True only for a regular file, after following links: false for a directory, a device, a pipe,
  // and on Windows for a device name (CON, NUL, AUX, COM1, ... with any extension).
  bool FileExists(std::string_view path) const;
  bool DirectoryExists(std::string_view path) const;  // true only for a directory

  // Deletes a regular file; a link's target, so that the link stays for the next write to go through.
  // A device, pipe or folder is never deleted. True when no file of that name is left afterwards.
  // kRefuse, for the program's own files (the report store and its lock): a symbolic link in the
  // file's place is refused (FileError kLinkInPlace) and its target never touched, whatever is swapped
  // in meanwhile; the folder on the way may be a link.
  enum class Links { kFollow, kRefuse };
  bool Delete(std::string_view path, Links links = Links::kFollow) const;
  // Throws FileError kLinkInPlace when the name itself is a symbolic link (on Windows a reparse
  // point: a symbolic link or junction); changes nothing.
  void RefuseLink(std::string_view path) const;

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
  // A reader that takes a file piece by piece: Room() is where the next read goes (never empty), and
  // Took(n) tells it how many bytes came there. It keeps what it needs of the file, not the file.
  class Pieces {
   public:
    virtual std::span<char> Room() = 0;
    virtual void Took(size_t n) = 0;

   protected:
    ~Pieces() = default;
  };
  // Read, the bytes given to pieces as they come (bytes stays empty): status and reason as Read's. A
  // file that fails on the way may have given pieces some of its bytes.
  ReadResult ReadInPieces(std::string_view path, Pieces& pieces) const;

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
  // What is at a path, links followed, as FileExists and DirectoryExists see it, but telling a look
  // that failed (Located::unreadable) from a file that is not there.
  struct Look {
    FileKind kind = FileKind::kNone;
    std::optional<FileReason> unreadable;
  };
  Look LookAt(std::string_view path) const;
  // What is at a path now (the producer write-back's look before its rename), and at a native path.
  FileStamp Stamp(std::string_view path) const;
  FileStamp StampNative(const std::string& native) const;
  // Where a path from a day log leads now and what is there, in one metadata call when the exact
  // names are there (ReachedPath otherwise); nullopt when it names no file (NamesPlayoutFile).
  struct Located {
    std::string native;
    FileStamp stamp;
    // Set when the look itself failed: the system refused it (no search or read right on a folder on
    // the way, its listing for a name in another letter case refused), a loop of links, a name too
    // long, an I/O or network error. Only "does not exist" and "is not a folder" are no file.
    std::optional<FileReason> unreadable;
  };
  std::optional<Located> Locate(std::string_view path) const;
  // Read of a native path (Locate's).
  ReadResult ReadNative(const std::string& native) const;
  // The same, and the stamp of the file it opened, taken from the open file (kind kNone when it
  // opened none): one call to the file system for both, one round trip on a network share.
  ReadResult ReadNative(const std::string& native, FileStamp& stamp) const;
  // The same for a file of at most limit bytes (kUnreadable beyond it); admit, when given, is told the
  // size of a file larger than its first piece before the rest is taken in, and may wait there (a
  // reader that keeps within a budget of memory).
  // With pieces, the bytes go there (ReadInPieces) and admit is not told.
  ReadResult ReadNative(const std::string& native, FileStamp& stamp, std::uint64_t limit,
                        const std::function<void(std::uint64_t)>& admit, Pieces* pieces = nullptr) const;
  // A native path as a key that names one file: on Windows, a path on a root with its names as the
  // system resolves them (PlayoutPath's rules) and its letters folded as the system folds them, so
  // that every spelling of one file is one key; another path with its ASCII letters in upper case.
  static std::string KeyOfNative(std::string native);

  // Gives the file the bytes, keeping it what it was. A symbolic link stays, its target is written.
  // A regular file with one link is replaced atomically: a temporary file in the same folder (a short
  // name of its own), flushed, then put in its place, keeping mode, owner and group where the process
  // may set them (Windows: its attributes, creation time, access list and owner given to the new file
  // before one rename over the old). A regular file with several hard links, or in a folder that
  // refuses new files, is written in place. A device or pipe
  // (NUL, /dev/null, /dev/full) is written directly, never replaced. On a failure FileError names
  // the path as given; a replaced file is then untouched and no temporary file is left. Temporary
  // files that crashed writers left in the folder are removed first; a running writer's never: it
  // holds a lock on its temporary file, which dies with it (also across PCs on a network share).
  //
  // On POSIX a playout path on a root (a sidecar's write-back) is written only under the folder
  // mapped to its root: reached through folder handles from that folder, links followed only while
  // they stay under it (kOutsideRoot otherwise, like a read-only file), only a regular file, the
  // temporary file created, given owner and mode and renamed inside the folder handle, so no swap of
  // a name for a link between a look and the write can move it. On Windows, with ConfineWrites,
  // a file whose links lead off the drive its path names is refused the same way.
  void Replace(std::string_view path, std::string_view bytes, Links links = Links::kFollow) const;
  // Replace, asking unchanged() just before the new bytes take the file's place (the rename, or the
  // write in place): false leaves the file as it is, the temporary file removed, and returns false.
  // A writer that read the file passes a look at it, so that a save by someone else since the read
  // is not undone.
  bool ReplaceIf(std::string_view path, std::string_view bytes, const std::function<bool()>& unchanged,
                 Links links = Links::kFollow) const;

  // Makes a file's bytes in pieces: calls write with each, in order.
  using ByteWriter = std::function<void(const std::function<void(std::string_view)>& write)>;
  // Replace with bytes made while they are written, so that they need never all be in memory. An
  // error the writer throws ends the write as a failure would: a replaced file stays whole and no
  // temporary file is left (a file written in place or a device has what came before it).
  void ReplaceStreamed(std::string_view path, const ByteWriter& bytes, Links links = Links::kFollow) const;

  // Throws a FileError for a name that Replace could not write, and changes nothing: no name, an
  // unmapped or missing drive (kNoSuchDrive), a folder that does not exist, a folder's name
  // (kIsFolder), an existing file that cannot be opened for writing (kReadOnly when its rights or
  // attribute refuse it), a folder that refuses a new file (a probe file made and removed).
  void CheckReplaceable(std::string_view path) const;

  // Takes an exclusive lock on the file, creating it when missing: a byte-range lock (POSIX fcntl on
  // the open file description, Windows LockFileEx) that other processes, and other PCs reaching the
  // file over a network share, respect. nullopt when someone else holds it; never waits. Throws
  // FileError when the file cannot be opened or created. The file stays after the lock is gone.
  std::optional<FileLock> TryLockExclusive(std::string_view path, Links links = Links::kFollow) const;

  // From now on SIGINT and SIGTERM remove the temporary files this process is writing, then end it
  // as the signal would (POSIX; on Windows the next write into the folder removes them).
  static void RemoveTemporaryFilesOnSignals();

  // The temporary files that writers which ended before their rename left, and that the clean-up
  // of this file system (and its copies) left in place because each may hold a file's new content
  // whole (Windows; native names, in the order found). Empty on POSIX, where no leftover can.
  std::vector<std::string> KeptLeftovers() const;

  // Proves that the folder of path accepts a new file, as Replace will need: creates an empty
  // temporary file there (named as Replace names its own) and removes it at once. Throws FileError
  // naming path when the folder refuses.
  void ProbeNewFile(std::string_view path) const;

 private:
  // Replace with the look of ReplaceIf; throws file_system_detail::ChangedMeanwhile where it says no.
  void ReplaceChecked(std::string_view path, const ByteWriter& bytes, const std::function<bool()>& unchanged,
                      Links links) const;
  // The folder a playout path's root is mapped to, and its path after the root, Windows-normalized.
  const std::string* RootFolder(std::string_view path, PlayoutPath& parsed) const;
  // The native path of a playout path whose direct native path is missing, its names found one by
  // one from its root's folder, each the exact entry or else the one that differs only in letter
  // case; a last name that has neither as spelled, in the folder found (a file to be created);
  // nullopt when a folder has neither, or when a folder on the way cannot be searched or listed
  // (refused then tells why). Remembered for the run, a refusal not.
  std::optional<std::string> FoundIgnoringCase(std::string_view path, const std::string& direct,
                                               std::optional<FileReason>* refused = nullptr) const;

  std::map<std::string, std::string> roots_;  // root key (RootKeyOf) -> native folder, no trailing "/"
  std::shared_ptr<FolderListings> listings_;  // this run's; null outside one
  // This run's folders whose renames wait for one sync at the run's end (POSIX); null outside one.
  std::shared_ptr<file_system_detail::FolderSyncs> folderSyncs_;
  bool writesConfined_ = false;
  std::shared_ptr<file_system_detail::RootFinalPaths> rootFinals_;  // with writesConfined_
  std::string fstab_ = "/etc/fstab", mountInfo_ = "/proc/self/mountinfo";
  std::string baseFolder_;  // SetBaseFolder's, without a trailing "/"; empty when none
  // The folders Replace has looked through for leftover temporary files; copies share it.
  std::shared_ptr<file_system_detail::StaleTemps> staleTemps_;
};

}  // namespace tq8
