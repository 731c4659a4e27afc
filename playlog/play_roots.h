// The roots that plays name, a drive ("M:") or a UNC root ("\\server\share"), each looked at once
// per run or check: a root that cannot be reached leaves every play on it without its sidecar.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "playlog/file_system.h"

namespace tq8 {

// The root a playout path names: "M:" (the letter in upper case) or "\\server\share" (either
// separator); empty for a path on no root (a relative one, or one from the current drive's root).
std::string PlayRoot(std::string_view path);

enum class RootReach {
  kReachable,
  kUnmapped,  // POSIX: mapped to no folder
  kMissing,   // POSIX: its mapped folder does not exist; Windows: the root does not exist
  kEmpty,     // POSIX: its mapped folder is empty (a share that is not mounted)
  kRefused,   // the look at its folder failed: no search right on the way, an I/O or network error
  kNotMounted,  // POSIX: its mapped folder is a mount point of /etc/fstab with nothing mounted on it
};

struct RootUse {
  std::string root;
  RootReach reach = RootReach::kReachable;
  std::string folder;  // POSIX: the native folder it is mapped to, empty when unmapped
  FileReason reason = FileProblem::kUnreadable;  // kRefused: why
  int64_t plays = 0;
  int64_t playsWithSidecar = 0;
};

// Looks at a root as it is now.
RootUse LookAtRoot(const FileSystem& fs, std::string root);

class PlayRoots {
 public:
  explicit PlayRoots(const FileSystem& fs) : fs_(&fs) {}

  // The root of a play's path, looked at the first time it is met; nullptr for a path on no root.
  // Good until the next call.
  RootUse* Find(std::string_view path);
  // Find, and the play counted on its root, with or without its sidecar.
  RootUse* Count(std::string_view path, bool hasSidecar);

  const std::vector<RootUse>& roots() const { return roots_; }

 private:
  const FileSystem* fs_;
  std::vector<RootUse> roots_;  // a run's plays name few roots: a list is the fastest lookup
  std::vector<std::string> keys_;
  size_t last_ = 0;  // the root found last
};

}  // namespace tq8
