// The report run: every reportable play of a date range merged into one entry per audio file, kept
// in the report store (Logs\report.dat), then written out as the fixed-width report file.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "playlog/calendar.h"
#include "playlog/file_error.h"
#include "playlog/file_system.h"
#include "playlog/language.h"
#include "playlog/play_roots.h"
#include "rights/report_refusal.h"
#include "rights/report_texts.h"
#include "rights/report_walk.h"

namespace tq8 {

struct ReportRequest {
  std::string baseDir;  // ends with its separator
  Date from;
  Date to;
};

struct ReportResult {
  int32_t entries = 0;
  std::string outputFile;                     // as written
  std::vector<FileError> refusedWriteBacks;   // one per sidecar whose producer could not be written, and why
  std::vector<std::string> filledWriteBacks;  // sidecars whose producer was filled in, in order
  // Roots on which none of the range's plays has a sidecar (a drive of jingles, or the wrong folder).
  std::vector<RootUse> rootsWithoutSidecars;
  // Temporary files that writes which ended before their rename left whole where their file is
  // missing, found by this run's clean-ups and kept in place (native names; Windows only).
  std::vector<std::string> keptLeftovers;
  // What the file received: the header line, then one line per entry, each without its CR LF.
  std::vector<std::string> lines;
  // Days of the range that gave the report nothing: no day log, or one without any record (damaged,
  // empty, or counting none), in date order.
  std::vector<Date> daysWithoutRecords;
  // Files whose bytes the reading rules make little of, each counted once: damaged day logs
  // (DayRecords::missingSection), sidecars without section Settings (their songs are not reported).
  int32_t damagedDayLogs = 0;
  int32_t damagedSidecars = 0;
};

// What a finished run tells beside its count, in language (UTF-8), one sentence each: the days
// without records with their count and first dates, the damaged files, and then a word to run the
// check. Empty for a run that met none.
std::vector<std::string> RunShortfallTexts(Language language, const ReportResult& result);
// The sentence naming the temporary files the run kept because each may be a file's only whole copy,
// each name as shown gives it; empty when it kept none.
std::string KeptLeftoversText(Language language, const ReportResult& result,
                              const std::function<std::string(const std::string&)>& shown);

// Another report run of the station holds its lock (in this or another process, on this or another
// PC sharing the installation).
class ReportRunInProgress : public std::runtime_error {
 public:
  explicit ReportRunInProgress(std::string lockPath)
      : std::runtime_error(ReportSay(Language::kEnglish, ReportText::kRunInProgress, {lockPath})),
        lockPath_(std::move(lockPath)) {}
  const std::string& lockPath() const { return lockPath_; }

 private:
  std::string lockPath_;
};

// Runs steps from deleting the report store to saving the report file, holding the station's lock
// (Logs\report.lck) throughout. outputFileName is asked for before anything changes, and again at the
// output phase (the operator may change it during the run). Throws, with nothing changed, FileError
// for a report file that cannot be written (no name, a missing drive or folder, a folder's name, a
// read-only file, a folder that takes no new file: FileSystem::CheckReplaceable), and
// ReportRunInProgress when another run holds the lock. Throws FileError when the report store cannot be deleted, when its
// folder refuses a new file (found before the day loop, before any write-back), when the store's one
// write after the day loop is refused, or when the report file cannot be written; an earlier report
// file of that name is then intact. Each sidecar is looked at once for the run, at its first play
// (SidecarCache), and the days go through the day loop the check shares (WalkReportDays). Throws
// ReportRefused when the report would be short (report_refusal.h): a range without any day log, an
// unreadable first day log, or a root its plays name that cannot be reached, all before anything
// changes; an unreadable day log or sidecar, or an unreachable root first met later, when met (the
// store cleared, the write-backs made so far kept, the report file not written). from must not be
// later than to (std::invalid_argument otherwise). first, when given, is the range's first day log
// as the caller read it (ReadFirstDayLog); the run takes it instead of reading it again.
ReportResult RunReport(const ReportRequest& request, const FileSystem& fs, ReportProgress& progress,
                       const std::function<std::string()>& outputFileName, FirstDayLog* first = nullptr);

}  // namespace tq8
