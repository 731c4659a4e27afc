// The POSIX half of the file-system layer: playout paths resolved under the folders their roots are
// mapped to, as Windows resolves them (the exact name, else one in another letter case), the looks
// at what a path reaches, and the mount tables.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "playlog/file_error.h"
#include "playlog/file_system.h"
#include "playlog/file_system_common.h"
#include "playlog/folder_listings.h"
#include "playlog/playout_path.h"
#include "playlog/posix/shared.h"
#include "playlog/posix/system_calls.h"
#include "playlog/text.h"

namespace tq8 {

using namespace file_system_detail;
using namespace posix;

FileReason posix::ReasonOf(int err) {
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

bool posix::IsNoFile(int err, std::string_view native) {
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


namespace {

// The names of an open folder ("." and ".." left out), which it closes; 0, or the error that
// stopped the listing.
int ListOpened(DIR* dir, std::vector<std::string>& names) {
  int err = 0;
  for (;;) {
    errno = 0;
    const dirent* entry = sys.readdir(dir);
    if (!entry) {
      err = errno;
      break;
    }
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  sys.closedir(dir);
  return err;
}

}  // namespace

int posix::FolderEntriesAt(int dirFd, std::vector<std::string>& names) {
  const int fd = sys.openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  DIR* dir = fd < 0 ? nullptr : sys.fdopendir(fd);
  if (!dir) {
    const int err = errno;
    if (fd >= 0) sys.close(fd);
    return err;
  }
  return ListOpened(dir, names);
}

std::vector<std::string> file_system_detail::FolderEntries(const std::string& folder,
                                                           std::optional<FileReason>* refused) {
  std::vector<std::string> names;
  DIR* dir = sys.opendir(folder.c_str());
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
  if (native.empty()) native.push_back('/');  // (assigning "/" trips a false -Wrestrict of GCC 12)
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
      if (sys.lstat(exact.c_str(), &st) == 0) {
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
  if (sys.lstat(native->c_str(), &st) == 0 || !IsNoFile(errno, *native)) return native;
  std::optional<std::string> found = FoundIgnoringCase(path, *native);
  return found ? found : native;
}

std::optional<FileSystem::Located> FileSystem::Locate(std::string_view path) const {
  if (!OnRootForm(path) && path != kShortNameSidecar) return std::nullopt;
  std::optional<std::string> native = NativePath(path);
  if (!native) return std::nullopt;
  Located located{std::move(*native), {}, {}};
  struct stat st;
  if (sys.stat(located.native.c_str(), &st) == 0) {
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
    if (sys.stat(located.native.c_str(), &st) == 0) {
      located.stamp = StampOf(st);
    } else if (!IsNoFile(errno, located.native)) {
      located.unreadable = ReasonOf(errno);
    }
  }
  return located;
}

FileSystem::Look FileSystem::LookAt(std::string_view path) const {
  if (OnRootForm(path) || path == kShortNameSidecar) {
    const std::optional<Located> located = Locate(path);
    return located ? Look{located->stamp.kind, located->unreadable} : Look{};
  }
  Look look;
  const std::optional<std::string> native = NativePath(path);
  if (!native || native->empty()) return look;
  struct stat st;
  if (sys.stat(native->c_str(), &st) == 0) {
    look.kind = StampOf(st).kind;
  } else if (!IsNoFile(errno, *native)) {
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
  if (native.empty() || sys.stat(native.c_str(), &st) != 0) return FileStamp{};
  return StampOf(st);
}

bool FileSystem::FileExists(std::string_view path) const {
  const auto native = ReachedPath(path);
  if (!native || native->empty()) return false;
  struct stat st;
  return sys.stat(native->c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FileSystem::DirectoryExists(std::string_view path) const {
  const auto native = ReachedPath(path);
  if (!native || native->empty()) return false;
  struct stat st;
  return sys.stat(native->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace tq8
