// The song sidecars of one report run, one check or one day load: each file read and parsed once,
// yet every play sees it as it is at that moment. At every play one metadata call
// (FileSystem::Stamp) is compared with the stamp taken when the file was read; the file is read
// again only when that changed or the file is gone. A rewrite of the same size within one tick of
// the file system's clock that keeps the file's identity goes unseen until its next change.
//
// Keyed by native path (FileSystem::KeyOfNative), so two audio paths that lead to one sidecar share
// it. The object is made for one run and dropped at its end: nothing is kept between two runs or two
// day loads. What is kept of a sidecar is its stamp and the values the readers ask for, a few hundred
// bytes; memory grows with the distinct sidecars, not with the plays.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "playlog/file_system.h"
#include "playlog/ini_file.h"

namespace tq8 {

// The values of section Settings that the readers ask for, as text reads return them, in one string.
class SidecarValues {
 public:
  enum Key { kReport, kArtist, kSong, kAlbum, kProducer, kLength, kOrigin, kCardName, kKeyCount };
  static constexpr std::array<std::string_view, kKeyCount> kNames = {
      "Report", "Artist", "Song", "Album", "Producer", "Length", "Origin", "CardName"};

  // Reads them from a sidecar.
  explicit SidecarValues(IniFile& sidecar);

  // nullopt for a key the file lacks.
  std::optional<std::string_view> Get(Key key) const;

 private:
  std::string text_;  // the values present, one after the other
  std::array<uint16_t, kKeyCount + 1> starts_{};
  uint8_t present_ = 0;  // bit k: key k is there
};

class SidecarCache {
 public:
  explicit SidecarCache(const FileSystem& fs) : fs_(&fs) {}

  const FileSystem& fs() const { return *fs_; }

  // The sidecar at path (a playout path) as it is now; nullptr when there is none (no such file, a
  // folder, an unmapped drive). A file that is there but cannot be read reads as defaults, and
  // Unreadable() tells why. Good until the next call.
  const SidecarValues* Open(const std::string& path);
  // Why the file of the last Open is there and cannot be read; nullopt when it was read or is not there.
  const std::optional<FileReason>& Unreadable() const { return unreadable_; }

  // A text write into the sidecar's section Settings (IniFile::WriteString, and its FileError when
  // refused), on the file as it is now. The kept values and stamp follow, so the next play of the
  // file does not read it back.
  void Write(const std::string& path, std::string_view key, std::string_view value);

  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    FileSystem::FileStamp stamp;
    SidecarValues values;
  };

  const FileSystem* fs_;
  std::unordered_map<std::string, Entry> entries_;  // regular files that were read whole
  std::optional<SidecarValues> uncached_;           // the last one that is not kept (unreadable, a device)
  std::optional<FileReason> unreadable_;
};

}  // namespace tq8
