// libFuzzer target for playout paths on mapped roots: whatever the path, its native path stays
// beneath the folder its root is mapped to, holds no "." or ".." and no empty name, and is that
// folder followed by the path's normalized names; an unmapped root, a device name or a name holding a
// character Windows forbids reaches nothing.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "playlog/file_system.h"
#include "playlog/playout_path.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

const std::map<std::string, std::string>& Roots() {
  static const std::map<std::string, std::string> roots = {
      {"M", "/station/music"}, {"\\\\SRV\\SHARE", "/station/share"}, {"R", "/"}};
  return roots;
}

const tq8::FileSystem& Mapped() {
  static const tq8::FileSystem fs = [] {
    tq8::FileSystem mapped;
    for (const auto& [root, folder] : Roots()) mapped.MapRoot(root, folder);
    return mapped;
  }();
  return fs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view path(reinterpret_cast<const char*>(data), size);
  const tq8::PlayoutPath parsed = tq8::ParsePlayoutPath(path);
  if (parsed.root == tq8::PlayoutPath::Root::kNone) return 0;  // the station's own paths: not on a root
  const std::optional<std::string> native = Mapped().NativePath(path);
  const auto root = Roots().find(parsed.rootKey);
  if (root == Roots().end() || parsed.device || parsed.forbidden) {
    Check(!native);
    return 0;
  }
  Check(native.has_value());
  const std::string& folder = root->second;
  std::string expected = folder == "/" ? "" : folder;
  for (const std::string& name : parsed.names) {
    Check(!name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos);
    expected += "/" + name;
  }
  if (expected.empty()) expected = "/";
  Check(*native == expected);
  // The system reads a name up to a NUL byte (the day-log reader never gives one): cut there, the
  // path still lies beneath the folder.
  const std::string reached = native->substr(0, native->find('\0'));
  Check(folder == "/" || reached == folder || reached.starts_with(folder + "/"));
  return 0;
}
