#include "rights/report_store.h"

#include <utility>

#include "playlog/file_error.h"
#include "playlog/playout.h"

namespace tq8 {

ReportStore::ReportStore(const FileSystem& fs, std::string path) : ini_(fs, std::move(path)), fs_(&fs) {
  ini_.SetDeferredWrites(true);
}

void ReportStore::Clear() {
  if (fs_->FileExists(ini_.path()) && !fs_->Delete(ini_.path())) {
    throw FileError(ini_.path(), "The report store of an earlier run cannot be deleted");
  }
  // Another writer may have made a file of this name since: it is not read back.
  ini_.StartEmpty();
  entryOfPath_.clear();
}

ReportStore::Play ReportStore::AddPlay(const std::string& fileName, std::string_view performer,
                                       std::string_view title, std::string_view producer,
                                       std::string_view lengthClock) {
  if (auto found = entryOfPath_.find(fileName); found != entryOfPath_.end()) {
    const int32_t e = found->second;
    const std::string counterKey = IndexedKey("Counter_", e);
    ini_.WriteInteger(kDataSection, counterKey, ini_.ReadInteger(kDataSection, counterKey, 1) + 1);
    return {e, false};
  }
  const int32_t e = Items() + 1;
  ini_.WriteInteger(kGlobalSection, "Items", e);
  ini_.WriteString(kDataSection, IndexedKey("FileName_", e), fileName);
  ini_.WriteString(kDataSection, IndexedKey("Interpret_", e), performer);
  ini_.WriteString(kDataSection, IndexedKey("Song_", e), title);
  ini_.WriteString(kDataSection, IndexedKey("Producer_", e), producer);
  ini_.WriteString(kDataSection, IndexedKey("Length_", e), lengthClock);
  ini_.WriteInteger(kDataSection, IndexedKey("Counter_", e), 1);
  entryOfPath_.emplace(fileName, e);
  return {e, true};
}

void ReportStore::Flush() {
  if (ini_.HasUnflushedWrites()) ini_.Flush();
}

int32_t ReportStore::Items() {
  return ini_.ReadInteger(kGlobalSection, "Items", 0);
}

ReportEntry ReportStore::ReadEntry(int32_t k) {
  ReportEntry defaults;
  ReportEntry entry;
  entry.song = ini_.ReadString(kDataSection, IndexedKey("Song_", k), defaults.song);
  entry.counter = ini_.ReadInteger(kDataSection, IndexedKey("Counter_", k), defaults.counter);
  entry.length = ini_.ReadString(kDataSection, IndexedKey("Length_", k), defaults.length);
  entry.performer = ini_.ReadString(kDataSection, IndexedKey("Interpret_", k), defaults.performer);
  entry.producer = ini_.ReadString(kDataSection, IndexedKey("Producer_", k), defaults.producer);
  return entry;
}

}  // namespace tq8
