// The playout system's files: where they are, what each reader asks of them and with which
// defaults (the one place those defaults live), and the producer write-back.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "playlog/calendar.h"
#include "playlog/file_error.h"
#include "playlog/file_system.h"
#include "playlog/ini_file.h"
#include "playlog/ini_records.h"
#include "playlog/regional.h"
#include "playlog/sidecar_cache.h"

namespace tq8 {

inline constexpr std::string_view kGlobalSection = "Global";
inline constexpr std::string_view kDataSection = "Data";
inline constexpr std::string_view kCardsSection = "Cards";

// Paths: plain concatenations, backslash as separator. baseDir ends with its separator.
std::string DayLogPath(std::string_view baseDir, const Date& d);      // base + Logs\yyyy\mm\dd.sng
std::string MonthDirectory(std::string_view baseDir, const Date& d);  // base + Logs\yyyy\mm
std::string CardListPath(std::string_view baseDir);                   // base + Cards.ini
std::string ReportStorePath(std::string_view baseDir);                // base + Logs\report.dat
std::string ReportLockPath(std::string_view baseDir);                 // base + Logs\report.lck
std::string CardKey(std::string_view cardName);                       // cardName + "Name"
std::string IndexedKey(std::string_view prefix, int64_t i);           // FileName_12

// The indexed keys of one record, each built in a buffer of its own, not on the heap: the readers
// look up several keys for each of hundreds of thousands of plays.
class RecordKeys {
 public:
  explicit RecordKeys(int64_t i);
  // prefix followed by the record's number; good until the next call.
  std::string_view operator()(std::string_view prefix);

 private:
  char digits_[24];
  size_t digitCount_ = 0;
  char key_[64];
};

// Record count of an open day log: Global/Items, default 0.
int32_t ReadItems(IniFile& dayLog);

// The records a reader walks, in this order: each i from 1 to Items for which the day log's Data
// has a key "<name>_<i>". An index without a key would be a play that never happened, so a count
// that promises more records than the log holds invents none, and a damaged Items (2147483647)
// costs no more than the log's own keys. Empty when Items is 0 or less.
std::vector<int32_t> RecordNumbers(IniFile& dayLog);


// The day-log texts of one play record that the readers may ask for, as views into the parsed day
// log (good while it lives unchanged); nullopt for a key the record lacks. Taken in one go, so that
// a worker thread can take them while the day loop is busy with the day before.
struct DayRecordTexts {
  std::optional<std::string_view> fileName, interpret, song, album, producer, length, playedTime;
};
// A day log's count and records, read in one pass over its bytes (ReadRecordsInOnePass): what
// ReadItems, RecordNumbers and a lookup of each record's keys give for the log.
struct DayRecords {
  std::string itemsText;  // Global/Items as a text read with default "" gives it
  int32_t items = 0;      // ReadItems
  std::vector<int32_t> numbers;
  std::vector<DayRecordTexts> texts;  // of each of numbers, into bytes or converted
  std::deque<std::string> converted;  // the texts of a UTF-8 log
  // A damaged log: bytes in which the reading rules find no section Global, or no section Data while
  // Items promises records (random bytes, a file cut off early); the section it lacks. Empty for a
  // sound log and for one that holds no byte at all.
  std::string_view missingSection;
};
// The views are good while bytes and the result live.
DayRecords ReadDayRecords(std::string_view bytes);
// A day log of up to about 10,000 plays is read in one piece of this buffer.
inline constexpr size_t kDayLogBufferSize = 2u << 20;
// The same for the day log at path, read piece by piece (FileSystem::ReadInPieces) into buffer, which
// is kept from log to log: the views point into it or into the result's converted, so a log costs
// its buffer and the values taken, whatever its size. The reading's status and reason go to read,
// the bytes read to size; a log that cannot be read reads as an empty one.
// texts is memory for the result's texts.
DayRecords ReadDayRecords(const FileSystem& fs, std::string_view path, ReadBuffer& buffer,
                          FileSystem::ReadResult& read, std::uint64_t& size, std::vector<DayRecordTexts> texts = {});

// One play record as the daily list reads it.
struct DayListRecord {
  std::string path;
  bool hasSidecar = false;
  bool reportable = false;  // the sidecar's Report flag
  std::string artist, song, album;
  int32_t lengthMs = 0;
  std::string card;  // display name from the card list, or "(no)" without a sidecar
  DateTime playedTime;
  bool hasPlayedTime = false;         // a non-empty PlayedTime text
  bool playedTimeUnreadable = false;  // a PlayedTime text the regional pictures cannot read
};
// The sidecar comes through sidecars, which the caller keeps for one day load.
DayListRecord ReadDayListRecord(const DayRecordTexts& record, IniFile& cardList, SidecarCache& sidecars,
                                const RegionalSettings& rs, const DateTime& now);
// The same with its sidecar already found (nullptr: none), as a day loop has it at hand.
DayListRecord DayListRecordOf(const DayRecordTexts& record, const SidecarValues* sidecar, IniFile& cardList,
                              const RegionalSettings& rs, const DateTime& now);
// The same into r, every field set anew, its strings keeping their buffers from play to play.
void ReadDayListRecord(const DayRecordTexts& record, const SidecarValues* sidecar, IniFile& cardList,
                       const RegionalSettings& rs, const DateTime& now, DayListRecord& r);

// One play record as the report run reads it, with the producer write-back applied.
enum class WriteBackMode { kWrite, kDryRun };
struct ReportRecord {
  std::string_view path;  // the play's audio path as the run's SidecarCache keeps it, good while it lives
  bool hasSidecar = false;
  bool reportable = false;
  std::string performer, title, producer;  // producer after the write-back rule
  int32_t lengthMs = 0;
  std::string origin;
  bool producerFilled = false;    // "Unknown" replaced by Origin (written, or would be in a dry run)
  bool writeBackRefused = false;  // the sidecar could not be written; producer still holds Origin
  std::optional<FileError> writeBackError;      // why, when refused
  std::optional<FileReason> sidecarUnreadable;  // why, when the sidecar is there and cannot be read
  SidecarCache::AudioFile* file = nullptr;      // what the run keeps of the path
};
// Into r, every field set anew, its strings keeping their buffers from play to play. The sidecar comes
// through sidecars, which the caller keeps for one report run or check, and file is the record's, as
// sidecars.ForAudioPath gave it for this play (its audio path is the record's); a write-back reaches
// the file and the cached copy alike.
void ReadReportRecord(const DayRecordTexts& record, SidecarCache::AudioFile& file, SidecarCache& sidecars,
                      WriteBackMode mode, ReportRecord& r);
// A play whose texts no one reads, into r without them: a file with a sidecar whose producer the
// write-back cannot change, or a file without one. Its path (the file's), its file, whether it has a
// sidecar, reportable as told (the sidecar's Report, or its entry's).
void UntextedPlayRecord(SidecarCache::AudioFile& file, bool reportable, ReportRecord& r);

}  // namespace tq8
