#include "playlog/sidecar_cache.h"

#include <utility>

namespace tq8 {

namespace {

SidecarValues ValuesOf(IniFile& file) {
  auto value = [&file](std::string_view key) { return file.ReadValue("Settings", key); };
  return {value("Report"),   value("Artist"), value("Song"),   value("Album"),
          value("Producer"), value("Length"), value("Origin"), value("CardName")};
}

}  // namespace

std::optional<SidecarCache::Sidecar> SidecarCache::Open(const std::string& path) {
  std::optional<std::string> native = fs_->NativePath(path);
  if (!native || native->empty()) return std::nullopt;
  // The stamp is taken before the read: a change between the two is seen at the next play.
  const FileSystem::FileStamp stamp = fs_->StampNative(*native);
  const std::string key = FileSystem::KeyOfNative(std::move(*native));
  auto found = entries_.find(key);
  if (found != entries_.end()) {
    if (found->second.stamp == stamp) return Sidecar{&found->second.file, &found->second.values};
    entries_.erase(found);
  }
  if (stamp.kind == FileSystem::FileKind::kNone || stamp.kind == FileSystem::FileKind::kDirectory) {
    return std::nullopt;
  }

  FileSystem::ReadResult content = fs_->Read(path);
  if (content.status == FileSystem::ReadStatus::kMissing) return std::nullopt;  // gone since the stamp
  // Only a regular file read whole is kept: a file without read access may become readable without a
  // new stamp, and a device has no content to keep.
  const bool keep =
      content.status == FileSystem::ReadStatus::kOk && stamp.kind == FileSystem::FileKind::kRegular;
  Entry entry{stamp, IniFile(*fs_, path, std::move(content)), {}};
  entry.values = ValuesOf(entry.file);
  Entry& kept =
      keep ? entries_.try_emplace(key, std::move(entry)).first->second : uncached_.emplace(std::move(entry));
  return Sidecar{&kept.file, &kept.values};
}

void SidecarCache::Written(const std::string& path) {
  const std::optional<std::string> key = fs_->FileKey(path);
  if (!key) return;
  const auto found = entries_.find(*key);
  if (found == entries_.end()) return;
  found->second.values = ValuesOf(found->second.file);
  found->second.stamp = fs_->Stamp(path);
}

}  // namespace tq8
