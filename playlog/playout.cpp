#include "playlog/playout.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

#include "playlog/file_error.h"
#include "playlog/ini_records.h"
#include "playlog/ini_rules.h"

namespace tq8 {

std::string DayLogPath(std::string_view baseDir, const Date& d) {
  return std::string(baseDir) + "Logs\\" + FormatDayLogPart(d) + ".sng";
}

std::string MonthDirectory(std::string_view baseDir, const Date& d) {
  return std::string(baseDir) + "Logs\\" + FormatMonthPart(d);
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

// Text and integer reads on a sidecar's values: a missing key gives the reader's default. A text is
// read into out, keeping its buffer: a day loop reads every play into the same record.
void AssignText(std::string& out, std::optional<std::string_view> value, std::string_view def) {
  if (value) {
    out.assign(*value);
  } else {
    out.assign(ProfileDefault(def));
  }
}
int32_t Integer(std::optional<std::string_view> value, int32_t def) {
  return value ? ParseProfileInteger(*value).value_or(def) : def;
}

// The day-log keys of a play record, in the order of DayRecordTexts' fields.
constexpr std::array<std::string_view, 7> kRecordPrefixes = {
    "FileName_", "Interpret_", "Song_", "Album_", "Producer_", "Length_", "PlayedTime_"};

DayRecordTexts TextsOf(const std::optional<std::string_view>* v) {
  return {v[0], v[1], v[2], v[3], v[4], v[5], v[6]};
}

}  // namespace

namespace {

// The values of a day of up to about 10,000 plays: a table that large is kept for the next day log.
constexpr size_t kKeptCells = 10'000 * kRecordPrefixes.size();

// blank: the log holds no byte, or only a byte-order mark. texts: memory for the texts.
DayRecords DayRecordsOf(OnePassRecords& read, bool blank, std::vector<DayRecordTexts> texts = {}) {
  DayRecords records;
  if (read.count) records.itemsText = *read.count;
  records.items = ParseProfileInteger(records.itemsText).value_or(0);
  records.texts = std::move(texts);
  records.texts.clear();
  records.texts.reserve(read.numbers.size());
  for (size_t k = 0; k < read.numbers.size(); ++k)
    records.texts.push_back(TextsOf(&read.values[k * kRecordPrefixes.size()]));
  records.numbers = std::move(read.numbers);
  records.converted = std::move(read.converted);
  if (!blank && !read.hasCountSection) {
    records.missingSection = kGlobalSection;
  } else if (!blank && !read.hasSection && records.items > 0) {
    records.missingSection = kDataSection;  // a count of nothing needs no Data: a day begun without a play
  }
  return records;
}

}  // namespace

DayRecords ReadDayRecords(std::string_view bytes) {
  OnePassRecords read = ReadRecordsInOnePass(bytes, kDataSection, kRecordPrefixes, kGlobalSection, "Items");
  return DayRecordsOf(read, bytes.empty() || bytes == ini::kUtf8Mark);
}

DayRecords ReadDayRecords(const FileSystem& fs, std::string_view path, ReadBuffer& buffer,
                          FileSystem::ReadResult& read, std::uint64_t& size, std::vector<DayRecordTexts> texts) {
  RecordsInPieces pieces(kDataSection, kRecordPrefixes, kGlobalSection, "Items", std::move(buffer),
                         kDayLogBufferSize);
  read = fs.ReadInPieces(path, pieces);
  const bool ok = read.status == FileSystem::ReadStatus::kOk;
  OnePassRecords records = pieces.Finish();
  buffer = pieces.TakeBuffer();
  size = ok ? pieces.size() : 0;
  if (!ok) records = {};
  DayRecords day = DayRecordsOf(records, !ok || size == 0 || (size == ini::kUtf8Mark.size() && pieces.utf8()),
                                std::move(texts));
  // Copied into the texts: the memory of a day's table serves the next log, that of a damaged log's
  // huge one goes.
  if (records.values.capacity() <= kKeptCells) buffer.cells = std::move(records.values);
  return day;
}

DayListRecord ReadDayListRecord(const DayRecordTexts& t, IniFile& cardList, SidecarCache& sidecars,
                                const RegionalSettings& rs, const DateTime& now) {
  return DayListRecordOf(t, sidecars.ForAudioPath(t.fileName.value_or("")).sidecar, cardList, rs, now);
}

DayListRecord DayListRecordOf(const DayRecordTexts& t, const SidecarValues* sidecar, IniFile& cardList,
                              const RegionalSettings& rs, const DateTime& now) {
  DayListRecord r;
  ReadDayListRecord(t, sidecar, cardList, rs, now, r);
  return r;
}

void ReadDayListRecord(const DayRecordTexts& t, const SidecarValues* sidecar, IniFile& cardList,
                       const RegionalSettings& rs, const DateTime& now, DayListRecord& r) {
  AssignText(r.path, t.fileName, "");
  r.hasSidecar = sidecar != nullptr;
  r.reportable = false;
  if (r.hasSidecar) {
    const SidecarValues& v = *sidecar;
    r.reportable = v.reportable();
    AssignText(r.artist, v.Get(v.kArtist), "?");
    AssignText(r.song, v.Get(v.kSong), "?");
    AssignText(r.album, v.Get(v.kAlbum), "?");
    r.lengthMs = Integer(v.Get(v.kLength), 0);
    AssignText(r.card, cardList.FindValue(kCardsSection, CardKey(v.Get(v.kCardName).value_or(""))), "");
  } else {
    AssignText(r.artist, t.interpret, "?");
    AssignText(r.song, t.song, "");
    AssignText(r.album, t.album, "?");
    r.lengthMs = Integer(t.length, 0);
    r.card.assign("(no)");
  }
  // ReadDateTime's rule, keeping apart a text the pictures cannot read from an empty one.
  const std::string_view played = t.playedTime.value_or(std::string_view());
  const std::optional<DateTime> parsed = played.empty() ? std::nullopt : ParseDateTime(played, rs);
  r.playedTime = parsed.value_or(now);
  r.hasPlayedTime = !played.empty();
  r.playedTimeUnreadable = r.hasPlayedTime && !parsed;
}

void ReadReportRecord(const DayRecordTexts& t, SidecarCache::AudioFile& file, SidecarCache& sidecars,
                      WriteBackMode mode, ReportRecord& r) {
  r.path = file.audioPath;
  r.hasSidecar = r.reportable = r.producerFilled = r.writeBackRefused = false;
  r.lengthMs = 0;
  r.origin.clear();
  r.writeBackError.reset();
  r.sidecarUnreadable.reset();
  // The day log's texts are the defaults of the sidecar's.
  auto orDayLog = [&](std::string& out, std::optional<std::string_view> value,
                      std::optional<std::string_view> dayLog, std::string_view def) {
    if (value) {
      out.assign(*value);
    } else if (dayLog) {
      out.assign(ProfileDefault(*dayLog));
    } else {
      out.assign(ProfileDefault(def));
    }
  };
  r.file = &file;
  const SidecarValues* const sidecar = file.sidecar;
  r.hasSidecar = sidecar != nullptr;
  if (file.unreadable) r.sidecarUnreadable.emplace(*file.unreadable);
  if (!r.hasSidecar) {
    AssignText(r.performer, t.interpret, "");
    AssignText(r.title, t.song, "");
    AssignText(r.producer, t.producer, kUnknownProducer);
    return;
  }

  const SidecarValues& v = *sidecar;
  r.reportable = v.reportable();
  orDayLog(r.performer, v.Get(v.kArtist), t.interpret, "");
  orDayLog(r.title, v.Get(v.kSong), t.song, "");
  orDayLog(r.producer, v.Get(v.kProducer), t.producer, kUnknownProducer);
  r.lengthMs = Integer(v.Get(v.kLength), 0);
  AssignText(r.origin, v.Get(v.kOrigin), "");
  // The write-back fills a missing producer whether or not the song is reported.
  if (r.producer == kUnknownProducer && !r.origin.empty()) {
    r.producer = r.origin;
    r.producerFilled = true;
    if (mode == WriteBackMode::kDryRun) {
      sidecars.Assume(file.sidecarPath, SidecarValues::kProducer, r.producer);
    } else {
      try {
        sidecars.Write(file.sidecarPath, "Producer", r.producer);
      } catch (const FileError& e) {
        r.writeBackRefused = true;
        r.writeBackError = e;
      }
    }
  }
}

void UntextedPlayRecord(SidecarCache::AudioFile& file, bool reportable, ReportRecord& r) {
  r.path = file.audioPath;
  r.hasSidecar = file.sidecar != nullptr;
  r.reportable = reportable;
  r.performer.clear();
  r.title.clear();
  r.producer.clear();
  r.lengthMs = 0;
  r.origin.clear();
  r.producerFilled = r.writeBackRefused = false;
  r.writeBackError.reset();
  r.sidecarUnreadable.reset();
  if (file.unreadable) r.sidecarUnreadable.emplace(*file.unreadable);
  r.file = &file;
}

}  // namespace tq8
