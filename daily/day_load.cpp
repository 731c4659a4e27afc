#include "daily/day_load.h"

#include <algorithm>

#include "daily/csv.h"
#include "daily/czech_text.h"
#include "playlog/ini_file.h"
#include "playlog/messages.h"
#include "playlog/playout.h"
#include "playlog/typy.h"

namespace tq8 {

std::string DayLoad::CountText() const {
  switch (state) {
    case CountState::kLoading:
      return Say(Language::kCzech, Message::kDayLoading);
    case CountState::kNoMonthDirectory:
      return "? " + Say(Language::kCzech, Message::kMonthFolderMissing);
    case CountState::kNoDayLog:
      return "0 záznamů";
    case CountState::kUnreadable:
      return Say(Language::kCzech, Message::kDayLogCannotBeRead);
    case CountState::kDamaged:
      return Say(Language::kCzech, Message::kDayLogIsDamaged);
    case CountState::kLoaded:
      break;
  }
  return std::to_string(items) + " záznamů";
}

uint32_t DayLoad::CountColour() const {
  constexpr uint32_t kWhite = 0xFFFFFF, kLightRed = 0xFF9A9A, kLightGreen = 0x7CFC7C;
  switch (state) {
    case CountState::kLoading:
    case CountState::kNoMonthDirectory:
      return kWhite;
    case CountState::kNoDayLog:
    case CountState::kUnreadable:
    case CountState::kDamaged:
      return kLightRed;
    case CountState::kLoaded:
      break;
  }
  return kLightGreen;
}

DayRow DayRowOf(DayListRecord&& record, const RegionalSettings& rs) {
  DayRow row;
  row.path = std::move(record.path);
  row.time = FormatTime(record.playedTime, rs);
  row.artist = std::move(record.artist);
  row.song = std::move(record.song);
  row.album = std::move(record.album);
  row.length = SecondsToClock(record.lengthMs / 1000);
  row.card = std::move(record.card);
  row.timeSeconds = record.playedTime.hour * 3600 + record.playedTime.minute * 60 + record.playedTime.second;
  row.lengthSeconds = std::max(0, record.lengthMs / 1000);
  return row;
}

int CompareDayRows(const DayRow& a, const DayRow& b, int column) {
  switch (column) {
    case 1:
      return a.timeSeconds - b.timeSeconds;
    case 5:
      return a.lengthSeconds < b.lengthSeconds ? -1 : (a.lengthSeconds > b.lengthSeconds ? 1 : 0);
    case 2:
      return CompareCzech(a.artist, b.artist);
    case 3:
      return CompareCzech(a.song, b.song);
    case 4:
      return CompareCzech(a.album, b.album);
    case 6:
      return CompareCzech(a.card, b.card);
    default:
      return CompareCzech(a.path, b.path);
  }
}

DayLoad LoadDay(const std::string& baseDir, const Date& date, const RegionalSettings& rs,
                const FileSystem& fs, const DateTime& now) {
  SidecarCache sidecars(fs);  // for this day load only
  return LoadDay(baseDir, date, rs, sidecars, now);
}

DayLoad LoadDay(const std::string& baseDir, const Date& date, const RegionalSettings& rs,
                SidecarCache& sidecars, const DateTime& now) {
  DayLogRead day = ReadDayLog(sidecars.fs(), baseDir, date);
  return LoadDay(day, baseDir, rs, sidecars, now);
}

DayLoad LoadDay(DayLogRead& day, const std::string& baseDir, const RegionalSettings& rs,
                SidecarCache& sidecars, const DateTime& now, bool rows) {
  DayLoad load;
  load.caption = day.path;
  load.csv = CsvHeaderLine();
  load.csv += kCsvLineEnd;

  if (!day.monthDirectory) {
    load.state = CountState::kNoMonthDirectory;
    return load;
  }
  if (!day.exists) {
    load.state = CountState::kNoDayLog;
    return load;
  }
  if (day.status == FileSystem::ReadStatus::kUnreadable) {
    load.state = CountState::kUnreadable;
    return load;
  }
  if (!day.missingSection.empty()) {
    load.state = CountState::kDamaged;
    return load;
  }

  IniFile cardList(sidecars.fs(), CardListPath(baseDir));
  load.state = CountState::kLoaded;
  load.items = day.items;  // the count text shows Items as read, even where fewer rows are read

  const std::string dateText = FormatDate(day.date, rs);
  if (rows) load.rows.reserve(day.records.size());
  load.records = day.texts.size();
  load.csv.reserve(load.csv.size() + day.records.size() * 160);  // a typical line and some
  DayListRecord record;  // every play read into this one, its strings' buffers kept
  PlayRoots roots(sidecars.fs());
  for (size_t k = 0; k < day.texts.size(); ++k) {
    const DayRecordTexts& texts = day.texts[k];
    if (RootUse* root = roots.Find(texts.fileName.value_or("")); root && root->reach != RootReach::kReachable) {
      // Counted as plays: the first play on it adds the root once.
      if (root->plays++ == 0) load.unreachableRoots.push_back(*root);
    }
    const SidecarValues* const sidecar =
        (day.audioIds.empty() ? sidecars.ForAudioPath(texts.fileName.value_or(""))
                              : sidecars.ForAudioPath(day.audioIds[k], texts.fileName))
            .sidecar;
    ReadDayListRecord(texts, sidecar, cardList, rs, now, record);
    if (record.hasPlayedTime) ++load.playTimes;
    if (record.playedTimeUnreadable) ++load.unreadableTimes;
    if (record.reportable) ++load.reportable;
    load.totalSeconds += std::max(0, record.lengthMs / 1000);  // a negative length shows as 0:00:00
    const std::string time = FormatTime(record.playedTime, rs);
    const std::string length = SecondsToClock(record.lengthMs / 1000);
    AppendCsvLine(load.csv, {dateText, time, record.artist, record.song, record.album, length, record.card,
                             record.path});
    load.csv += kCsvLineEnd;
    if (rows) load.rows.push_back(DayRowOf(DayListRecord(record), rs));
  }
  return load;
}

}  // namespace tq8
