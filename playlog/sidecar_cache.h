// The song sidecars of one report run, one check or one day load: each file read and parsed once,
// yet every play sees it as it is at that moment. At every play one metadata call
// (FileSystem::Stamp) is compared with the stamp taken when the file was read; the file is read
// again only when that changed or the file is gone. A rewrite of the same size within one tick of
// the file system's clock that keeps the file's identity goes unseen until its next change.
//
// Keyed by native path (FileSystem::FileKey), so two audio paths that lead to one sidecar share it.
// The object is made for one run and dropped at its end: nothing is kept between two runs or two
// day loads. Memory grows with the distinct sidecars (their text, its index and the values the
// readers ask for, about 1.5 KB for a typical one), not with the plays.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "playlog/file_system.h"
#include "playlog/ini_file.h"

namespace tq8 {

// The values of section Settings that the readers ask for, as text reads return them; nullopt for
// a key the file lacks. The readers apply their own defaults (playout.h).
struct SidecarValues {
  std::optional<std::string> report, artist, song, album, producer, length, origin, cardName;
};

class SidecarCache {
 public:
  explicit SidecarCache(const FileSystem& fs) : fs_(&fs) {}

  const FileSystem& fs() const { return *fs_; }

  struct Sidecar {
    IniFile* file;  // for a write; reads go through values
    const SidecarValues* values;
  };
  // The sidecar at path (a playout path) as it is now; nullopt when there is none (no such file, a
  // folder, an unmapped drive). A file that is there but cannot be read reads as defaults. Good
  // until the next call. A write through file reaches the disk at once; call Written() after one
  // that succeeded.
  std::optional<Sidecar> Open(const std::string& path);

  // The file at path was just written through the IniFile that Open gave: its values are taken from
  // that copy, which holds the write, and its stamp again, so the next play does not read it back.
  void Written(const std::string& path);

  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    FileSystem::FileStamp stamp;
    IniFile file;
    SidecarValues values;
  };

  const FileSystem* fs_;
  std::unordered_map<std::string, Entry> entries_;  // regular files that were read whole
  std::optional<Entry> uncached_;                   // the last one that is not kept (unreadable, a device)
};

}  // namespace tq8
