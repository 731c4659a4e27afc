#include "rights/report_run.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <unordered_set>
#include <utility>

#include "playlog/file_error.h"
#include "playlog/ini_file.h"
#include "playlog/playout.h"
#include "playlog/sidecar_cache.h"
#include "playlog/typy.h"
#include "rights/report_output.h"
#include "rights/report_refusal.h"
#include "rights/report_store.h"

namespace tq8 {

namespace {

// Reads every play of one day log into the store.
void ReadDay(IniFile& dayLog, SidecarCache& sidecars, ReportStore& store, ReportProgress& progress,
             ReportReadingChecks& checks, std::unordered_set<std::string>& refusedSidecars,
             ReportResult& result) {
  // The bar's maximum is the records read, so it fills whatever Items promised.
  const std::vector<int32_t> records = RecordNumbers(dayLog);
  const int32_t count = static_cast<int32_t>(records.size());
  progress.RecordsTotal(count);
  for (int32_t n = 1; n <= count; ++n) {
    progress.ProcessMessages();
    progress.RecordStarted(n);
    const ReportRecord record = ReadReportRecord(dayLog, records[n - 1], sidecars, WriteBackMode::kWrite);
    checks.Play(record, dayLog.path());
    if (record.writeBackRefused) {
      std::string sidecar = SidecarPath(record.path);
      if (refusedSidecars.insert(sidecar).second) result.refusedWriteBacks.push_back(std::move(sidecar));
    } else if (record.producerFilled) {
      result.filledWriteBacks.push_back(SidecarPath(record.path));  // written once: later reads find it
    }
    if (!record.reportable) continue;
    progress.FileReportable(record.path);
    const ReportStore::Play play = store.AddPlay(record.path, record.performer, record.title, record.producer,
                                                 SecondsToClock(record.lengthMs / 1000));
    if (play.created) progress.EntryCreated(play.entry);
  }
}

// One run per station at a time: the lock beside the store, held until the run returns. A station
// without a Logs folder has no store to share, and gets no lock file either.
std::optional<FileLock> LockReportRuns(const FileSystem& fs, const std::string& baseDir) {
  if (!fs.DirectoryExists(baseDir + "Logs")) return std::nullopt;
  const std::string lockPath = ReportLockPath(baseDir);
  std::optional<FileLock> lock = fs.TryLockExclusive(lockPath);
  if (!lock) throw ReportRunInProgress(lockPath);
  return lock;
}

void CheckOutputFile(const FileSystem& fs, const std::string& name) {
  if (name.empty()) throw FileError(name, FileProblem::kNoFileName);
  fs.CheckReplaceable(name);
}

}  // namespace

ReportResult RunReport(const ReportRequest& request, const FileSystem& fs, ReportProgress& progress,
                       const std::function<std::string()>& outputFileName) {
  if (request.to < request.from) throw std::invalid_argument("the report range ends before it starts");
  CheckOutputFile(fs, outputFileName());  // not found only at the end of a long run
  const std::optional<FileLock> lock = LockReportRuns(fs, request.baseDir);
  ReportReadingChecks checks(fs);
  checks.BeforeRun(request.baseDir, request.from, request.to);
  std::vector<std::string> lines{ReportHeaderLine(request.from, request.to)};

  ReportStore store(fs, ReportStorePath(request.baseDir));
  store.Clear();
  // The store is written once, at the end; a Logs folder that refuses it fails the run here, before
  // any write-back.
  store.ProbeFolder();

  ReportResult result;
  SidecarCache sidecars(fs);  // for this run only
  std::unordered_set<std::string> refusedSidecars;
  const int64_t first = request.from.DayNumber();
  const int n = static_cast<int>(request.to.DayNumber() - first + 1);
  progress.DaysTotal(n);
  for (int d = 1; d <= n; ++d) {
    progress.DayStarted(d, n);
    const std::string dayLogPath = DayLogPath(request.baseDir, Date::FromDayNumber(first + d - 1));
    std::optional<FileReason> unreadable;
    std::optional<IniFile> dayLog = OpenDayLog(fs, dayLogPath, unreadable);
    if (unreadable)
      throw ReportRefused::Unreadable(ReportRefused::Kind::kUnreadableDayLog, dayLogPath, *unreadable);
    if (dayLog) ReadDay(*dayLog, sidecars, store, progress, checks, refusedSidecars, result);
  }
  result.rootsWithoutSidecars = checks.RootsWithoutSidecars();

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
  if (result.outputFile.empty()) throw FileError(result.outputFile, FileProblem::kNoFileName);
  fs.Replace(result.outputFile, ReportFileBytes(lines));
  result.lines = std::move(lines);
  return result;
}

}  // namespace tq8
