// The day load: every play of one calendar day, as the main window lists it and the CSV holds it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "playlog/calendar.h"
#include "playlog/day_log_reader.h"
#include "playlog/file_system.h"
#include "playlog/play_roots.h"
#include "playlog/playout.h"
#include "playlog/regional.h"
#include "playlog/sidecar_cache.h"

namespace tq8 {

// The count label's states. Its colours are light shades of white, red and green, each readable on
// the group box's dark blue (a contrast of at least 4.5:1).
enum class CountState {
  kLoading,           // "Načítám…" in white, while the day loads
  kNoMonthDirectory,  // "?" and the words "složka měsíce chybí", in white
  kNoDayLog,          // "0 záznamů" in red
  kUnreadable,        // "záznam nelze přečíst" in red: a day log that is there and cannot be read
  kDamaged,           // "záznam je poškozený" in red (DayRecords::missingSection)
  kLoaded,            // Items + " záznamů" in green (also for 0 and negative counts)
};

// The background the count label stands on, 0xRRGGBB.
inline constexpr uint32_t kDayListBackground = 0x004080;

// Texts as read from the playout files (8-bit, ANSI code page).
struct DayRow {
  std::string path;
  std::string time;  // time of day in the regional long time format
  std::string artist;
  std::string song;
  std::string album;
  std::string length;  // clock text h:mm:ss
  std::string card;
  int32_t timeSeconds = 0;    // the play time's second of its day, for sorting
  int32_t lengthSeconds = 0;  // the length as the clock text shows it
};

// Two rows by a column of the day list (0 path, 1 time, 2 artist, 3 song, 4 album, 5 length, 6 card):
// times and lengths by their values, texts in Czech order (CompareCzech). Negative, 0 or positive.
int CompareDayRows(const DayRow& a, const DayRow& b, int column);

struct DayLoad {
  std::string caption;  // the day log's path, whether or not it exists
  CountState state = CountState::kNoMonthDirectory;
  int32_t items = 0;  // Items as read; the rows are the records the day log holds (RecordNumbers)
  std::vector<DayRow> rows;
  size_t records = 0;           // the records read: the rows, whether or not they are kept
  int32_t playTimes = 0;        // rows with a play time text
  int32_t unreadableTimes = 0;  // rows whose play time text the pictures could not read (now instead)
  int32_t reportable = 0;       // rows of files whose sidecar marks them for reporting
  int64_t totalSeconds = 0;     // the rows' lengths as the list shows them (whole seconds), summed
  std::string csv;              // header line and one line per row, each ended by CR LF
  // The roots its plays name that cannot be reached, in the order first met: their plays show what
  // the day log holds, as plays without a sidecar do.
  std::vector<RootUse> unreachableRoots;

  // The count label's text, UTF-8 ("? složka měsíce chybí", "0 záznamů", "12 záznamů").
  std::string CountText() const;
  // The count label's colour as 0xRRGGBB.
  uint32_t CountColour() const;
  // The pictures in force read none of the day's play times: every row shows the moment of the load,
  // so they are not the pictures the day log was written with.
  bool NoPlayTimeRead() const { return playTimes > 0 && unreadableTimes == playTimes; }
};

// A record as a row of the list: its time in the regional long time format, its length as clock text.
DayRow DayRowOf(DayListRecord&& record, const RegionalSettings& rs);

// baseDir ends with its separator; now is the default play time of records without a readable one.
// The sidecars are read through a cache of this load's own.
DayLoad LoadDay(const std::string& baseDir, const Date& date, const RegionalSettings& rs,
                const FileSystem& fs, const DateTime& now);
// The same, through the caller's cache: a series of loads (the window's) looks at each sidecar once
// per load (SidecarCache::NextLoad between them), an export of several days once for all.
DayLoad LoadDay(const std::string& baseDir, const Date& date, const RegionalSettings& rs,
                SidecarCache& sidecars, const DateTime& now);
// The same for a day log already read (ReadDayLog, DayLogReader); its plays' sidecars by the numbers
// a read-ahead gave them, when it did. Without rows, the load holds its CSV and counts alone.
DayLoad LoadDay(DayLogRead& day, const std::string& baseDir, const RegionalSettings& rs, SidecarCache& sidecars,
                const DateTime& now, bool rows = true);

}  // namespace tq8
