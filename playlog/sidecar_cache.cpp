#include "playlog/sidecar_cache.h"

#include <utility>

namespace tq8 {

IniFile* SidecarCache::Open(const std::string& path) {
  const std::optional<std::string> key = fs_->FileKey(path);
  if (!key || key->empty()) return nullptr;
  // The stamp is taken before the read: a change between the two is seen at the next play.
  const FileSystem::FileStamp stamp = fs_->Stamp(path);
  auto found = entries_.find(*key);
  if (found != entries_.end()) {
    if (found->second.stamp == stamp) return &found->second.file;
    entries_.erase(found);
  }
  if (stamp.kind == FileSystem::FileKind::kNone || stamp.kind == FileSystem::FileKind::kDirectory) {
    return nullptr;
  }

  FileSystem::ReadResult content = fs_->Read(path);
  if (content.status == FileSystem::ReadStatus::kMissing) return nullptr;  // gone since the stamp
  // Only a regular file read whole is kept: a file without read access may become readable without a
  // new stamp, and a device has no content to keep.
  if (content.status != FileSystem::ReadStatus::kOk || stamp.kind != FileSystem::FileKind::kRegular) {
    uncached_.emplace(*fs_, path, std::move(content));
    return &*uncached_;
  }
  return &entries_.try_emplace(*key, Entry{stamp, IniFile(*fs_, path, std::move(content))})
              .first->second.file;
}

void SidecarCache::Written(const std::string& path) {
  const std::optional<std::string> key = fs_->FileKey(path);
  if (!key) return;
  const auto found = entries_.find(*key);
  if (found != entries_.end()) found->second.stamp = fs_->Stamp(path);
}

}  // namespace tq8
