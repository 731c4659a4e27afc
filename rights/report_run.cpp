#include "rights/report_run.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <stdexcept>
#include <unordered_set>
#include <utility>

#include "playlog/file_error.h"
#include "playlog/ini_file.h"
#include "playlog/playout.h"
#include "playlog/typy.h"
#include "rights/report_output.h"
#include "rights/report_refusal.h"
#include "rights/report_store.h"

namespace tq8 {

namespace {

// Stops the run where the report would be short (ReportReadingChecks) and keeps the write-backs'
// outcomes of the plays.
class WriteBacks : public ReportReadingChecks {
 public:
  WriteBacks(const FileSystem& fs, ReportResult& result) : ReportReadingChecks(fs), result_(result) {}

  void Play(const DayLogRead& day, int32_t record, ReportRecord& play, int32_t entry) override {
    ReportReadingChecks::Play(day, record, play, entry);
    if (play.writeBackRefused) {
      const std::string& sidecar = play.file->sidecarPath;
      if (refused_.insert(sidecar).second) result_.refusedWriteBacks.push_back(*play.writeBackError);
    } else if (play.producerFilled) {
      result_.filledWriteBacks.push_back(play.file->sidecarPath);  // written once: later plays find it
    }
  }

 private:
  ReportResult& result_;
  std::unordered_set<std::string> refused_;
};

// One run per station at a time: the lock beside the store, held until the run returns. A station
// without a Logs folder has no store to share, and gets no lock file either.
std::optional<FileLock> LockReportRuns(const FileSystem& fs, const std::string& baseDir) {
  if (!fs.DirectoryExists(baseDir + "Logs")) return std::nullopt;
  const std::string lockPath = ReportLockPath(baseDir);
  std::optional<FileLock> lock = fs.TryLockExclusive(lockPath, FileSystem::Links::kRefuse);
  if (!lock) throw ReportRunInProgress(lockPath);
  return lock;
}

// The report file can be written: no name, a missing drive or folder, a folder's name, a read-only
// file and a folder that takes no new file are each refused with words of their own.
void CheckOutputFile(const FileSystem& fs, const std::string& name) {
  if (name.empty()) throw FileError(name, FileProblem::kNoFileName);
  fs.CheckReplaceable(name);
}

}  // namespace

ReportResult RunReport(const ReportRequest& request, const FileSystem& fs, ReportProgress& progress,
                       const std::function<std::string()>& outputFileName) {
  if (request.to < request.from) throw std::invalid_argument("the report range ends before it starts");
  CheckOutputFile(fs, outputFileName());  // not found only at the end of a long run
  // The store and its lock are plain files of the installation: a link in their place is refused
  // before anything changes (Logs itself may be a link).
  fs.RefuseLink(ReportStorePath(request.baseDir));
  fs.RefuseLink(ReportLockPath(request.baseDir));
  const std::optional<FileLock> lock = LockReportRuns(fs, request.baseDir);
  ReportResult result;
  WriteBacks writeBacks(fs, result);
  writeBacks.BeforeRun(request.baseDir, request.from, request.to);
  std::vector<std::string> lines{ReportHeaderLine(request.from, request.to)};

  ReportStore store(fs, ReportStorePath(request.baseDir));
  store.Clear();
  // The store is written once, at the end; a Logs folder that refuses it fails the run here, before
  // any write-back.
  store.ProbeFolder();

  std::vector<WalkedEntry> walked =
      WalkReportDays({request.baseDir, request.from, request.to}, fs, WriteBackMode::kWrite, progress, writeBacks);
  store.Reserve(walked.size());
  for (WalkedEntry& e : walked) {
    store.AddEntry(std::move(e.path), std::move(e.performer), std::move(e.title), std::move(e.producer),
                   SecondsToClock(e.lengthMs / 1000),
                   static_cast<int32_t>(std::min<int64_t>(e.counter, std::numeric_limits<int32_t>::max())));
  }

  result.rootsWithoutSidecars = writeBacks.RootsWithoutSidecars();

  store.Save();  // a refusal ends the run here, the report file untouched
  const int32_t entries = store.Items();
  progress.OutputStarted(entries);
  lines.reserve(static_cast<size_t>(entries) + 1);
  for (int32_t k = 1; k <= entries; ++k) {
    progress.OutputLine(k);
    lines.push_back(ReportEntryLine(store.ReadEntry(k)));
    progress.ProcessMessages();
  }

  result.entries = entries;
  result.outputFile = outputFileName();
  CheckOutputFile(fs, result.outputFile);  // a name changed during the run gets the same words
  fs.Replace(result.outputFile, ReportFileBytes(lines));
  result.lines = std::move(lines);
  return result;
}

}  // namespace tq8
