// The day loop that the report run and the check share, so that the check reads exactly as the run
// would: every day of the range in date order, each day log read once (read and parsed ahead on
// worker threads, DayLogReader), every play read through one SidecarCache, and the reportable plays
// merged into report entries, numbered in the order of their first plays, each with the texts of
// its first play.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "playlog/calendar.h"
#include "playlog/day_log_reader.h"
#include "playlog/file_system.h"
#include "playlog/playout.h"
#include "playlog/sidecar_cache.h"

namespace tq8 {

// What the day loop tells its face as it goes (the progress window, or a terminal line). Every call
// has a do-nothing default.
class ReportProgress {
 public:
  virtual ~ReportProgress() = default;
  virtual void DaysTotal(int /*n*/) {}                         // once, before the day loop
  virtual void DayStarted(int /*d*/, int /*n*/) {}             // day d of n, also without a day log
  virtual void RecordsTotal(int32_t /*records*/) {}            // a day log was opened: records to read
  virtual void RecordStarted(int32_t /*n*/) {}                 // before the n-th of them (from 1)
  virtual void FileReportable(std::string_view /*path*/) {}  // a record was found reportable
  virtual void EntryCreated(int32_t /*e*/) {}                  // entry e was created
  virtual void OutputStarted(int32_t /*entries*/) {}           // start of the output phase
  virtual void OutputLine(int32_t /*k*/) {}                    // as entry line k is built
  // Lets pending window messages be processed: before each play record and after each output line.
  virtual void ProcessMessages() {}
};

// A report entry as the merge of its plays gives it.
struct WalkedEntry {
  std::string path, performer, title, producer;  // of its first reportable play
  int32_t lengthMs = 0;
  int64_t counter = 0;
  Date firstDay;
  int32_t firstRecord = 0;
};

// What a face does with the days and plays, besides the merge; each call has a do-nothing default.
class DayLoopVisitor {
 public:
  virtual ~DayLoopVisitor() = default;
  // Every day of the range, after its DayStarted and before its records; day.exists tells whether it
  // has a day log.
  virtual void Day(DayLogRead& /*day*/) {}
  // A play record as read, after the merge: entry is its report entry's number, 0 when the play is
  // not reportable. A play whose sidecar leaves the write-back nothing to fill comes without its
  // texts (performer, title, producer, length, origin) when its file has its entry already or is not
  // reportable, and so does every play but the first of a file without a sidecar.
  virtual void Play(const DayLogRead& /*day*/, int32_t /*record*/, ReportRecord& /*play*/,
                    int32_t /*entry*/) {}
};

struct DayLoopRange {
  std::string baseDir;  // ends with its separator
  Date from;
  Date to;
  int workers = DefaultDayLogWorkers();  // threads reading day logs ahead (DayLogReader)
};

// Walks the range once; mode kWrite does the producer write-back, kDryRun only assumes it for the
// later plays (SidecarCache::Assume). Returns the entries. An error a visitor throws ends the walk.
// read, when given, is a day of the range read already, which the walk takes instead of reading it.
std::vector<WalkedEntry> WalkReportDays(const DayLoopRange& range, const FileSystem& fs, WriteBackMode mode,
                                        ReportProgress& progress, DayLoopVisitor& visitor,
                                        std::optional<DayLogRead> read = std::nullopt);

}  // namespace tq8
