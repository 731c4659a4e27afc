#include "playlog/sidecar_cache.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "playlog/file_error.h"
#include "playlog/ini_records.h"
#include "playlog/ini_rules.h"

namespace tq8 {

SidecarReadAhead::SidecarReadAhead(const FileSystem& fs) : fs_(fs) {
  if (fs.listings())
    throw std::invalid_argument("the sidecar read-ahead was given a file system with listings");
}

std::string SidecarPath(std::string_view fileName) {
  if (fileName.size() <= 4) return ".ini";
  return std::string(fileName.substr(0, fileName.size() - 4)) + ".ini";
}

SidecarValues::SidecarValues(IniFile& sidecar) {
  Values values;
  for (int k = 0; k < kKeyCount; ++k) values[k] = sidecar.FindValue(kSettingsSection, kNames[k]);
  Pack(values);
  damaged_ = !sidecar.Empty() && !sidecar.HasSection(kSettingsSection);
}

SidecarValues::SidecarValues(std::string_view bytes) {
  const OnePassKeys keys = ReadKeysInOnePass(bytes, kSettingsSection, kNames);
  Values values;
  for (int k = 0; k < kKeyCount; ++k) values[k] = keys.values[static_cast<size_t>(k)];
  Pack(values);
  damaged_ = !bytes.empty() && bytes != ini::kUtf8Mark && !keys.hasSection;
}

void SidecarValues::Pack(const Values& values) {
  // Into a new string allocated once at its size: values may be views into the one it replaces.
  size_t size = 0;
  for (const std::optional<std::string_view>& value : values) size += value ? value->size() : 0;
  std::string text;
  text.reserve(size);
  uint8_t present = 0;
  for (int k = 0; k < kKeyCount; ++k) {
    starts_[k] = static_cast<uint16_t>(text.size());  // at most 2047 characters each: every start fits
    if (values[k]) {
      present |= static_cast<uint8_t>(1u << k);
      text += *values[k];
    }
  }
  starts_[kKeyCount] = static_cast<uint16_t>(text.size());
  text_ = std::move(text);
  present_ = present;
  Derive();
}

void SidecarValues::Derive() {
  const std::optional<std::string_view> report = Get(kReport), origin = Get(kOrigin), producer = Get(kProducer);
  reportable_ = report && ParseProfileInteger(*report).value_or(0) != 0;
  nothingToFill_ = !origin || origin->empty() || (producer && *producer != kUnknownProducer);
}

std::optional<std::string_view> SidecarValues::Get(Key key) const {
  if (!(present_ & (1u << key))) return std::nullopt;
  return std::string_view(text_).substr(starts_[key], starts_[key + 1] - starts_[key]);
}

SidecarCache::AudioFile& SidecarCache::ForAudioPath(std::string_view audioPath) {
  auto found = audioFiles_.find(audioPath);
  if (found == audioFiles_.end()) {
    AudioFile& file = files_.emplace_back(AudioFile{SidecarPath(audioPath), {}});
    found = audioFiles_.emplace(std::string(audioPath), &file).first;
    file.audioPath = found->first;  // the map's nodes stay where they are
  }
  return Current(*found->second);
}

SidecarCache::AudioFile& SidecarCache::ForAudioPath(uint32_t id, const std::optional<std::string_view>& audioPath) {
  if (id >= byId_.size()) byId_.resize(std::max<size_t>(id + 1, 2 * byId_.size()), nullptr);
  AudioFile*& file = byId_[id];
  if (!file) file = &ForAudioPath(audioPath.value_or(""));  // the deque's elements stay where they are
  return Current(*file);
}

SidecarCache::AudioFile& SidecarCache::Current(AudioFile& file) {
  if (file.load != load_) {
    file.sidecar = Open(file.sidecarPath);
    file.unreadable = unreadable_;
    file.load = load_;
  }
  return file;
}

void SidecarValues::Set(Key key, std::string_view value) {
  Values values;
  for (int k = 0; k < kKeyCount; ++k) values[k] = Get(static_cast<Key>(k));
  values[key] = value;
  Pack(values);
}

const SidecarValues* SidecarCache::Open(const std::string& path) {
  unreadable_ = nullptr;
  const std::optional<std::string> direct = fs_.NamesPlayoutFile(path) ? fs_.NativePath(path) : std::nullopt;
  if (!direct || direct->empty()) return nullptr;
  std::string key = FileSystem::KeyOfNative(*direct);
  if (const auto known = entries_.find(key); known == entries_.end()) {
    // A first look: one open gives the bytes and the stamp together, one round trip on a share.
    SidecarLook look;
    if (!readAhead_ || !readAhead_->Take(key, look)) {
      FileSystem::FileStamp stamp;
      FileSystem::ReadResult content = fs_.ReadNative(*direct, stamp, FileSystem::kMaxSidecarSize, {});
      look = LookAt(stamp, std::move(content));
    }
    // An open that found nothing to stamp (refused, or not a file it can open: a folder on Windows)
    // is told apart by the look below.
    if (look.stamp.kind != FileSystem::FileKind::kNone) return Keep(std::move(key), std::move(look));
  } else if (known->second.load == load_) {
    return Kept(known->second);
  }
  // Known from an earlier load, or not there under its exact name (the names may match without
  // regard to letter case): its stamp first.
  const std::optional<FileSystem::Located> located = fs_.Locate(path);
  if (!located || located->native.empty()) return nullptr;
  key = FileSystem::KeyOfNative(located->native);
  if (located->unreadable) {
    // A folder on the way refused the look, or failed it: the file may be there, the run cannot tell.
    return Keep(std::move(key),
                LookAt(located->stamp, {FileSystem::ReadStatus::kUnreadable, "", *located->unreadable}));
  }
  const auto found = entries_.find(key);
  if (found != entries_.end()) {
    Entry& entry = found->second;
    if (entry.load == load_ || (entry.whole && located->stamp == entry.stamp)) {
      entry.load = load_;
      return Kept(entry);
    }
  }
  const bool noFile = located->stamp.kind == FileSystem::FileKind::kNone ||
                      located->stamp.kind == FileSystem::FileKind::kDirectory;
  // The stamp is taken before the read: a change between the two is seen at the next load.
  FileSystem::FileStamp opened;
  return Keep(std::move(key),
              LookAt(located->stamp, noFile ? FileSystem::ReadResult{}
                                            : fs_.ReadNative(located->native, opened, FileSystem::kMaxSidecarSize, {})));
}

const SidecarValues* SidecarCache::Kept(const Entry& entry) {
  if (entry.unreadable) unreadable_ = &*entry.unreadable;
  return entry.values ? &*entry.values : nullptr;
}

SidecarLook LookAt(const FileSystem::FileStamp& stamp, FileSystem::ReadResult content) {
  SidecarLook look;
  look.stamp = stamp;
  look.status = content.status;
  look.reason = content.reason;
  // No file, a folder, or gone since the stamp. A file the system refused to open, or a folder on
  // its way that refused the look, is there as far as the run can tell: it reads as defaults.
  const bool refused = content.status == FileSystem::ReadStatus::kUnreadable;
  if (stamp.kind == FileSystem::FileKind::kDirectory || content.status == FileSystem::ReadStatus::kMissing ||
      (stamp.kind == FileSystem::FileKind::kNone && !refused)) {
    return look;
  }
  // Read once, its values taken in one pass: the write-back reads the file again as a document.
  look.values.emplace(content.status == FileSystem::ReadStatus::kOk ? std::string_view(content.bytes)
                                                                    : std::string_view());
  return look;
}

const SidecarValues* SidecarCache::Keep(std::string key, SidecarLook look) {
  Entry& entry = entries_[std::move(key)];
  entry.load = load_;
  entry.stamp = look.stamp;
  entry.whole = true;
  entry.unreadable.reset();
  entry.values = std::move(look.values);
  if (!entry.values) return nullptr;
  // A file without read access may become readable without a new stamp, and a device has no
  // content of its own: both are read again at the next load.
  entry.whole = look.status == FileSystem::ReadStatus::kOk && look.stamp.kind == FileSystem::FileKind::kRegular;
  if (look.status == FileSystem::ReadStatus::kUnreadable) unreadable_ = &entry.unreadable.emplace(look.reason);
  return &*entry.values;
}

SidecarCache::Entry* SidecarCache::Find(const std::string& path, FileSystem::FileStamp* stamp) {
  const std::optional<FileSystem::Located> located = fs_.Locate(path);
  if (!located) return nullptr;
  const auto found = entries_.find(FileSystem::KeyOfNative(located->native));
  if (found == entries_.end() || !found->second.values) return nullptr;
  if (stamp) *stamp = located->stamp;
  return &found->second;
}

void SidecarCache::Write(const std::string& path, std::string_view key, std::string_view value) {
  if (!fs_.NamesPlayoutFile(path)) throw FileError(path, FileProblem::kNoMappedRoot);
  // The file is looked at once more just before the new one takes its place: one saved by someone
  // else since it was read is read again and written on its new content, so their save stays.
  constexpr int kAttempts = 5;
  std::optional<IniFile> written;
  for (int attempt = 1; !written; ++attempt) {
    const FileSystem::FileStamp read = fs_.Stamp(path);  // before the read: a change after it shows
    IniFile file(fs_, path);
    file.SetDeferredWrites(true);
    file.WriteString(kSettingsSection, key, value);
    if (file.FlushIf([&] { return fs_.Stamp(path) == read; })) {
      written.emplace(std::move(file));
    } else if (attempt == kAttempts) {
      throw FileError(path, FileProblem::kKeptChanging);
    }
  }
  IniFile& file = *written;
  FileSystem::FileStamp stamp;
  Entry* const entry = Find(path, &stamp);
  if (!entry) return;
  entry->values.emplace(file);
  entry->stamp = stamp;
}

void SidecarCache::Assume(const std::string& path, SidecarValues::Key key, std::string_view value) {
  Entry* const entry = Find(path, nullptr);
  if (!entry) return;
  // The value as the written file would read it back: an empty document takes the write in memory.
  IniFile scratch(fs_, path, FileSystem::ReadResult{FileSystem::ReadStatus::kOk, ""});
  scratch.SetDeferredWrites(true);
  scratch.WriteString(kSettingsSection, SidecarValues::kNames[key], value);
  entry->values->Set(key, scratch.ReadValue(kSettingsSection, SidecarValues::kNames[key]).value_or(""));
}

void SidecarCache::NextLoad() {
  ++load_;
  fs_ = fs_.ForOneRun();
}

std::vector<uint32_t> SidecarReadAhead::Read(const std::vector<std::string_view>& audioPaths) {
  std::vector<uint32_t> ids;
  ids.reserve(audioPaths.size());
  std::vector<std::string_view> fresh;
  {
    std::lock_guard<std::mutex> lock(idsMutex_);
    for (const std::string_view path : audioPaths) {
      auto found = audioPaths_.find(path);
      if (found == audioPaths_.end()) {
        found = audioPaths_.emplace(path, static_cast<uint32_t>(audioPaths_.size())).first;
        fresh.push_back(path);
      }
      ids.push_back(found->second);
    }
  }
  if (fresh.empty()) return ids;
  // As SidecarCache::Open's first look: the name as spelled, on a mapped root.
  struct Fresh {
    std::string native, key;
    SidecarLook look;
  };
  std::vector<Fresh> reads;
  reads.reserve(fresh.size());
  for (const std::string_view audioPath : fresh) {
    const std::string path = SidecarPath(audioPath);
    if (!fs_.NamesPlayoutFile(path)) continue;
    std::optional<std::string> native = fs_.NativePath(path);
    if (!native || native->empty()) continue;
    std::string key = FileSystem::KeyOfNative(*native);
    reads.push_back({std::move(*native), std::move(key), {}});
  }
  // The day's files are claimed, and their looks handed over, each under one lock: the workers and
  // the loop's first looks share it.
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // One read already, or looked at: not this worker's.
    std::erase_if(reads, [&](const Fresh& read) { return !reads_.try_emplace(read.key).second; });
  }
  if (reads.empty()) return ids;
  for (Fresh& read : reads) {
    // A file larger than its first piece takes its size from the budget until it is parsed.
    uint64_t taken = 0;
    const auto admit = [&](uint64_t size) {
      taken = std::min(size, FileSystem::kMaxSidecarSize);
      std::unique_lock<std::mutex> lock(budgetMutex_);
      budgetFreed_.wait(lock, [&] { return inFlight_ == 0 || inFlight_ + taken <= kReadAheadBudget; });
      inFlight_ += taken;
    };
    FileSystem::FileStamp stamp;
    FileSystem::ReadResult content = fs_.ReadNative(read.native, stamp, FileSystem::kMaxSidecarSize, admit);
    read.look = LookAt(stamp, std::move(content));  // parsed here, off the loop
    if (taken > 0) {
      {
        std::lock_guard<std::mutex> lock(budgetMutex_);
        inFlight_ -= taken;
      }
      budgetFreed_.notify_all();
    }
  }
  std::lock_guard<std::mutex> lock(mutex_);
  for (Fresh& read : reads) {
    Slot& slot = reads_[read.key];
    if (slot.state == State::kReading) {
      slot.look = std::move(read.look);
      slot.state = State::kDone;
    }
  }
  return ids;
}

bool SidecarReadAhead::Take(const std::string& key, SidecarLook& look) {
  std::lock_guard<std::mutex> lock(mutex_);
  Slot& slot = reads_[key];
  const bool done = slot.state == State::kDone;
  if (done) look = std::move(slot.look);
  slot.look = {};
  slot.state = State::kTaken;
  return done;
}

size_t SidecarCache::size() const {
  size_t n = 0;
  for (const auto& [key, entry] : entries_) n += entry.values.has_value();
  return n;
}

}  // namespace tq8
