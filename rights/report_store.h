// The report store (Logs\report.dat): one entry per reported audio file, numbered in the order of
// first plays, with a play counter. Kept in memory as a list of entries during a run and written
// once, at its end (Save), as the bytes writing every change through at once would have left.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "playlog/file_system.h"

namespace tq8 {

// An entry as the output phase reads it; the defaults are those of a key the report finds missing.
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

  const std::string& path() const { return path_; }

  // Removes the file of an earlier run and forgets every entry; the store goes on from an empty
  // document, never from what a file holds. Throws FileError when a file of that name is still there
  // afterwards: entry numbers must start afresh.
  void Clear();

  // Proves that the store's folder accepts a new file, as Save will need. Throws FileError naming
  // the store.
  void ProbeFolder() const;

  // An entry as the merge of its plays made it (WalkReportDays), numbered Items() + 1; its texts as
  // the store's file holds them once written (ProfileStoredValue).
  void AddEntry(std::string fileName, std::string performer, std::string title, std::string producer,
                std::string lengthClock, int32_t counter);

  // Room for n entries in all, so that adding them moves none.
  void Reserve(size_t n) { entries_.reserve(n); }
  int32_t Items() const { return static_cast<int32_t>(entries_.size()); }
  // The entry's texts as a read of the store's file gives them back (ProfileReadBack).
  ReportEntry ReadEntry(int32_t k) const;  // 1 <= k <= Items()

  // The file's bytes: [Global] Items, then [Data] with each entry's FileName_k, Interpret_k, Song_k,
  // Producer_k, Length_k and Counter_k, every line ended by CR LF.
  std::string Bytes() const;

  // Writes the store in one atomic step, flushed to disk, when it has entries; without any it stays
  // deleted. Throws FileError naming it; the file is then not there.
  void Save() const;

 private:
  struct Entry {
    std::string fileName, performer, title, producer, length;
    int32_t counter = 1;
  };

  const FileSystem* fs_;
  std::string path_;
  std::vector<Entry> entries_;
};

}  // namespace tq8
