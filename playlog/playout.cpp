#include "playlog/playout.h"

#include <algorithm>
#include <optional>

#include "playlog/file_error.h"

namespace tq8 {

namespace {

// The sidecar's existence test and its read in one, so each play's sidecar is opened once. One that
// is there but cannot be read (no access) exists all the same, and reads as defaults; a directory
// does not.
std::optional<IniFile> OpenSidecar(const FileSystem& fs, std::string path) {
  FileSystem::ReadResult content = fs.Read(path);
  if (content.status == FileSystem::ReadStatus::kMissing) return std::nullopt;
  if (content.status == FileSystem::ReadStatus::kUnreadable && !fs.FileExists(path)) return std::nullopt;
  return IniFile(fs, std::move(path), std::move(content));
}

}  // namespace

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

int32_t ReadItems(IniFile& dayLog) {
  return dayLog.ReadInteger(kGlobalSection, "Items", 0);
}

std::vector<int32_t> RecordNumbers(IniFile& dayLog) {
  return dayLog.RecordNumbers(kDataSection, ReadItems(dayLog));
}

DayListRecord ReadDayListRecord(IniFile& dayLog, IniFile& cardList, int32_t i, const FileSystem& fs,
                                const RegionalSettings& rs, const DateTime& now) {
  DayListRecord r;
  r.path = dayLog.ReadString(kDataSection, IndexedKey("Filename_", i), "");
  std::optional<IniFile> opened = OpenSidecar(fs, SidecarPath(r.path));
  r.hasSidecar = opened.has_value();
  if (r.hasSidecar) {
    IniFile& sidecar = *opened;
    r.artist = sidecar.ReadString(kSettingsSection, "Artist", "?");
    r.song = sidecar.ReadString(kSettingsSection, "Song", "?");
    r.album = sidecar.ReadString(kSettingsSection, "Album", "?");
    r.lengthMs = sidecar.ReadInteger(kSettingsSection, "Length", 0);
    const std::string cardName = sidecar.ReadString(kSettingsSection, "CardName", "");
    r.card = cardList.ReadString(kCardsSection, CardKey(cardName), "");
  } else {
    r.artist = dayLog.ReadString(kDataSection, IndexedKey("Interpret_", i), "?");
    r.song = dayLog.ReadString(kDataSection, IndexedKey("Song_", i), "");
    r.album = dayLog.ReadString(kDataSection, IndexedKey("Album_", i), "?");
    r.lengthMs = dayLog.ReadInteger(kDataSection, IndexedKey("Length_", i), 0);
    r.card = "(no)";
  }
  r.playedTime = dayLog.ReadDateTime(kDataSection, IndexedKey("PlayedTime_", i), now, rs);
  return r;
}

ReportRecord ReadReportRecord(IniFile& dayLog, int32_t i, const FileSystem& fs, WriteBackMode mode) {
  ReportRecord r;
  r.path = dayLog.ReadString(kDataSection, IndexedKey("FileName_", i), "");
  r.performer = dayLog.ReadString(kDataSection, IndexedKey("Interpret_", i), "");
  r.title = dayLog.ReadString(kDataSection, IndexedKey("Song_", i), "");
  r.producer = dayLog.ReadString(kDataSection, IndexedKey("Producer_", i), kUnknownProducer);
  std::optional<IniFile> opened = OpenSidecar(fs, SidecarPath(r.path));
  r.hasSidecar = opened.has_value();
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
      } catch (const FileError& e) {
        r.writeBackRefused = true;
        r.writeBackError = e.what();
      }
    }
  }
  return r;
}

}  // namespace tq8
