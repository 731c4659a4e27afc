#include "rights/report_walk.h"

#include <memory>
#include <utility>

namespace tq8 {

namespace {
constexpr int32_t kFar = 16, kNear = 8;  // plays ahead whose memory is asked for
}  // namespace

WalkLeftovers::~WalkLeftovers() {
  if (freeing_.joinable()) freeing_.join();
}

namespace {
// Destroyed in reverse: the reader's workers stop before the caches they fill go.
struct WalkState {
  WalkState(const DayLoopRange& range, const FileSystem& fs)
      : readAhead(fs), sidecars(fs), reader(fs, range.baseDir, range.from, range.to, range.workers, &readAhead) {
    sidecars.ReadAheadFrom(&readAhead);
  }
  SidecarReadAhead readAhead;
  SidecarCache sidecars;  // for this walk only
  DayLogReader reader;
  DayLogRead day;
};
}  // namespace

std::vector<WalkedEntry> WalkReportDays(const DayLoopRange& range, const FileSystem& fs, WriteBackMode mode,
                                        ReportProgress& progress, DayLoopVisitor& visitor,
                                        WalkLeftovers* leftovers) {
  std::vector<WalkedEntry> entries;
  auto state = std::make_unique<WalkState>(range, fs);
  SidecarCache& sidecars = state->sidecars;
  DayLogReader& reader = state->reader;
  DayLogRead& day = state->day;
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
      if (!day.audioIds.empty()) {
        // Each play's memory is far apart and the workers' days push it out of the caches.
        if (k + kFar <= count) sidecars.PrefetchFar(day.audioIds[k - 1 + kFar]);
        if (k + kNear <= count) sidecars.PrefetchNear(day.audioIds[k - 1 + kNear]);
      }
      // By the number a worker gave the path, the day log's texts are not touched again here.
      SidecarCache::AudioFile& file = day.audioIds.empty()
                                          ? sidecars.ForAudioPath(texts.fileName.value_or(""))
                                          : sidecars.ForAudioPath(day.audioIds[k - 1], texts.fileName);
      if (file.sidecar && file.sidecar->nothingToFill() && (file.entry != 0 || !file.sidecar->reportable())) {
        // A later play of an entry's file, or a play of a file its sidecar keeps out of the report,
        // whose producer the write-back cannot change: no one reads its texts, so they are not made.
        const bool counted = file.entry != 0;
        UntextedPlayRecord(file, counted, play);
        if (counted) {
          progress.FileReportable(play.path);
          ++entries[static_cast<size_t>(file.entry) - 1].counter;
        }
        visitor.Play(day, i, play, file.entry);
        continue;
      }
      ReadReportRecord(texts, file, sidecars, mode, play);
      int32_t entry = 0;
      if (play.reportable) {
        progress.FileReportable(play.path);
        int32_t& number = play.file->entry;
        if (number == 0) {
          entries.push_back(
              {play.path, play.performer, play.title, play.producer, play.lengthMs, 1, day.date, i});
          number = static_cast<int32_t>(entries.size());
          progress.EntryCreated(number);
        } else {
          ++entries[static_cast<size_t>(number) - 1].counter;
        }
        entry = number;
      }
      visitor.Play(day, i, play, entry);
    }
  }
  if (leftovers && !leftovers->freeing_.joinable()) {
    leftovers->freeing_ = std::thread([state = std::move(state)]() mutable { state.reset(); });
  }
  return entries;
}

}  // namespace tq8
