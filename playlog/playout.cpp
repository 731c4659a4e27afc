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

DayListRecord ReadDayListRecord(IniFile& dayLog, IniFile& cardList, int32_t i, SidecarCache& sidecars,
                                const RegionalSettings& rs, const DateTime& now) {
  DayListRecord r;
  RecordKeys key(i);
  r.path = dayLog.ReadString(kDataSection, key("Filename_"), "");
  IniFile* const opened = sidecars.Open(SidecarPath(r.path));
  r.hasSidecar = opened != nullptr;
  if (r.hasSidecar) {
    IniFile& sidecar = *opened;
    r.artist = sidecar.ReadString(kSettingsSection, "Artist", "?");
    r.song = sidecar.ReadString(kSettingsSection, "Song", "?");
    r.album = sidecar.ReadString(kSettingsSection, "Album", "?");
    r.lengthMs = sidecar.ReadInteger(kSettingsSection, "Length", 0);
    const std::string cardName = sidecar.ReadString(kSettingsSection, "CardName", "");
    r.card = cardList.ReadString(kCardsSection, CardKey(cardName), "");
  } else {
    r.artist = dayLog.ReadString(kDataSection, key("Interpret_"), "?");
    r.song = dayLog.ReadString(kDataSection, key("Song_"), "");
    r.album = dayLog.ReadString(kDataSection, key("Album_"), "?");
    r.lengthMs = dayLog.ReadInteger(kDataSection, key("Length_"), 0);
    r.card = "(no)";
  }
  r.playedTime = dayLog.ReadDateTime(kDataSection, key("PlayedTime_"), now, rs);
  return r;
}

ReportRecord ReadReportRecord(IniFile& dayLog, int32_t i, SidecarCache& sidecars, WriteBackMode mode) {
  ReportRecord r;
  RecordKeys key(i);
  r.path = dayLog.ReadString(kDataSection, key("FileName_"), "");
  r.performer = dayLog.ReadString(kDataSection, key("Interpret_"), "");
  r.title = dayLog.ReadString(kDataSection, key("Song_"), "");
  r.producer = dayLog.ReadString(kDataSection, key("Producer_"), kUnknownProducer);
  const std::string sidecarPath = SidecarPath(r.path);
  IniFile* const opened = sidecars.Open(sidecarPath);
  r.hasSidecar = opened != nullptr;
  if (!r.hasSidecar) return r;

  IniFile& sidecar = *opened;
  r.reportable = sidecar.ReadBool(kSettingsSection, "Report", false);
  r.performer = sidecar.ReadString(kSettingsSection, "Artist", r.performer);
  r.title = sidecar.ReadString(kSettingsSection, "Song", r.title);
  r.producer = sidecar.ReadString(kSettingsSection, "Producer", r.producer);
  r.lengthMs = sidecar.ReadInteger(kSettingsSection, "Length", 0);
  r.origin = sidecar.ReadString(kSettingsSection, "Origin", "");

  // The write-back fills a missing producer whether or not the song is reported.
  if (r.producer == kUnknownProducer && !r.origin.empty()) {
    r.producer = r.origin;
    r.producerFilled = true;
    if (mode == WriteBackMode::kWrite) {
      try {
        sidecar.WriteString(kSettingsSection, "Producer", r.producer);
        sidecars.Written(sidecarPath);
      } catch (const FileError& e) {
        r.writeBackRefused = true;
        r.writeBackError = e.what();
      }
    }
  }
  return r;
}

}  // namespace tq8
