// What the rooms of the POSIX half of the file-system layer share (playlog/posix/*.cpp): errors as
// file reasons, small path helpers, the temporary files, the lock and the writes. Not for use
// outside the layer.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "playlog/file_error.h"
#include "playlog/file_system.h"
#include "playlog/file_system_common.h"
#include "playlog/folder_listings.h"
#include "playlog/text.h"

namespace tq8::file_system_detail {

// A run's folders whose renames wait for their sync. A replaced file's bytes are flushed before its
// rename, so a crash before the folder's own sync leaves the old file or the new one, each whole: the
// sync only makes the rename durable, and one per folder at the run's end does that for all of its
// renames, where one per write-back would double the flushes of a run that fills in many producers.
// A folder is kept by its path, no handle held: at the end only the same folder (device and inode)
// is synced. Used on the loop's thread; the mutex only keeps a stray second caller safe.
struct FolderSyncs {
  // After a rename in the folder dirFd holds (identity: its device and inode, "" when unknown: then,
  // or when its path cannot be told, the folder is synced at once).
  void Renamed(int dirFd, const std::string& identity);
  ~FolderSyncs();

 private:
  std::mutex mutex_;
  std::map<std::string, std::string> waiting_;  // identity -> path
};

}  // namespace tq8::file_system_detail

namespace tq8::posix {

// resolution.cpp: an errno as the reason of a file error.
FileReason ReasonOf(int err);
// Only these mean that a file is not there; every other failure of a look at native is an error of
// its own. A name longer than any file system takes (NAME_MAX) cannot be there either; a path too
// long as a whole may still lead to a file, and is an error.
bool IsNoFile(int err, std::string_view native);
// The names of the folder a handle holds; 0 or the error that stopped the listing.
int FolderEntriesAt(int dirFd, std::vector<std::string>& names);

inline std::string FolderOf(const std::string& native) {
  const size_t slash = native.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : native.substr(0, slash);
}

inline size_t NameStart(std::string_view native) {
  const size_t slash = native.rfind('/');
  return slash == std::string_view::npos ? 0 : slash + 1;
}

// A drive letter and colon, or two separators: a path on a root (or meant to be, as "\\?\x" is).
inline bool OnRootForm(std::string_view path) {
  const auto separator = [](char c) { return c == '\\' || c == '/'; };
  return (path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':') ||
         (path.size() >= 2 && separator(path[0]) && separator(path[1]));
}

// The sidecar of a file name of four characters or fewer: its extension's cut leaves no name.
constexpr std::string_view kShortNameSidecar = ".ini";

inline std::string Joined(std::string folder, std::string_view name) {
  if (!folder.ends_with('/')) folder += '/';
  return folder += name;
}

// What a stat tells as a stamp.
inline FileSystem::FileStamp StampOf(const struct stat& st) {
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

// locks.cpp: an open-file-description lock: it conflicts with every other open of the file, in this
// process too, and ends when its descriptor is closed or its process dies (NFS and SMB clients pass
// it on to the server). False with err set when it is not taken.
bool LockDescriptor(int fd, int& err);

// temporary_files.cpp: a new temporary file, locked to tell a clean-up that its writer is alive, and
// tracked for the clean-up on signals (UntrackTemp when done with it).
struct NewTemp {
  int fd = -1;  // -1 with errno set when the folder refuses
  int slot = -1;
};
// Creates a new temporary file in folder (its name in temp) and takes its lock; folder is taken
// from dirFd (AT_FDCWD: as it stands).
NewTemp CreateTemp(const std::string& folder, std::string& temp, int dirFd = AT_FDCWD);
// Before the file is renamed, removed or its folder handle closed.
void UntrackTemp(int slot);

// writes.cpp: writes into a file as it stands through a descriptor open for writing, which it
// closes: a regular file in place (cut to the new length and flushed), a device or pipe straight
// through.
void WriteIntoOpened(const std::string& given, int fd, const FileSystem::ByteWriter& bytes, bool regular);
// Fills a new temporary file (fd, named temp in dirFd) with bytes, gives it the owner, group and
// mode of the file it replaces (old; none for a new file), flushes it and renames it to target in
// the same folder. On a failure the temporary file is removed and FileError names given.
// Just before the rename, unchanged() may still say no: the temporary file then goes and
// ChangedMeanwhile is thrown. The temporary file's slot for the clean-up on signals ends here.
void PutInPlace(const std::string& given, const NewTemp& created, int dirFd, const std::string& temp,
                const std::string& target, const FileSystem::ByteWriter& bytes, const struct stat* old,
                const std::function<bool()>& unchanged);

// confined_replace.cpp: gives a file under a root's folder the bytes, reaching it only through
// folder handles opened from that folder (see there). followLast false: a link as the last name is
// refused (kLinkInPlace), never followed. listings, staleTemps and syncs, when given, are the run's;
// without syncs the folder is synced after the rename.
void ReplaceBeneath(const std::string& given, const std::string& rootFolder, std::vector<std::string> names,
                    const FileSystem::ByteWriter& bytes, bool followLast, const std::function<bool()>& unchanged,
                    FolderListings* listings = nullptr, file_system_detail::StaleTemps* staleTemps = nullptr,
                    file_system_detail::FolderSyncs* syncs = nullptr);

}  // namespace tq8::posix
