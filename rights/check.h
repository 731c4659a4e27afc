// The check of a report range before the report goes out: what the operator should fix. It reads
// the range with the report run's readers, defaults and rules and writes nothing: no report store,
// no producer write-back (it tells what the write-back would fill in), no report file.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "playlog/calendar.h"
#include "playlog/file_system.h"
#include "playlog/language.h"
#include "playlog/text.h"
#include "rights/report_refusal.h"

namespace tq8 {

enum class CheckSection {
  kMissingDays = 1,    // days without a day log, months without a directory, day logs without records
                       // or that cannot be read, a range without any day log
  kWithoutSidecar,     // roots that cannot be reached, sidecars that cannot be read (errors), roots
                       // without any sidecar, plays of files without a sidecar (never reported),
                       // most-played first
  kIncompleteEntries,  // producer "Unknown", performer or title empty or a placeholder, length 0:00:00
  kSplitSongs,         // the same performer and title under more than one path
  kCutTexts,           // texts the entry line cuts
  kLongCounters,       // counters of 10000 or more, whose lines outgrow the layout
  kProducerFills,      // what the producer write-back would fill in, per sidecar
  kPlaysOffRoot,       // plays of files on no mapped root (POSIX), whose sidecars cannot be looked for
};
inline constexpr int kCheckSectionCount = 8;

// Errors make the report wrong or incomplete; notes are worth a look but leave the report right.
enum class CheckSeverity { kError, kNote };

// One finding. Entries are numbered as the report store would number them (order of first
// reportable plays); the day and record of an entry's finding are those of its first reportable
// play, where its texts come from.
struct CheckItem {
  std::optional<Date> day;
  int32_t record = 0;       // play record number in the day log; 0 for a finding about a day or month
  int32_t entry = 0;        // report entry number; 0 for a finding about no entry
  std::string path;         // playout path as the day log gives it, or a sidecar's path
  bool nativePath = false;  // a path of this computer under the base (day logs, month directories)
  std::string detail;       // the request's words around texts from the playout files, all Windows-1250
  CheckSeverity severity = CheckSeverity::kNote;
};

// A day of the range as the check window's strip draws it.
struct CheckDay {
  bool dayLog = false;     // the day has a day log
  int32_t plays = 0;       // its play records
  int32_t reportable = 0;  // of them, plays of songs marked for reporting
};

struct CheckResult {
  std::array<std::vector<CheckItem>, kCheckSectionCount> sections;
  std::vector<CheckDay> dayFigures;  // one per day of the range, in order
  int days = 0;                      // days of the range
  int dayLogs = 0;                   // days that have a day log
  int64_t plays = 0;                 // play records read
  int32_t entries = 0;

  const std::vector<CheckItem>& Section(CheckSection s) const { return sections[static_cast<int>(s) - 1]; }
  size_t Findings() const;
  size_t Errors() const;
  size_t Notes() const;
};

struct CheckRequest {
  std::string baseDir;  // ends with its separator
  Date from;
  Date to;
  Language language = Language::kEnglish;  // of the findings' descriptions
};

// Memory grows with the distinct audio files and sidecars of the range and with its days, not with
// its plays. from must not be later than to (std::invalid_argument otherwise).
// beforeRecord, when given, runs before each play record is read (a window lets messages through);
// dayStarted at the start of day d of the range's n (from 1), also for a day without a day log.
// first, when given, is the range's first day log as the caller read it (ReadFirstDayLog); the check
// takes it instead of reading it again.
CheckResult RunCheck(const CheckRequest& request, const FileSystem& fs,
                     const std::function<void()>& beforeRecord = {},
                     const std::function<void(int d, int n)>& dayStarted = {}, FirstDayLog* first = nullptr);

// UTF-8.
std::string CheckSectionTitle(CheckSection s, Language language = Language::kEnglish);

// The severity of the findings of a section, but for the errors that open section 2 (an unreachable
// root, an unreadable sidecar: the report run stops on each). Errors: days the report lacks (no day
// log, no month directory, a day log without records or that cannot be read: its day adds nothing,
// as if it had no day log), reportable
// entries without a producer, performer, title or length, counters too wide for the layout. Notes:
// plays without a sidecar (such files are never reported), one song under several paths, texts the
// layout cuts, producers the run fills in (the report then shows the filled-in producer, so an entry
// whose "Unknown" producer the run replaces is a note, not an incomplete entry).
CheckSeverity CheckSectionSeverity(CheckSection s);
// Whether a result shows a section: every one always, but the plays on no mapped root only when
// there are some (a system that maps no drives never has any).
bool CheckSectionShown(const CheckResult& result, CheckSection s);

// "error" or "note", "chyba" or "poznámka" (UTF-8).
std::string CheckSeverityName(CheckSeverity s, Language language = Language::kEnglish);

}  // namespace tq8
