#include "rights/play_search.h"

#include <cstdint>
#include <stdexcept>
#include <unordered_set>
#include <utility>

#include "daily/csv.h"
#include "playlog/ini_file.h"
#include "playlog/playout.h"
#include "playlog/text.h"

namespace tq8 {

namespace {

class Searcher : public DayLoopVisitor {
 public:
  Searcher(const PlaySearchRequest& request, const FileSystem& fs)
      : request_(request), folded_(FoldedForSearch(request.text)), cardList_(fs, CardListPath(request.baseDir)) {}

  void Day(DayLogRead& day) override {
    ++result_.days;
    record_ = 0;
    if (!day.exists) return;
    ++result_.dayLogs;
    if (day.status == FileSystem::ReadStatus::kUnreadable) Unread(day.path, true, day.reason);
  }

  void Play(const DayLogRead& day, int32_t i, ReportRecord& play, int32_t /*entry*/) override {
    ++result_.playsRead;
    const int32_t listRow = record_++;
    const DayRecordTexts& texts = day.texts[static_cast<size_t>(listRow)];
    const SidecarValues* sidecar = play.file ? play.file->sidecar : nullptr;
    if (play.file && play.file->unreadable) Unread(play.file->sidecarPath, false, *play.file->unreadable);
    // A sidecar's texts are the same at every play of its file: they are matched once per audio path
    // (numbered by the day-log workers), a day log's at every play.
    bool holds = false;
    if (sidecar && !day.audioIds.empty()) {
      const uint32_t id = day.audioIds[static_cast<size_t>(listRow)];
      if (id >= sidecarHolds_.size()) sidecarHolds_.resize(static_cast<size_t>(id) + 1, kNotMatched);
      int8_t& known = sidecarHolds_[id];
      if (known == kNotMatched) known = SidecarHolds(*sidecar) ? 1 : 0;
      holds = known == 1;
    } else {
      holds = sidecar ? SidecarHolds(*sidecar) : DayLogHolds(texts);
    }
    if (!holds) return;
    result_.plays.push_back(
        {day.date, i, listRow, DayRowOf(DayListRecordOf(texts, sidecar, cardList_, request_.regional, request_.now),
                               request_.regional)});
  }

  PlaySearchResult Take() { return std::move(result_); }

 private:
  // The texts the day list shows, with its defaults.
  bool SidecarHolds(const SidecarValues& v) const {
    return HoldsFolded(v.Get(SidecarValues::kArtist).value_or("?"), folded_) ||
           HoldsFolded(v.Get(SidecarValues::kSong).value_or("?"), folded_) ||
           HoldsFolded(v.Get(SidecarValues::kAlbum).value_or("?"), folded_);
  }
  bool DayLogHolds(const DayRecordTexts& t) const {
    return HoldsFolded(t.interpret.value_or("?"), folded_) || HoldsFolded(t.song.value_or(""), folded_) ||
           HoldsFolded(t.album.value_or("?"), folded_);
  }

  void Unread(const std::string& path, bool dayLog, const FileReason& reason) {
    if (unreadSeen_.insert(path).second) result_.unread.push_back({path, dayLog, reason});
  }

  const PlaySearchRequest& request_;
  const std::string folded_;
  IniFile cardList_;  // read once for the whole search
  int32_t record_ = 0;  // of the day's records, the next to be visited
  static constexpr int8_t kNotMatched = -1;
  std::vector<int8_t> sidecarHolds_;  // by audio path number: 1 its sidecar holds the text, 0 not
  std::unordered_set<std::string> unreadSeen_;
  PlaySearchResult result_;
};

}  // namespace

PlaySearchResult SearchPlays(const PlaySearchRequest& request, const FileSystem& fs, ReportProgress& progress,
                             FirstDayLog* first) {
  if (request.to < request.from) throw std::invalid_argument("the range ends before it starts");
  Searcher searcher(request, fs);
  // The report's own walk, as a dry run: what the check reads, the search reads.
  WalkReportDays({request.baseDir, request.from, request.to}, fs, WriteBackMode::kDryRun, progress, searcher,
                 first ? std::move(first->day) : std::nullopt);
  return searcher.Take();
}

std::string PlaySearchCsv(const std::vector<FoundPlay>& plays, const RegionalSettings& rs) {
  std::string csv = CsvHeaderLine();
  csv += kCsvLineEnd;
  csv.reserve(csv.size() + plays.size() * 160);
  std::string date;
  Date dated{};
  for (const FoundPlay& play : plays) {
    if (date.empty() || !(play.day == dated)) {
      date = FormatDate(play.day, rs);
      dated = play.day;
    }
    csv += CsvDayLine(date, play.row);
    csv += kCsvLineEnd;
  }
  return csv;
}

}  // namespace tq8
