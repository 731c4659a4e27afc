// What would make a report short without anyone noticing, looked for where the report run and the
// check read a range: a range without any day log, a day log or song sidecar that is there and
// cannot be read, a root the plays name that cannot be reached. The run stops on each before the
// report file is written (ReportRefused); the check lists each as an error.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "playlog/calendar.h"
#include "playlog/day_log_reader.h"
#include "playlog/file_error.h"
#include "playlog/file_system.h"
#include "playlog/ini_file.h"
#include "playlog/language.h"
#include "playlog/play_roots.h"
#include "playlog/playout.h"
#include "rights/report_walk.h"

namespace tq8 {

class ReportRefused : public std::runtime_error {
 public:
  enum class Kind { kNoDayLog, kUnreachableRoot, kUnreadableDayLog, kUnreadableSidecar, kUnreadableMonthFolder };

  static ReportRefused NoDayLog(const Date& from, const Date& to);
  // dayLog: the day log that named the root first.
  static ReportRefused UnreachableRoot(const RootUse& root, const std::string& dayLog);
  static ReportRefused Unreadable(Kind kind, const std::string& path, const FileReason& reason);

  Kind kind() const { return kind_; }
  // The file the text names: the unreadable file, or the day log that named the root; empty for a
  // range without day logs.
  const std::string& path() const { return path_; }
  const RootUse& root() const { return root_; }
  const FileReason& reason() const { return reason_; }

  // The message in language (what() is the English one), naming the file as shownPath (UTF-8);
  // systemWords, when given, stand for the system's English text of a kSystem reason.
  std::string Worded(Language language, std::string_view shownPath, std::string_view systemWords = {}) const;

 private:
  ReportRefused(Kind kind, std::string path, RootUse root, FileReason reason, const Date& from,
                const Date& to);
  static std::string Text(Language language, Kind kind, std::string_view shownPath, const RootUse& root,
                          const FileReason& reason, const Date& from, const Date& to,
                          std::string_view systemWords);

  Kind kind_;
  std::string path_;
  RootUse root_;
  FileReason reason_;
  Date from_, to_;
};

// Why a root cannot be reached ("the folder /mnt/music mapped to it is empty"), UTF-8.
std::string RootReachText(Language language, const RootUse& root);

// The range's first day log, looked for and read once before anything changes: the early checks
// look at it, and the day loop takes it instead of reading it again. day is nullopt when the range
// holds no day log.
struct FirstDayLog {
  std::optional<DayLogRead> day;
};
FirstDayLog ReadFirstDayLog(const FileSystem& fs, const std::string& baseDir, const Date& from,
                            const Date& to);

// The first root, in the order of the day's records, that no mapping reaches, as
// FileSystem::UnmappedRoot names it; empty for none (and on Windows).
std::string FirstUnmappedRoot(const FileSystem& fs, const DayLogRead& day);

// What the report run looks at before anything changes, and in its day loop at every day and play.
class ReportReadingChecks : public DayLoopVisitor {
 public:
  explicit ReportReadingChecks(const FileSystem& fs) : roots_(fs) {}

  // Before anything changes: a range without any day log, a first day log that cannot be read, and
  // the roots its plays name that cannot be reached. Throws ReportRefused.
  void BeforeRun(FirstDayLog& first, const Date& from, const Date& to);

  // Throws ReportRefused for a day log that cannot be read.
  void Day(DayLogRead& day) override;
  // Counts the play on its root (looked at when first met). Throws ReportRefused for an unreachable
  // root or an unreadable sidecar.
  void Play(const DayLogRead& day, int32_t record, ReportRecord& play, int32_t entry) override;

  // Reachable roots on which none of the plays has a sidecar, in the order first met.
  std::vector<RootUse> RootsWithoutSidecars() const;

 private:
  PlayRoots roots_;
};

// Roots on which none of the plays met has a sidecar (reachable ones only), in the order first met.
std::vector<RootUse> RootsWithoutSidecars(const PlayRoots& roots);

}  // namespace tq8
