// Finding plays over a range: every play whose performer, song or album holds a text, without regard
// to letter case or accents, read through the report's day loop and listed as the day list lists it.
// Reads only; writes nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "daily/czech_text.h"
#include "daily/day_load.h"
#include "playlog/calendar.h"
#include "playlog/file_error.h"
#include "playlog/file_system.h"
#include "playlog/regional.h"
#include "rights/report_refusal.h"
#include "rights/report_walk.h"

namespace tq8 {

struct FoundPlay {
  Date day;
  int32_t record = 0;   // its number in the day log
  int32_t listRow = 0;  // its row in the day's list, from 0
  DayRow row;           // as the day list shows it
};

// A file the search could not read: its plays were not searched (a day log) or were searched
// without their sidecar's texts.
struct UnreadFile {
  std::string path;  // playout path
  bool dayLog = false;
  FileReason reason = FileProblem::kUnreadable;
};

struct PlaySearchRequest {
  std::string baseDir;  // ends with its separator
  Date from;
  Date to;
  std::string text;  // what to find, Windows-1250
  RegionalSettings regional;
  DateTime now;  // the play time of a record without a readable one
};

struct PlaySearchResult {
  std::vector<FoundPlay> plays;  // in date order, then in the order of the day logs
  int days = 0;                  // of the range
  int dayLogs = 0;               // days with a day log
  int64_t playsRead = 0;
  std::vector<UnreadFile> unread;  // each once, in the order met
};

// from must not be later than to (std::invalid_argument otherwise). progress is told as by a report
// run or a check (days, records, messages let through). first, when given, is the range's first day
// log as the caller read it (ReadFirstDayLog); the search takes it instead of reading it again.
PlaySearchResult SearchPlays(const PlaySearchRequest& request, const FileSystem& fs, ReportProgress& progress,
                             FirstDayLog* first = nullptr);

// The found plays as the day CSV holds rows: its header, then one line per play, each dated with its
// own day in the regional short date format, every line ended by CR LF.
std::string PlaySearchCsv(const std::vector<FoundPlay>& plays, const RegionalSettings& rs);

}  // namespace tq8
