// The song sidecars of one report run, one check or a series of day loads, each looked at once per
// run or load: at its first play the file's stamp is taken and the file read; later plays of that
// run or load use what was read, and the run's own write-back updates it. A run thus reports the
// station as it first found each file, plus its own write-backs, one consistent picture even while
// the files change. A new load (NextLoad) looks at every file again by its stamp at its first use:
// one metadata call, and a read only when it changed (or was unreadable, or no regular file).
//
// Keyed by native path (FileSystem::KeyOfNative), so two audio paths that lead to one sidecar share
// it. What is kept of a sidecar is its stamp and the values the readers ask for, a few hundred
// bytes; memory grows with the distinct sidecars and audio paths, not with the plays.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "playlog/file_error.h"
#include "playlog/file_system.h"
#include "playlog/ini_file.h"

namespace tq8 {

// A song sidecar: its section, the producer the write-back fills in, and its path beside the audio
// file (the audio path's last four characters replaced by ".ini").
inline constexpr std::string_view kSettingsSection = "Settings";
inline constexpr std::string_view kUnknownProducer = "Unknown";
std::string SidecarPath(std::string_view fileName);

// The values of section Settings that the readers ask for, as text reads return them, in one string.
class SidecarValues {
 public:
  enum Key { kReport, kArtist, kSong, kAlbum, kProducer, kLength, kOrigin, kCardName, kKeyCount };
  static constexpr std::array<std::string_view, kKeyCount> kNames = {
      "Report", "Artist", "Song", "Album", "Producer", "Length", "Origin", "CardName"};

  // Reads them from a sidecar.
  explicit SidecarValues(IniFile& sidecar);
  // The same from a sidecar's bytes as read (none for one that could not be read), in one pass.
  explicit SidecarValues(std::string_view bytes);

  // nullopt for a key the file lacks.
  std::optional<std::string_view> Get(Key key) const;
  // Gives the key that value, as a read would return it.
  void Set(Key key, std::string_view value);

  // What a day loop asks at every play, kept beside the values so that a play reads none of them:
  // Report read as a flag (an integer other than 0), and whether the producer write-back surely
  // leaves the file as it is (Origin missing or empty, or a Producer other than "Unknown").
  bool reportable() const { return reportable_; }
  bool nothingToFill() const { return nothingToFill_; }
  // Bytes in which the reading rules find no section Settings (random bytes, a file cut off in its
  // first line): every value is a default, so its song is never reported.
  bool damaged() const { return damaged_; }

 private:
  using Values = std::array<std::optional<std::string_view>, kKeyCount>;
  void Pack(const Values& values);  // nullopt for a key the file lacks
  void Derive();  // the two above, from the values

  bool reportable_ = false;
  bool nothingToFill_ = false;
  bool damaged_ = false;
  uint8_t present_ = 0;  // bit k: key k is there
  std::array<uint16_t, kKeyCount + 1> starts_{};
  std::string text_;  // the values present, one after the other
};

// One look at a sidecar as a run keeps it: its stamp, how its reading went, and its values
// (nullopt when there is no file to read: none, a folder, or gone since the stamp).
struct SidecarLook {
  FileSystem::FileStamp stamp;
  FileSystem::ReadStatus status = FileSystem::ReadStatus::kMissing;
  FileReason reason = FileProblem::kUnreadable;  // when kUnreadable
  std::optional<SidecarValues> values;
};
// The look that content, read from a sidecar with that stamp, gives.
SidecarLook LookAt(const FileSystem::FileStamp& stamp, FileSystem::ReadResult content);

// Sidecars read on the day-log workers ahead of the day loop, each once: the loop's first look at a
// file takes the look made for it instead of opening it itself, so the first looks of a run cost
// the loop no file-system call and no parsing. Only names that exist as spelled are read ahead; a
// read is the run's one look at the file, as the loop's own would be, and a file the loop looked at
// first is not read again.
// The hash of an audio path as spelled, for the tables a run looks a path up in at every play:
// eight bytes at a time, a few times cheaper than the standard library's for a path's length.
struct PathHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const {
    uint64_t h = 0x9E3779B97F4A7C15ull ^ s.size();
    size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
      uint64_t word;
      std::memcpy(&word, s.data() + i, 8);
      h = (h ^ word) * 0xBF58476D1CE4E5B9ull;
      h ^= h >> 31;
    }
    // The last bytes: the last eight of a longer text, else byte by byte.
    uint64_t tail = 0;
    if (i < s.size() && s.size() >= 8) {
      std::memcpy(&tail, s.data() + s.size() - 8, 8);
    } else {
      for (; i < s.size(); ++i) tail = (tail << 8) | static_cast<unsigned char>(s[i]);
    }
    h = (h ^ tail) * 0x94D049BB133111EBull;
    return static_cast<size_t>(h ^ (h >> 32));
  }
};

class SidecarReadAhead {
 public:
  // fs is used on the workers: one without a run's folder listings (FileSystem::ForOneRun), which
  // are not safe on several threads; std::invalid_argument for one with them.
  explicit SidecarReadAhead(const FileSystem& fs);
  // On a worker: reads the sidecars of these audio paths that no one has read or looked at yet, and
  // gives each path its number: one per audio path as spelled, the same on every worker, from 0 up,
  // so that the loop finds a path's file without hashing it (SidecarCache::ForAudioPath).
  std::vector<uint32_t> Read(const std::vector<std::string_view>& audioPaths);
  // On the day loop: the look made for the file at native path key, taken; false when there is none
  // (not read ahead, or still being read), and then no worker reads it later.
  bool Take(const std::string& key, SidecarLook& look);

