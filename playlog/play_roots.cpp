#include "playlog/play_roots.h"

#include <filesystem>
#include <optional>
#include <utility>

#include "playlog/playout_path.h"
#include "playlog/text.h"

namespace tq8 {

namespace {

constexpr bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

}  // namespace

std::string PlayRoot(std::string_view path) {
  if (IsVerbatimPath(path)) {  // "\\?\M:\x" and "\\?\UNC\srv\share\x": the root without the prefix
    std::string key;
    size_t restStart = 0;
    switch (SplitRoot(path, key, restStart)) {
      case PlayoutPath::Root::kNone:
        return {};
      case PlayoutPath::Root::kDrive:
        return {key[0], ':'};
      case PlayoutPath::Root::kUnc:
        return PlayRoot("\\\\" + std::string(path.substr(8, restStart - 8)));
    }
  }
  if (path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':') return {AsciiUpper(path[0]), ':'};
  if (path.size() < 3 || !IsSeparator(path[0]) || !IsSeparator(path[1]) || IsSeparator(path[2])) return {};
  // \\server\share: the server's name and the share's.
  size_t end = 2;
  while (end < path.size() && !IsSeparator(path[end])) ++end;
  if (end + 1 >= path.size() || IsSeparator(path[end + 1])) return {};
  ++end;
  while (end < path.size() && !IsSeparator(path[end])) ++end;
  std::string root(path.substr(0, end));
  for (char& c : root) c = IsSeparator(c) ? '\\' : c;
  return root;
}

RootUse LookAtRoot(const FileSystem& fs, std::string root) {
  RootUse use;
  const std::string top = root + "\\";
  use.root = std::move(root);
#ifdef _WIN32
  const FileSystem::Look look = fs.LookAt(top);
  if (look.unreadable) {
    use.reach = RootReach::kRefused;
    use.reason = *look.unreadable;
  } else if (look.kind != FileSystem::FileKind::kDirectory) {
    use.reach = RootReach::kMissing;
  }
#else
  const std::optional<std::string> folder = fs.NativePath(top);
  if (!folder) {
    use.reach = RootReach::kUnmapped;
    return use;
  }
  use.folder = *folder;
  while (use.folder.size() > 1 && use.folder.back() == '/') use.folder.pop_back();
  const FileSystem::Look look = fs.LookAt(top);
  if (look.unreadable) {
    use.reach = RootReach::kRefused;
    use.reason = *look.unreadable;
    return use;
  }
  if (look.kind != FileSystem::FileKind::kDirectory) {
    use.reach = RootReach::kMissing;
    return use;
  }
  // A mount point with nothing mounted on it may hold anything (a note left in it): what /etc/fstab
  // says it is for is not there.
  if (fs.IsUnmountedMountPoint(use.folder)) {
    use.reach = RootReach::kNotMounted;
    return use;
  }
  // A mount point whose share is not mounted is an empty folder. One that may be searched but not
  // listed may still lead to its files: it counts as reachable; any other failure of the listing
  // (an I/O or network error) does not.
  std::error_code ec;
  const std::filesystem::directory_iterator entries(*folder, ec);
  if (ec && ec != std::errc::permission_denied && ec != std::errc::operation_not_permitted) {
    use.reach = RootReach::kRefused;
    use.reason = FileReason(ec.message(), static_cast<unsigned long>(ec.value()));
  } else if (!ec && entries == std::filesystem::directory_iterator()) {
    use.reach = RootReach::kEmpty;
  }
#endif
  return use;
}

RootUse* PlayRoots::Find(std::string_view path) {
  // Most plays name the drive the one before named: found without building its name.
  if (last_ < roots_.size() && path.size() >= 2 && path[1] == ':' && IsAsciiLetter(path[0])) {
    const std::string& root = roots_[last_].root;
    if (root.size() == 2 && root[0] == AsciiUpper(path[0])) return &roots_[last_];
  }
  const std::string root = PlayRoot(path);
  if (root.empty()) return nullptr;
  const std::string key = RootKeyOf(root);  // as mappings compare roots
  for (last_ = 0; last_ < keys_.size(); ++last_) {
    if (keys_[last_] == key) return &roots_[last_];
  }
  keys_.push_back(key);
  roots_.push_back(LookAtRoot(*fs_, root));
  return &roots_.back();
}

RootUse* PlayRoots::Count(std::string_view path, bool hasSidecar) {
  RootUse* root = Find(path);
  if (root) {
    ++root->plays;
    if (hasSidecar) ++root->playsWithSidecar;
  }
  return root;
}

}  // namespace tq8
