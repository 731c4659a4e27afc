// The report run written plainly, step by step as the export window's run reads, through the
// system's own private-profile functions: every read and write of the report store goes to the
// file, and the path list is searched from its start for every reportable play. The side-by-side
// script runs it next to tq8report osa on a copy of the same station.
//
//   reference_report BASEDIR FROM TO OUTPUT     (BASEDIR ends with a backslash; dates YYYY-MM-DD)
#include <cstdio>
#include <string>
#include <vector>

#include "bench/reference_profile.h"
#include "playlog/playout.h"
#include "playlog/typy.h"

using namespace tq8;
using namespace tq8::reference;

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: reference_report BASEDIR FROM TO OUTPUT\n");
    return 2;
  }
  const std::string base = argv[1];
  const auto from = ParseDate(argv[2]);
  const auto to = ParseDate(argv[3]);
  if (!from || !to || *to < *from) {
    std::fprintf(stderr, "reference_report: bad range\n");
    return 2;
  }
  const double start = Milliseconds();

  std::vector<std::string> output{" " + FormatDdMmYy(*from) + " " + FormatDdMmYy(*to)};
  const std::string store = ReportStorePath(base);
  if (IsFile(store)) DeleteFileA(store.c_str());
  std::vector<std::string> pathList;

  for (Date day = *from; day <= *to; day = day.AddDays(1)) {
    const std::string dayLog = DayLogPath(base, day);
    if (!IsFile(dayLog)) continue;
    const int32_t items = ReadInt(dayLog, "Global", "Items", 0);
    for (int32_t i = 1; i <= items; ++i) {
      const std::string path = ReadText(dayLog, "Data", IndexedKey("FileName_", i), "");
      std::string performer = ReadText(dayLog, "Data", IndexedKey("Interpret_", i), "");
      std::string title = ReadText(dayLog, "Data", IndexedKey("Song_", i), "");
      std::string producer = ReadText(dayLog, "Data", IndexedKey("Producer_", i), "Unknown");
      const std::string sidecar = SidecarPath(path);
      if (!IsFile(sidecar)) continue;
      const bool reportable = ReadInt(sidecar, "Settings", "Report", 0) != 0;
      performer = ReadText(sidecar, "Settings", "Artist", performer);
      title = ReadText(sidecar, "Settings", "Song", title);
      producer = ReadText(sidecar, "Settings", "Producer", producer);
      const std::string length = SecondsToClock(ReadInt(sidecar, "Settings", "Length", 0) / 1000);
      const std::string origin = ReadText(sidecar, "Settings", "Origin", "");
      if (producer == "Unknown" && !origin.empty()) {
        producer = origin;
        WriteText(sidecar, "Settings", "Producer", producer);
      }
      if (!reportable) continue;

      size_t p = 0;
      while (p < pathList.size() && pathList[p] != path) ++p;
      if (p < pathList.size()) {
        const std::string counter = IndexedKey("Counter_", static_cast<int64_t>(p) + 1);
        WriteText(store, "Data", counter, std::to_string(ReadInt(store, "Data", counter, 1) + 1));
        continue;
      }
      const int32_t e = ReadInt(store, "Global", "Items", 0) + 1;
      WriteText(store, "Global", "Items", std::to_string(e));
      WriteText(store, "Data", IndexedKey("FileName_", e), path);
      WriteText(store, "Data", IndexedKey("Interpret_", e), performer);
      WriteText(store, "Data", IndexedKey("Song_", e), title);
      WriteText(store, "Data", IndexedKey("Producer_", e), producer);
      WriteText(store, "Data", IndexedKey("Length_", e), length);
      WriteText(store, "Data", IndexedKey("Counter_", e), "1");
      pathList.push_back(path);
    }
  }

  const int32_t entries = ReadInt(store, "Global", "Items", 0);
  for (int32_t k = 1; k <= entries; ++k) {
    const std::string song = ReadText(store, "Data", IndexedKey("Song_", k), "Unknown");
    const int32_t counter = ReadInt(store, "Data", IndexedKey("Counter_", k), 0);
    const std::string length = ReadText(store, "Data", IndexedKey("Length_", k), "0:00:00");
    const std::string performer = ReadText(store, "Data", IndexedKey("Interpret_", k), "Unknown");
    const std::string producer = ReadText(store, "Data", IndexedKey("Producer_", k), "Unknown");
    output.push_back(" " + FormatField(song, 24, "TXT") + " " +
                     FormatField(std::to_string(counter), 4, "COUNTER") + " " +
                     FormatField(length, 7, "TIME") + " " + FormatField(performer, 25, "TXT") + " " +
                     FormatField(performer, 20, "TXT") + " " + FormatField(producer, 25, "TXT"));
  }
  std::string bytes;
  for (const std::string& line : output) bytes += line + "\r\n";
  WriteFileBytes(argv[4], bytes);

  std::printf("%d entries, %.0f ms\n", entries, Milliseconds() - start);
  return 0;
}
