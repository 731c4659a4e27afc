#include "rights/report_run.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <stdexcept>
#include <unordered_set>
#include <utility>

#include "playlog/calendar.h"
#include "playlog/file_error.h"
#include "playlog/ini_file.h"
#include "playlog/playout.h"
#include "playlog/text.h"
#include "playlog/typy.h"
#include "rights/report_output.h"
#include "rights/report_refusal.h"
#include "rights/report_store.h"
#include "rights/report_texts.h"

namespace tq8 {

namespace {

// Stops the run where the report would be short (ReportReadingChecks) and keeps the write-backs'
// outcomes of the plays.
class WriteBacks : public ReportReadingChecks {
 public:
  WriteBacks(const FileSystem& fs, ReportResult& result) : ReportReadingChecks(fs), result_(result) {}

  void Day(DayLogRead& day) override {
    ReportReadingChecks::Day(day);
    if (day.exists && !day.records.empty()) return;
    result_.daysWithoutRecords.push_back(day.date);
    if (!day.missingSection.empty()) ++result_.damagedDayLogs;
  }

  void Play(const DayLogRead& day, int32_t record, ReportRecord& play, int32_t entry) override {
    ReportReadingChecks::Play(day, record, play, entry);
    if (play.file && play.file->sidecar && play.file->sidecar->damaged() &&
        damaged_.insert(play.file->sidecarPath).second) {
      ++result_.damagedSidecars;
    }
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
  std::unordered_set<std::string> damaged_;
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

// The date as the language writes it: "7. 5. 2026" ("7. 5." without the year), "2026-05-07".
std::string DateWords(Language language, const Date& d, bool withYear) {
  return language == Language::kCzech ? CzechDateText(d, withYear) : IsoDateText(d);
}

// The first few days, days in a row as one run ("1. 3. – 31. 3. 2026"), then an ellipsis for more.
std::string FirstDates(Language language, const std::vector<Date>& days) {
  constexpr size_t kRunsShown = 3;
  std::string text;
  size_t runs = 0;
  for (size_t i = 0; i < days.size();) {
    size_t last = i;
    while (last + 1 < days.size() && days[last + 1].DayNumber() == days[last].DayNumber() + 1) ++last;
    if (runs == kRunsShown) {
      text += ReportSay(language, ReportText::kListJoin) + ReportSay(language, ReportText::kMoreDates);
      break;
    }
    if (runs > 0) text += ReportSay(language, ReportText::kListJoin);
    const Date &a = days[i], &b = days[last];
    text += last == i ? DateWords(language, a, true)
                      : ReportSay(language, ReportText::kDateRun,
                            {DateWords(language, a, a.year != b.year), DateWords(language, b, true)});
    ++runs;
    i = last + 1;
  }
  return text;
}

}  // namespace

std::vector<std::string> RunShortfallTexts(Language language, const ReportResult& result) {
  std::vector<std::string> texts;
  if (!result.daysWithoutRecords.empty()) {
    texts.push_back(ReportSay(language, ReportText::kDaysWithoutRecords,
                        {Counted(language, static_cast<int64_t>(result.daysWithoutRecords.size()),
                                 ReportWords(language, ReportText::kDaysCounted)),
                         FirstDates(language, result.daysWithoutRecords)}));
  }
  std::string files;
  for (const auto& [n, noun] : {std::pair{result.damagedSidecars, ReportText::kSidecarsCounted},
                                std::pair{result.damagedDayLogs, ReportText::kDayLogsCounted}}) {
    if (n == 0) continue;
    if (!files.empty()) files += ReportSay(language, ReportText::kListJoin);
    files += Counted(language, n, ReportWords(language, noun));
  }
  if (!files.empty()) texts.push_back(ReportSay(language, ReportText::kDamagedFiles, {files}));
  if (!texts.empty()) texts.push_back(ReportSay(language, ReportText::kRunCheckFirst));
  return texts;
}

std::string KeptLeftoversText(Language language, const ReportResult& result,
                              const std::function<std::string(const std::string&)>& shown) {
  if (result.keptLeftovers.empty()) return {};
  std::string names;
  for (const std::string& name : result.keptLeftovers) names += (names.empty() ? "" : ", ") + shown(name);
  return ReportSay(language, ReportText::kKeptLeftovers,
                   {Counted(language, static_cast<int64_t>(result.keptLeftovers.size()),
                            ReportWords(language, ReportText::kTemporaryFiles)),
                    names});
}

ReportResult RunReport(const ReportRequest& request, const FileSystem& fs, ReportProgress& progress,
                       const std::function<std::string()>& outputFileName, FirstDayLog* first) {
  if (request.to < request.from) throw std::invalid_argument("the report range ends before it starts");
  CheckOutputFile(fs, outputFileName());  // not found only at the end of a long run
  // The store and its lock are plain files of the installation: a link in their place is refused
  // before anything changes (Logs itself may be a link).
  fs.RefuseLink(ReportStorePath(request.baseDir));
  fs.RefuseLink(ReportLockPath(request.baseDir));
  const std::optional<FileLock> lock = LockReportRuns(fs, request.baseDir);
  const size_t keptBefore = fs.KeptLeftovers().size();
  ReportResult result;
  WriteBacks writeBacks(fs, result);
  FirstDayLog firstDay =
      first ? std::move(*first) : ReadFirstDayLog(fs, request.baseDir, request.from, request.to);
  writeBacks.BeforeRun(firstDay, request.from, request.to);
  std::vector<std::string> lines{ReportHeaderLine(request.from, request.to)};

  ReportStore store(fs, ReportStorePath(request.baseDir));
  store.Clear();
  // The store is written once, at the end; a Logs folder that refuses it fails the run here, before
  // any write-back.
  store.ProbeFolder();

  std::vector<WalkedEntry> walked =
      WalkReportDays({request.baseDir, request.from, request.to}, fs, WriteBackMode::kWrite, progress,
                     writeBacks, std::move(firstDay.day));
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
  std::vector<std::string> kept = fs.KeptLeftovers();
  result.keptLeftovers.assign(kept.begin() + static_cast<std::ptrdiff_t>(std::min(keptBefore, kept.size())), kept.end());
  return result;
}

}  // namespace tq8
