#include "rights/report_walk.h"

#include <utility>

namespace tq8 {

namespace {

// A reportable play counts on its file's entry, the file's first one making the entry with its
// texts. Returns the entry's number, 0 for a play that is not reportable.
int32_t Merge(const ReportRecord& play, const Date& day, int32_t record, std::vector<WalkedEntry>& entries,
              ReportProgress& progress) {
  if (!play.reportable) return 0;
  progress.FileReportable(play.path);
  int32_t& number = play.file->entry;
  if (number == 0) {
    entries.push_back(
        {std::string(play.path), play.performer, play.title, play.producer, play.lengthMs, 1, day, record});
    number = static_cast<int32_t>(entries.size());
    progress.EntryCreated(number);
  } else {
    ++entries[static_cast<size_t>(number) - 1].counter;
  }
  return number;
}

}  // namespace

std::vector<WalkedEntry> WalkReportDays(const DayLoopRange& range, const FileSystem& fs, WriteBackMode mode,
                                        ReportProgress& progress, DayLoopVisitor& visitor,
                                        std::optional<DayLogRead> read) {
  std::vector<WalkedEntry> entries;
  SidecarReadAhead readAhead(fs);
  SidecarCache sidecars(fs);  // for this walk only
  // A single worker that also read the sidecars ahead would keep the loop waiting for it: the loop
  // reads them itself then, while the worker reads the day logs.
  SidecarReadAhead* const ahead = range.workers >= 2 ? &readAhead : nullptr;
  sidecars.ReadAheadFrom(ahead);
  DayLogReader reader(fs, range.baseDir, range.from, range.to, range.workers, ahead, std::move(read));
  DayLogRead day;     // each day taken into the one before it, which goes back to the workers to be freed
  ReportRecord play;  // every play read into this one, its strings' buffers kept
  const int n = reader.days();
  progress.DaysTotal(n);
  for (int d = 1; d <= n; ++d) {
    progress.DayStarted(d, n);
    reader.Next(day);
    visitor.Day(day);
    if (!day.exists) continue;
    // The bar's maximum is the records read, so it fills whatever Items promised.
    const int32_t count = static_cast<int32_t>(day.records.size());
    progress.RecordsTotal(count);
    for (int32_t k = 1; k <= count; ++k) {
      progress.ProcessMessages();
      progress.RecordStarted(k);
      const int32_t i = day.records[k - 1];
      const DayRecordTexts& texts = day.texts[k - 1];
      // By the number a worker gave the path, the day log's texts are not touched again here.
      SidecarCache::AudioFile& file = day.audioIds.empty()
                                          ? sidecars.ForAudioPath(texts.fileName.value_or(""))
                                          : sidecars.ForAudioPath(day.audioIds[k - 1], texts.fileName);
      const bool untexted = file.sidecar ? file.sidecar->nothingToFill() &&
                                               (file.entry != 0 || !file.sidecar->reportable())
                                         : file.met;
      file.met = true;
      if (untexted) {
        // A later play of an entry's file, a play of a file its sidecar keeps out of the report whose
        // producer the write-back cannot change, or a later play of a file without a sidecar: no one
        // reads its texts, so they are not made.
        UntextedPlayRecord(file, file.entry != 0, play);
      } else {
        ReadReportRecord(texts, file, sidecars, mode, play);
      }
      const int32_t entry = Merge(play, day.date, i, entries, progress);
      visitor.Play(day, i, play, entry);
    }
  }
  return entries;
}

}  // namespace tq8
