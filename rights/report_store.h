// The report store (Logs\report.dat): one entry per reported audio file, numbered in the order of
// first plays, with a play counter. Kept in memory during a run and written out by Flush(), so the
// file always equals what writing every change through at once would have left at that point.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "playlog/file_system.h"
#include "playlog/ini_file.h"

namespace tq8 {

// An entry as the output phase reads it, missing keys giving the report's defaults.
struct ReportEntry {
  std::string song = "Unknown";
  int32_t counter = 0;
  std::string length = "0:00:00";
  std::string performer = "Unknown";
  std::string producer = "Unknown";
};

class ReportStore {
 public:
  ReportStore(const FileSystem& fs, std::string path);

  const std::string& path() const { return ini_.path(); }

  // Removes the file of an earlier run and forgets every entry; the store goes on from an empty
  // document, never from what a file holds. Throws FileError when a file of that name is still there
  // afterwards: entry numbers must start afresh.
  void Clear();

  struct Play {
    int32_t entry = 0;
    bool created = false;  // a new entry; otherwise the counter of an existing one went up
  };
  // One reportable play. Paths match exactly (letter case counts); the texts of a new entry are
  // those of its first play, later plays only count.
  Play AddPlay(const std::string& fileName, std::string_view performer, std::string_view title,
               std::string_view producer, std::string_view lengthClock);

  // Writes what changed since the last flush, atomically. Throws FileError; the file then keeps
  // what earlier flushes wrote.
  void Flush();

  int32_t Items();  // Global/Items, 0 without entries
  ReportEntry ReadEntry(int32_t k);

 private:
  IniFile ini_;
  const FileSystem* fs_;
  std::unordered_map<std::string, int32_t> entryOfPath_;
};

}  // namespace tq8
