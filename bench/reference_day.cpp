// The day load written plainly, as the main window's load reads, through the system's own
// private-profile functions: every value is one lookup in its file. It writes the CSV text that
// "Export do CSV" would save, so the side-by-side script can compare it with tq8report day.
//
//   reference_day BASEDIR DATE CSVFILE     (BASEDIR ends with a backslash; DATE YYYY-MM-DD)
#include <cstdio>
#include <string>

#include "bench/reference_profile.h"
#include "daily/csv.h"
#include "daily/day_load.h"
#include "playlog/playout.h"
#include "playlog/regional.h"
#include "playlog/typy.h"

using namespace tq8;
using namespace tq8::reference;

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: reference_day BASEDIR DATE CSVFILE\n");
    return 2;
  }
  const std::string base = argv[1];
  const auto date = ParseDate(argv[2]);
  if (!date) {
    std::fprintf(stderr, "reference_day: bad date\n");
    return 2;
  }
  const RegionalSettings rs = RegionalSettings::FromSystem();
  const double start = Milliseconds();

  std::string csv = CsvHeaderLine() + "\r\n";
  int32_t items = 0;
  const std::string dayLog = DayLogPath(base, *date);
  if (IsDirectory(MonthDirectory(base, *date)) && IsFile(dayLog)) {
    const std::string cards = CardListPath(base);
    const std::string dateText = FormatDate(*date, rs);
    items = ReadInt(dayLog, "Global", "Items", 0);
    for (int32_t i = 1; i <= items; ++i) {
      DayRow row;
      row.path = ReadText(dayLog, "Data", IndexedKey("Filename_", i), "");
      const std::string sidecar = SidecarPath(row.path);
      int32_t lengthMs = 0;
      if (IsFile(sidecar)) {
        row.artist = ReadText(sidecar, "Settings", "Artist", "?");
        row.song = ReadText(sidecar, "Settings", "Song", "?");
        row.album = ReadText(sidecar, "Settings", "Album", "?");
        lengthMs = ReadInt(sidecar, "Settings", "Length", 0);
        row.card = ReadText(cards, "Cards", ReadText(sidecar, "Settings", "CardName", "") + "Name", "");
      } else {
        row.artist = ReadText(dayLog, "Data", IndexedKey("Interpret_", i), "?");
        row.song = ReadText(dayLog, "Data", IndexedKey("Song_", i), "");
        row.album = ReadText(dayLog, "Data", IndexedKey("Album_", i), "?");
        lengthMs = ReadInt(dayLog, "Data", IndexedKey("Length_", i), 0);
        row.card = "(no)";
      }
      row.length = SecondsToClock(lengthMs / 1000);
      const std::string played = ReadText(dayLog, "Data", IndexedKey("PlayedTime_", i), "");
      const DateTime playedTime = played.empty() ? Now() : ParseDateTime(played, rs).value_or(Now());
      row.time = FormatTime(playedTime, rs);
      csv += CsvDayLine(dateText, row) + "\r\n";
    }
  }
  WriteFileBytes(argv[3], csv);

  std::printf("%d records, %.0f ms\n", items, Milliseconds() - start);
  return 0;
}