 private:
  enum class State { kReading, kDone, kTaken };
  struct Slot {
    State state = State::kReading;
    SidecarLook look;
  };
  // The bytes of sidecars the workers may hold at once, read but not yet parsed: a file's first
  // piece does not count, a larger file its size (one file alone always may).
  static constexpr uint64_t kReadAheadBudget = 64u << 20;

  const FileSystem& fs_;
  std::mutex budgetMutex_;
  std::condition_variable budgetFreed_;
  uint64_t inFlight_ = 0;
  // Apart from the reads' lock, so that the loop's Take does not wait on the workers' numbering.
  std::mutex idsMutex_;
  std::unordered_map<std::string, uint32_t, PathHash, std::equal_to<>> audioPaths_;  // seen by a worker
  std::mutex mutex_;
  std::unordered_map<std::string, Slot> reads_;  // by native key
};

class SidecarCache {
 public:
  // Works on a copy of fs for this run (FileSystem::ForOneRun): its folder listings live as long as
  // the cache, or until the next load.
  // Its write-backs stay on the drive the play names (FileSystem::WithWritesConfined).
  explicit SidecarCache(const FileSystem& fs) : fs_(fs.ForOneRun().WithWritesConfined()) {}

  const FileSystem& fs() const { return fs_; }

  // What a run keeps of one audio path as a day log spells it (letter case counts), so that a play
  // costs one hash lookup for its sidecar and its report entry together.
  struct AudioFile {
    std::string sidecarPath;                 // SidecarPath of the audio path
    std::string_view audioPath;              // the audio path, as kept (good while the cache lives)
    const SidecarValues* sidecar = nullptr;  // nullptr: no sidecar; good for the current load
    const FileReason* unreadable = nullptr;  // why, when the sidecar is there and cannot be read
    int32_t entry = 0;                       // the caller's: its report entry, 0 while there is none
    bool met = false;                        // the caller's: played before in this run
    uint32_t load = 0;
  };
  AudioFile& ForAudioPath(std::string_view audioPath);
  // The same for the audio path that SidecarReadAhead::Read numbered id: an index, no hash lookup
  // and no look at the path after its first use.
  AudioFile& ForAudioPath(uint32_t id, const std::optional<std::string_view>& audioPath);

  // The sidecar at path (a playout path) as this run or load first found it; nullptr when there is
  // none (no such file, a folder, a path on no mapped root, a device name). A file that is there but
  // cannot be read reads as defaults, and Unreadable() tells why. Good until the next load, or a
  // Write to it.
  const SidecarValues* Open(const std::string& path);
  // Why the file of the last Open is there and cannot be read; nullptr when it was read or is not there.
  const FileReason* Unreadable() const { return unreadable_; }

  // A text write into the sidecar's section Settings (IniFile::WriteString, and its FileError when
  // refused), on the file as it is now. The kept values and stamp follow, so the later plays of the
  // file see what was written.
  void Write(const std::string& path, std::string_view key, std::string_view value);

  // What Write does to the kept values, without writing the file: a dry run's later plays read the
  // sidecar as the run's would after its write-back. Nothing happens to a sidecar not kept.
  void Assume(const std::string& path, SidecarValues::Key key, std::string_view value);

  // Starts another load: every file is looked at again by its stamp at its first use, and the folders
  // are listed afresh.
  void NextLoad();

  size_t size() const;  // sidecars kept

  // First looks take what readAhead read, when it did (it outlives the cache's use).
  void ReadAheadFrom(SidecarReadAhead* readAhead) { readAhead_ = readAhead; }

 private:
  struct Entry {
    FileSystem::FileStamp stamp;
    std::optional<SidecarValues> values;   // nullopt: no file
    bool whole = false;                    // a regular file read whole: its stamp tells a change
    std::optional<FileReason> unreadable;  // why it could not be read
    uint32_t load = 0;
  };
  // What is kept of the file, the reason it could not be read noted for Unreadable().
  const SidecarValues* Kept(const Entry& entry);
  // Keeps a look at the file under key for this load.
  const SidecarValues* Keep(std::string key, SidecarLook look);
  // The file's sidecar as this load sees it.
  AudioFile& Current(AudioFile& file);
  // A kept sidecar, and the stamp of the file now.
  Entry* Find(const std::string& path, FileSystem::FileStamp* stamp);

  FileSystem fs_;  // this load's copy (FileSystem::ForOneRun)
  uint32_t load_ = 1;
  SidecarReadAhead* readAhead_ = nullptr;
  const FileReason* unreadable_ = nullptr;  // the last Open's (an entry's: the map keeps its address)
  std::unordered_map<std::string, Entry> entries_;
  // Side by side in the order of first use, so that a day loop's plays touch little memory.
  std::deque<AudioFile> files_;
  std::unordered_map<std::string, AudioFile*, PathHash, std::equal_to<>> audioFiles_;
  std::vector<AudioFile*> byId_;  // by SidecarReadAhead's numbers
};

}  // namespace tq8
