#include "rights/report_store.h"

#include <utility>

#include "playlog/file_error.h"
#include "playlog/ini_file.h"
#include "playlog/playout.h"

namespace tq8 {

ReportStore::ReportStore(const FileSystem& fs, std::string path) : fs_(&fs), path_(std::move(path)) {}

void ReportStore::Clear() {
  if (fs_->FileExists(path_) && !fs_->Delete(path_, FileSystem::Links::kRefuse)) {
    throw FileError(path_, FileProblem::kEarlierReportStore, FileAction::kDelete);
  }
  // The store starts empty: a file another writer may have made since is not read back.
  entries_.clear();
}

void ReportStore::ProbeFolder() const {
  fs_->ProbeNewFile(path_);
}

void ReportStore::AddEntry(std::string fileName, std::string performer, std::string title, std::string producer,
                           std::string lengthClock, int32_t counter) {
  // The texts the store takes over, each in its own buffer.
  for (std::string* text : {&fileName, &performer, &title, &producer, &lengthClock}) ToProfileStoredValue(*text);
  entries_.push_back({std::move(fileName), std::move(performer), std::move(title), std::move(producer),
                      std::move(lengthClock), counter});
}

ReportEntry ReportStore::ReadEntry(int32_t k) const {
  const Entry& e = entries_.at(static_cast<size_t>(k) - 1);
  return {ProfileReadBack(e.title), e.counter, ProfileReadBack(e.length), ProfileReadBack(e.performer),
          ProfileReadBack(e.producer)};
}

std::string ReportStore::Bytes() const {
  constexpr std::string_view kEnd = "\r\n";
  size_t size = 32;
  for (const Entry& e : entries_) {
    size +=
        e.fileName.size() + e.performer.size() + e.title.size() + e.producer.size() + e.length.size() + 96;
  }
  std::string bytes;
  bytes.reserve(size);
  bytes.append("[").append(kGlobalSection).append("]").append(kEnd);
  bytes.append("Items=").append(std::to_string(Items())).append(kEnd);
  bytes.append("[").append(kDataSection).append("]").append(kEnd);
  for (size_t k = 0; k < entries_.size(); ++k) {
    const Entry& e = entries_[k];
    RecordKeys key(static_cast<int64_t>(k) + 1);
    auto line = [&](std::string_view prefix, std::string_view value) {
      bytes.append(key(prefix)).append("=").append(value).append(kEnd);
    };
    line("FileName_", e.fileName);
    line("Interpret_", e.performer);
    line("Song_", e.title);
    line("Producer_", e.producer);
    line("Length_", e.length);
    line("Counter_", std::to_string(e.counter));
  }
  return bytes;
}

void ReportStore::Save() const {
  if (entries_.empty()) return;
  const std::string bytes = Bytes();
  if (bytes.size() > FileSystem::kMaxFileSize) throw FileError(path_, FileProblem::kTooLarge);
  fs_->Replace(path_, bytes, FileSystem::Links::kRefuse);
}

}  // namespace tq8
