#include "rights/play_search.h"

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
    // The texts the day list shows, with its defaults, matched before anything else is made.
    std::optional<std::string_view> artist, song, album;
    if (sidecar) {
      artist = sidecar->Get(SidecarValues::kArtist);
      song = sidecar->Get(SidecarValues::kSong);
      album = sidecar->Get(SidecarValues::kAlbum);
    } else {
      artist = texts.interpret;
      song = texts.song;
      album = texts.album;
    }
    if (!HoldsFolded(artist.value_or("?"), folded_) && !HoldsFolded(song.value_or(sidecar ? "?" : ""), folded_) &&
        !HoldsFolded(album.value_or("?"), folded_)) {
      return;
    }
    result_.plays.push_back(
        {day.date, i, listRow, DayRowOf(DayListRecordOf(texts, sidecar, cardList_, request_.regional, request_.now),
                               request_.regional)});
  }

  PlaySearchResult Take() { return std::move(result_); }

 private:
  void Unread(const std::string& path, bool dayLog, const FileReason& reason) {
    if (unreadSeen_.insert(path).second) result_.unread.push_back({path, dayLog, reason});
  }

  const PlaySearchRequest& request_;
  const std::string folded_;
  IniFile cardList_;  // read once for the whole search
  int32_t record_ = 0;  // of the day's records, the next to be visited
  std::unordered_set<std::string> unreadSeen_;
  PlaySearchResult result_;
};

}  // namespace

PlaySearchResult SearchPlays(const PlaySearchRequest& request, const FileSystem& fs, ReportProgress& progress) {
  if (request.to < request.from) throw std::invalid_argument("the range ends before it starts");
  Searcher searcher(request, fs);
  // The report's own walk, as a dry run: what the check reads, the search reads.
  WalkReportDays({request.baseDir, request.from, request.to}, fs, WriteBackMode::kDryRun, progress, searcher);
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
