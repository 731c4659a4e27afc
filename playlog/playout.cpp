#include "playlog/playout.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "playlog/file_error.h"

namespace tq8 {

std::string DayLogPath(std::string_view baseDir, const Date& d) {
  return std::string(baseDir) + "Logs\\" + FormatDayLogPart(d) + ".sng";
}

std::string MonthDirectory(std::string_view baseDir, const Date& d) {
  return std::string(baseDir) + "Logs\\" + FormatMonthPart(d);
}

std::string SidecarPath(std::string_view fileName) {
  if (fileName.size() <= 4) return ".ini";
  return std::string(fileName.substr(0, fileName.size() - 4)) + ".ini";
}

std::string CardListPath(std::string_view baseDir) {
  return std::string(baseDir) + "Cards.ini";
}

std::string ReportStorePath(std::string_view baseDir) {
  return std::string(baseDir) + "Logs\\report.dat";
}

std::string ReportLockPath(std::string_view baseDir) {
  return std::string(baseDir) + "Logs\\report.lck";
}

std::string CardKey(std::string_view cardName) {
  return std::string(cardName) + "Name";
}

std::string IndexedKey(std::string_view prefix, int64_t i) {
  return std::string(prefix) + std::to_string(i);
}

RecordKeys::RecordKeys(int64_t i) {
  digitCount_ = static_cast<size_t>(std::to_chars(digits_, digits_ + sizeof digits_, i).ptr - digits_);
}

std::string_view RecordKeys::operator()(std::string_view prefix) {
  prefix = prefix.substr(0, std::min(prefix.size(), sizeof key_ - digitCount_));
  std::memcpy(key_, prefix.data(), prefix.size());
  std::memcpy(key_ + prefix.size(), digits_, digitCount_);
  return std::string_view(key_, prefix.size() + digitCount_);
}

int32_t ReadItems(IniFile& dayLog) {
  return dayLog.ReadInteger(kGlobalSection, "Items", 0);
}

std::vector<int32_t> RecordNumbers(IniFile& dayLog) {
  return dayLog.RecordNumbers(kDataSection, ReadItems(dayLog));
}

namespace {

// Text, integer and flag reads on a sidecar's values: a missing key gives the reader's default.
std::string Text(std::optional<std::string_view> value, std::string_view def) {
  return value ? std::string(*value) : ProfileDefault(def);
}
int32_t Integer(std::optional<std::string_view> value, int32_t def) {
  return value ? ParseProfileInteger(*value).value_or(def) : def;
}
bool Flag(std::optional<std::string_view> value, bool def) {
  return Integer(value, def ? 1 : 0) != 0;
}

}  // namespace

DayListRecord ReadDayListRecord(IniFile& dayLog, IniFile& cardList, int32_t i, SidecarCache& sidecars,
                                const RegionalSettings& rs, const DateTime& now) {
  DayListRecord r;
  RecordKeys key(i);
  r.path = dayLog.ReadString(kDataSection, key("Filename_"), "");
  const SidecarValues* const sidecar = sidecars.Open(SidecarPath(r.path));
  r.hasSidecar = sidecar != nullptr;
  if (r.hasSidecar) {
    const SidecarValues& v = *sidecar;
    r.artist = Text(v.Get(v.kArtist), "?");
    r.song = Text(v.Get(v.kSong), "?");
    r.album = Text(v.Get(v.kAlbum), "?");
    r.lengthMs = Integer(v.Get(v.kLength), 0);
    r.card = cardList.ReadString(kCardsSection, CardKey(Text(v.Get(v.kCardName), "")), "");
  } else {
    r.artist = dayLog.ReadString(kDataSection, key("Interpret_"), "?");
    r.song = dayLog.ReadString(kDataSection, key("Song_"), "");
    r.album = dayLog.ReadString(kDataSection, key("Album_"), "?");
    r.lengthMs = dayLog.ReadInteger(kDataSection, key("Length_"), 0);
    r.card = "(no)";
  }
  // ReadDateTime's rule, keeping apart a text the pictures cannot read from an empty one.
  const std::string played = dayLog.ReadString(kDataSection, key("PlayedTime_"), "");
  const std::optional<DateTime> parsed = played.empty() ? std::nullopt : ParseDateTime(played, rs);
  r.playedTime = parsed.value_or(now);
  r.hasPlayedTime = !played.empty();
  r.playedTimeUnreadable = r.hasPlayedTime && !parsed;
  return r;
}

ReportRecord ReadReportRecord(IniFile& dayLog, int32_t i, SidecarCache& sidecars, WriteBackMode mode) {
  ReportRecord r;
  RecordKeys key(i);
  r.path = dayLog.ReadString(kDataSection, key("FileName_"), "");
  // The day log's texts are the defaults of the sidecar's: each is read only when it is needed.
  auto fromDayLog = [&](std::string_view prefix, std::string_view def) {
    return dayLog.ReadString(kDataSection, key(prefix), def);
  };
  auto orDayLog = [&](std::optional<std::string_view> value, std::string_view prefix, std::string_view def) {
    return value ? std::string(*value) : ProfileDefault(fromDayLog(prefix, def));
  };
  const std::string sidecarPath = SidecarPath(r.path);
  const SidecarValues* const sidecar = sidecars.Open(sidecarPath);
  r.hasSidecar = sidecar != nullptr;
  r.sidecarUnreadable = sidecars.Unreadable();
  if (!r.hasSidecar) {
    r.performer = fromDayLog("Interpret_", "");
    r.title = fromDayLog("Song_", "");
    r.producer = fromDayLog("Producer_", kUnknownProducer);
    return r;
  }

  const SidecarValues& v = *sidecar;
  r.reportable = Flag(v.Get(v.kReport), false);
  r.performer = orDayLog(v.Get(v.kArtist), "Interpret_", "");
  r.title = orDayLog(v.Get(v.kSong), "Song_", "");
  r.producer = orDayLog(v.Get(v.kProducer), "Producer_", kUnknownProducer);
  r.lengthMs = Integer(v.Get(v.kLength), 0);
  r.origin = Text(v.Get(v.kOrigin), "");

  // The write-back fills a missing producer whether or not the song is reported.
  if (r.producer == kUnknownProducer && !r.origin.empty()) {
    r.producer = r.origin;
    r.producerFilled = true;
    if (mode == WriteBackMode::kWrite) {
      try {
        sidecars.Write(sidecarPath, "Producer", r.producer);
      } catch (const FileError& e) {
        r.writeBackRefused = true;
        r.writeBackError = e.what();
      }
    }
  }
  return r;
}

}  // namespace tq8
