#include "playlog/sidecar_cache.h"

#include <utility>

namespace tq8 {

namespace {
constexpr std::string_view kSettings = "Settings";
}  // namespace

SidecarValues::SidecarValues(IniFile& sidecar) {
  for (int k = 0; k < kKeyCount; ++k) {
    starts_[k] = static_cast<uint16_t>(text_.size());
    // At most 2047 characters each: every start fits.
    if (const std::optional<std::string> value = sidecar.ReadValue(kSettings, kNames[k])) {
      present_ |= static_cast<uint8_t>(1u << k);
      text_ += *value;
    }
  }
  starts_[kKeyCount] = static_cast<uint16_t>(text_.size());
  text_.shrink_to_fit();
}

std::optional<std::string_view> SidecarValues::Get(Key key) const {
  if (!(present_ & (1u << key))) return std::nullopt;
  return std::string_view(text_).substr(starts_[key], starts_[key + 1] - starts_[key]);
}

const SidecarValues* SidecarCache::Open(const std::string& path) {
  unreadable_.reset();
  std::optional<std::string> native = fs_->NativePath(path);
  if (!native || native->empty()) return nullptr;
  // The stamp is taken before the read: a change between the two is seen at the next play.
  const FileSystem::FileStamp stamp = fs_->StampNative(*native);
  const std::string key = FileSystem::KeyOfNative(std::move(*native));
  auto found = entries_.find(key);
  if (found != entries_.end()) {
    if (found->second.stamp == stamp) return &found->second.values;
    entries_.erase(found);
  }
  if (stamp.kind == FileSystem::FileKind::kNone || stamp.kind == FileSystem::FileKind::kDirectory) {
    return nullptr;
  }

  FileSystem::ReadResult content = fs_->Read(path);
  if (content.status == FileSystem::ReadStatus::kMissing) return nullptr;  // gone since the stamp
  // Only a regular file read whole is kept: a file without read access may become readable without a
  // new stamp, and a device has no content to keep.
  const bool keep =
      content.status == FileSystem::ReadStatus::kOk && stamp.kind == FileSystem::FileKind::kRegular;
  if (content.status == FileSystem::ReadStatus::kUnreadable) unreadable_ = content.reason;
  IniFile file(*fs_, path, std::move(content));
  if (!keep) return &uncached_.emplace(file);
  return &entries_.try_emplace(key, Entry{stamp, SidecarValues(file)}).first->second.values;
}

void SidecarCache::Write(const std::string& path, std::string_view key, std::string_view value) {
  IniFile file(*fs_, path);
  file.WriteString(kSettings, key, value);
  const std::optional<std::string> native = fs_->NativePath(path);
  if (!native) return;
  const auto found = entries_.find(FileSystem::KeyOfNative(*native));
  if (found == entries_.end()) return;
  found->second.values = SidecarValues(file);
  found->second.stamp = fs_->StampNative(*native);
}

}  // namespace tq8
