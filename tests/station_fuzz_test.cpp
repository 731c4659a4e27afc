// Whole stations damaged at random from fixed seeds: garbage bytes, NUL bytes, cut files, folders
// where files belong, audio paths of thousands of characters and device names. The day load, the
// check and the report run get through every one without a crash or a hang, read what is intact as
// an undamaged station reads, give the readers' defaults where a file cannot serve, and raise a
// FileError only for a write that is refused. The records of a day log are the indexes that have
// keys, whatever Items promises.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "daily/day_load.h"
#include "playlog/file_error.h"
#include "playlog/ini_file.h"
#include "playlog/playout.h"
#include "playlog/regional.h"
#include "playlog/typy.h"
#include "rights/check.h"
#include "rights/report_output.h"
#include "rights/report_run.h"
#include "tests/test_support.h"

namespace tq8 {
namespace {

namespace stdfs = std::filesystem;
using namespace std::string_literals;

constexpr Date kFirstDay{2025, 6, 1};
constexpr int kDays = 3;
const DateTime kNow{{2025, 6, 9}, 1, 2, 3};  // shown as 1:02:03
constexpr int kSongs = 8;
constexpr int kStations = 80;

enum class Damage { kNone, kGarbage, kNulBytes, kCut, kFolder };

const char* NameOf(Damage d) {
  switch (d) {
    case Damage::kNone:
      return "intact";
    case Damage::kGarbage:
      return "garbage";
    case Damage::kNulBytes:
      return "NUL bytes";
    case Damage::kCut:
      return "cut";
    case Damage::kFolder:
      return "a folder";
  }
  return "?";
}

// Where a record's audio path leads.
enum class Target { kSong, kNoSidecar, kSidecarFolder, kLongName, kDeviceName };

struct Record {
  Target target = Target::kSong;
  int song = 0;  // kSong: which song
  std::string fileName;
  std::string interpret;  // as written; some hold a NUL byte, which ends the value
  std::string title, album;
  int32_t lengthMs = 0;
  int hour = 0, minute = 0, second = 0;
};

struct DayLogFile {
  std::vector<Record> records;
  int64_t items = 0;
  std::string bytes;
  size_t itemsValueEnd = 0, itemsLineEnd = 0;  // just after "Items=N", and after its CR LF
  std::vector<size_t> valueEnd, lineEnd;       // per record: after its last value, after its CR LF
  Damage damage = Damage::kNone;
  size_t intactUpTo = 0;  // bytes before the first damaged one
};

std::string Clock(int h, int m, int s) {
  char text[16];
  std::snprintf(text, sizeof text, "%d:%02d:%02d", h, m, s);
  return text;
}

std::string UpToNul(const std::string& s) {
  return s.substr(0, s.find('\0'));
}

std::string Cut2047(const std::string& s) {
  return s.substr(0, std::min<size_t>(s.size(), 2047));
}

class FuzzStation {
 public:
  explicit FuzzStation(uint32_t seed) : files_("fuzz-" + std::to_string(seed)), random_(seed) { Build(); }

  const std::string& base() const { return files_.base(); }
  const FileSystem& fs() const { return files_.fs(); }
  std::string Output() const { return files_.Output(); }
  std::string Song(int k) const { return files_.Song("Song" + std::to_string(k)); }

  std::string Describe() const {
    std::string text;
    for (int d = 0; d < kDays; ++d) text += " day" + std::to_string(d + 1) + ":" + NameOf(days_[d].damage);
    for (int k = 0; k < kSongs; ++k) {
      if (sidecars_[k] != Damage::kNone) text += " sidecar" + std::to_string(k) + ":" + NameOf(sidecars_[k]);
    }
    text += " cards:"s + NameOf(cards_) + " store:" + NameOf(store_) +
            (outputIsFolder_ ? " output:a folder" : "");
    return text;
  }

  const DayLogFile& day(int d) const { return days_[d]; }
  Damage sidecar(int k) const { return sidecars_[k]; }
  Damage cards() const { return cards_; }
  Damage store() const { return store_; }
  bool outputIsFolder() const { return outputIsFolder_; }

  test::FolderSnapshot Snapshot() const { return files_.Snapshot(); }

 private:
  uint32_t Next(uint32_t n) { return static_cast<uint32_t>(random_() % n); }

  stdfs::path Native(const std::string& playoutPath) const { return files_.Native(playoutPath); }
  void Write(const std::string& playoutPath, const std::string& bytes) const {
    files_.Write(playoutPath, bytes);
  }

  // Damages a written file; returns how many of its first bytes are still as written.
  size_t Apply(Damage damage, const std::string& playoutPath, std::string bytes) {
    size_t intact = bytes.size();
    switch (damage) {
      case Damage::kNone:
        break;
      case Damage::kGarbage: {
        static const std::string kBytes = "[]=\r\n \t\";$x0\xE1\x9A"s + '\0';
        const size_t at = Next(static_cast<uint32_t>(bytes.size()));
        const size_t n = std::min<size_t>(bytes.size() - at, 1 + Next(48));
        for (size_t i = at; i < at + n; ++i) {
          bytes[i] =
              Next(3) ? kBytes[Next(static_cast<uint32_t>(kBytes.size()))] : static_cast<char>(Next(256));
        }
        intact = at;
        break;
      }
      case Damage::kNulBytes:
        for (int i = 0, n = 1 + static_cast<int>(Next(4)); i < n; ++i) {
          const size_t at = Next(static_cast<uint32_t>(bytes.size()));
          bytes[at] = '\0';
          intact = std::min(intact, at);
        }
        break;
      case Damage::kCut:
        intact = Next(static_cast<uint32_t>(bytes.size()));
        bytes.resize(intact);
        break;
      case Damage::kFolder: {
        const stdfs::path native = Native(playoutPath);
        stdfs::remove(native);
        stdfs::create_directories(native / "inside");
        return 0;
      }
    }
    Write(playoutPath, bytes);
    return intact;
  }

  // Mostly intact; now and then one of the damages.
  Damage Pick(uint32_t oneIn) {
    if (Next(oneIn)) return Damage::kNone;
    return static_cast<Damage>(1 + Next(4));
  }

  Record MakeRecord() {
    Record r;
    const uint32_t kind = Next(20);
    r.target = kind < 12   ? Target::kSong
               : kind < 14 ? Target::kNoSidecar
               : kind < 16 ? Target::kSidecarFolder
               : kind < 18 ? Target::kLongName
                           : Target::kDeviceName;
    switch (r.target) {
      case Target::kSong:
        r.song = static_cast<int>(Next(kSongs));
        r.fileName = Song(r.song);
        break;
      case Target::kNoSidecar:
        r.fileName = files_.Music("Loose.mp3");
        break;
      case Target::kSidecarFolder:
        r.fileName = files_.Music("Folder.mp3");
        break;
      case Target::kLongName:
        r.fileName = files_.Music(std::string(2000 + Next(6000), 'L') + ".mp3");
        break;
      case Target::kDeviceName: {
        static const char* const kNames[] = {"CON.mp3",  "NUL.mp3",  "AUX.mp3",
                                             "COM1.mp3", "LPT1.mp3", "prn.wav"};
        r.fileName = kNames[Next(6)];
        if (Next(2)) r.fileName = files_.Music(r.fileName);
        break;
      }
    }
    const std::string n = std::to_string(Next(1000));
    r.interpret = "Log artist " + n;
    if (!Next(5)) r.interpret += '\0' + "after a NUL"s;
    r.title = "Log title " + n;
    r.album = "Log album " + n;
    r.lengthMs = static_cast<int32_t>(Next(4000000));
    r.hour = static_cast<int>(Next(24));
    r.minute = static_cast<int>(Next(60));
    r.second = static_cast<int>(Next(60));
    return r;
  }

  void Build() {
    for (int k = 0; k < kSongs; ++k) {
      const std::string ks = std::to_string(k);
      std::string text = "[Settings]\r\nReport=" + std::string(k % 2 == 0 ? "1" : "0") +
                         "\r\nArtist=Artist " + ks + "\r\nSong=Title " + ks + "\r\nAlbum=Album " + ks +
                         "\r\nLength=" + std::to_string(60000 + k * 1001) + "\r\nCardName=Deck" +
                         std::to_string(k % 3) + "\r\n";
      text +=
          k % 4 == 1 ? "Producer=Unknown\r\nOrigin=Label " + ks + "\r\n" : "Producer=Studio " + ks + "\r\n";
      const std::string path = SidecarPath(Song(k));
      Write(path, text);
      sidecars_[k] = Pick(8);
      Apply(sidecars_[k], path, text);
    }
    stdfs::create_directories(Native(SidecarPath(files_.Music("Folder.mp3"))) / "inside");

    const std::string cards = "[Cards]\r\nDeck0Name=Card 0\r\nDeck1Name=Card 1\r\nDeck2Name=Card 2\r\n";
    Write(CardListPath(base()), cards);
    cards_ = Pick(6);
    Apply(cards_, CardListPath(base()), cards);

    // The store of an earlier run, which every run deletes first.
    const std::string store = "[Global]\r\nItems=1\r\n[Data]\r\nFileName_1=earlier\r\nCounter_1=3\r\n";
    Write(files_.Store(), store);
    store_ = Pick(6);
    Apply(store_, files_.Store(), store);

    outputIsFolder_ = Next(10) == 0;
    if (outputIsFolder_) stdfs::create_directories(Native(Output()) / "inside");

    for (int d = 0; d < kDays; ++d) WriteDay(d);
  }

  void WriteDay(int d) {
    DayLogFile& day = days_[d];
    const int n = 2 + static_cast<int>(Next(9));
    for (int i = 0; i < n; ++i) day.records.push_back(MakeRecord());
    // Items: the count of records; now and then beyond them (rows of defaults), or damaged.
    const uint32_t how = Next(10);
    day.items = how < 6 ? n : how < 8 ? n + 1 + Next(4) : 2147483647;
    std::string& text = day.bytes;
    text = "[Global]\r\nItems=" + std::to_string(day.items);
    day.itemsValueEnd = text.size();
    text += "\r\n";
    day.itemsLineEnd = text.size();
    text += "[Data]\r\n";
    const Date date = kFirstDay.AddDays(d);
    for (int i = 0; i < n; ++i) {
      const Record& r = day.records[i];
      const std::string k = std::to_string(i + 1);
      text += "FileName_" + k + "=" + r.fileName + "\r\nInterpret_" + k + "=" + r.interpret + "\r\nSong_" +
              k + "=" + r.title + "\r\nAlbum_" + k + "=" + r.album + "\r\nLength_" + k + "=" +
              std::to_string(r.lengthMs) + "\r\nPlayedTime_" + k + "=" + std::to_string(date.day) + "." +
              std::to_string(date.month) + "." + std::to_string(date.year) + " " +
              Clock(r.hour, r.minute, r.second);
      day.valueEnd.push_back(text.size());
      text += "\r\n";
      day.lineEnd.push_back(text.size());
    }
    const std::string path = DayLogPath(base(), date);
    day.damage = Pick(3);
    day.intactUpTo = Apply(day.damage, path, text);
  }

  test::TempStation files_;
  std::mt19937 random_;
  DayLogFile days_[kDays];
  Damage sidecars_[kSongs] = {};
  Damage cards_ = Damage::kNone;
  Damage store_ = Damage::kNone;
  bool outputIsFolder_ = false;
};

// The records of a day log that read exactly as written, and whether its Items does: all of them
// when it is intact, those before the first damaged byte otherwise.
struct Readable {
  size_t records = 0;
  bool items = false;
};

Readable ReadableOf(const DayLogFile& day) {
  switch (day.damage) {
    case Damage::kNone:
      return {day.records.size(), true};
    case Damage::kFolder:
      return {0, false};
    case Damage::kCut: {
      // A cut file ends its last line at the cut: a value that is whole is read whole.
      Readable r{0, day.itemsValueEnd <= day.intactUpTo};
      while (r.records < day.records.size() && day.valueEnd[r.records] <= day.intactUpTo) ++r.records;
      return r;
    }
    case Damage::kGarbage:
    case Damage::kNulBytes: {
      Readable r{0, day.itemsLineEnd <= day.intactUpTo};
      while (r.records < day.records.size() && day.lineEnd[r.records] <= day.intactUpTo) ++r.records;
      return r;
    }
  }
  return {};
}

using Row = std::vector<std::optional<std::string>>;  // path, time, artist, song, album, length, card

Row RowOf(const DayRow& r) {
  return {r.path, r.time, r.artist, r.song, r.album, r.length, r.card};
}

Row ExpectedRow(const FuzzStation& station, const Record& r) {
  Row row{Cut2047(r.fileName), Clock(r.hour, r.minute, r.second)};
  const bool sidecar = r.target == Target::kSong && station.sidecar(r.song) != Damage::kFolder;
  if (!sidecar) {
    const std::string artist = UpToNul(r.interpret);
    row.insert(row.end(),
               {artist.empty() ? "?" : artist, r.title, r.album, SecondsToClock(r.lengthMs / 1000), "(no)"});
    return row;
  }
  if (station.sidecar(r.song) != Damage::kNone) {
    row.resize(7);  // a damaged sidecar: any values, or the defaults
    return row;
  }
  const std::string k = std::to_string(r.song);
  row.insert(row.end(),
             {"Artist " + k, "Title " + k, "Album " + k, SecondsToClock((60000 + r.song * 1001) / 1000)});
  if (station.cards() == Damage::kNone) {
    row.push_back("Card " + std::to_string(r.song % 3));
  } else if (station.cards() == Damage::kFolder) {
    row.push_back("");
  } else {
    row.push_back(std::nullopt);
  }
  return row;
}

// h:mm:ss, hours of any number of digits.
bool IsClockText(const std::string& text) {
  const size_t colon = text.find(':');
  if (colon == 0 || colon == std::string::npos || text.size() != colon + 6 || text[colon + 3] != ':')
    return false;
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ':' || (c >= '0' && c <= '9'); });
}

const Row kDefaultRow = {"", "1:02:03", "?", "", "?", "0:00:00", "(no)"};

// The day load of one day, against what the station's files allow to be known.
void CheckDayLoad(const FuzzStation& station, int d, const DayLoad& load) {
  SCOPED_TRACE("day " + std::to_string(d + 1));
  const DayLogFile& day = station.day(d);
  if (day.damage == Damage::kFolder) {
    EXPECT_EQ(load.state, CountState::kNoDayLog);
    EXPECT_TRUE(load.rows.empty());
    return;
  }
  // Damage that leaves no section Global (or no Data where Items promises records) is told as such,
  // and such a log gives no record anyway.
  if (load.state == CountState::kDamaged) {
    EXPECT_TRUE(load.rows.empty());
    return;
  }
  ASSERT_EQ(load.state, CountState::kLoaded);
  // The CSV holds the header and one line per row: no value brings a line break with it.
  size_t lines = 0;
  for (size_t at = 0; (at = load.csv.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
  EXPECT_EQ(lines, load.rows.size() + 1);
  EXPECT_TRUE(load.csv.ends_with("\r\n"));
  for (const DayRow& row : load.rows) EXPECT_TRUE(IsClockText(row.length)) << row.length;

  const Readable readable = ReadableOf(day);
  const int64_t written = static_cast<int64_t>(day.records.size());
  if (readable.items) {
    EXPECT_EQ(load.items, day.items);
    EXPECT_LE(static_cast<int64_t>(load.rows.size()), day.items);
  }
  if (day.damage == Damage::kNone) {
    // Every record written, up to Items; a count beyond them invents no rows.
    ASSERT_EQ(static_cast<int64_t>(load.rows.size()), std::min(day.items, written));
  } else if (day.damage == Damage::kCut && readable.items) {
    EXPECT_LE(static_cast<int64_t>(load.rows.size()), std::min(day.items, written));
  }
  ASSERT_GE(load.rows.size(), readable.records);
  for (size_t i = 0; i < readable.records; ++i) {
    const DayRow& r = load.rows[i];
    const Row actual = RowOf(r);
    const Row expected = ExpectedRow(station, day.records[i]);
    for (size_t f = 0; f < expected.size(); ++f) {
      if (expected[f]) {
        EXPECT_EQ(actual[f], expected[f]) << "row " << i + 1 << " field " << f;
      }
    }
  }
}

using Entry = test::StoredEntry;

// The report as far as the station allows it to be known: the entries in order when every play
// is known, and whether some play may or may not be reportable.
struct ExpectedReport {
  std::vector<Entry> entries;
  bool exact = true;
  bool someReportable = false;
};

ExpectedReport ExpectReport(const FuzzStation& station) {
  ExpectedReport report;
  for (int d = 0; d < kDays; ++d) {
    const DayLogFile& day = station.day(d);
    const Readable readable = ReadableOf(day);
    if (day.damage != Damage::kNone && day.damage != Damage::kFolder) report.exact = false;
    for (size_t i = 0; i < day.records.size(); ++i) {
      const Record& r = day.records[i];
      if (r.target != Target::kSong || station.sidecar(r.song) == Damage::kFolder) continue;
      if (station.sidecar(r.song) != Damage::kNone) {
        if (day.damage != Damage::kFolder) report.exact = false;
        continue;
      }
      if (r.song % 2 != 0) continue;
      if (i >= readable.records) {
        if (day.damage != Damage::kFolder) report.someReportable = true;  // perhaps
        continue;
      }
      report.someReportable = true;
      const auto found = std::find_if(report.entries.begin(), report.entries.end(),
                                      [&](const Entry& e) { return e.fileName == r.fileName; });
      if (found != report.entries.end()) {
        ++found->counter;
        continue;
      }
      const std::string k = std::to_string(r.song);
      report.entries.push_back({r.fileName, "Artist " + k, "Title " + k,
                                r.song % 4 == 1 ? "Label " + k : "Studio " + k,
                                SecondsToClock((60000 + r.song * 1001) / 1000), 1});
    }
  }
  return report;
}

// Files and folders whose names mark them as temporary files of a replace.
size_t TemporaryFiles(const test::FolderSnapshot& tree) {
  auto temporary = [](const std::string& name) { return name.find(".tmp") != std::string::npos; };
  return static_cast<size_t>(std::count_if(tree.files.begin(), tree.files.end(),
                                           [&](const auto& file) { return temporary(file.first); }) +
                             std::count_if(tree.folders.begin(), tree.folders.end(), temporary));
}

TEST(StationFuzz, DamagedStationsAreReadWithTheirDefaultsAndWrittenOnlyWhereAllowed) {
  const ReportRequest request{"", kFirstDay, kFirstDay.AddDays(kDays - 1)};
  for (uint32_t seed = 1; seed <= kStations; ++seed) {
    FuzzStation station(seed);
    SCOPED_TRACE("seed " + std::to_string(seed) + ":" + station.Describe());

    int64_t rows = 0;
    for (int d = 0; d < kDays; ++d) {
      const DayLoad load =
          LoadDay(station.base(), kFirstDay.AddDays(d), RegionalSettings{}, station.fs(), kNow);
      rows += static_cast<int64_t>(load.rows.size());
      CheckDayLoad(station, d, load);
    }

    // The check reads what the report run reads, the same records as the day load, and writes nothing.
    const test::FolderSnapshot before = station.Snapshot();
    const CheckResult check = RunCheck({station.base(), request.from, request.to}, station.fs());
    EXPECT_EQ(check.days, kDays);
    int dayLogs = 0;
    for (int d = 0; d < kDays; ++d) dayLogs += station.day(d).damage != Damage::kFolder;
    EXPECT_EQ(check.dayLogs, dayLogs);
    EXPECT_EQ(check.plays, rows);
    EXPECT_TRUE(station.Snapshot() == before);

    const ExpectedReport expected = ExpectReport(station);
    ReportProgress quiet;
    std::optional<FileError> error;
    ReportResult result;
    try {
      result = RunReport({station.base(), request.from, request.to}, station.fs(), quiet,
                         [&] { return station.Output(); });
    } catch (const FileError& e) {
      error = e;
    }
    EXPECT_EQ(TemporaryFiles(station.Snapshot()), 0u);
    if (error) {
      // Only a store or a report file that cannot be written may end the run.
      if (error->path() == ReportStorePath(station.base())) {
        EXPECT_EQ(station.store(), Damage::kFolder) << error->what();
        EXPECT_TRUE(expected.someReportable || !expected.exact) << error->what();
        continue;
      }
      EXPECT_EQ(error->path(), station.Output()) << error->what();
      EXPECT_TRUE(station.outputIsFolder()) << error->what();
      EXPECT_TRUE(station.Snapshot() == before) << "the name is refused before anything changes";
      continue;
    } else {
      EXPECT_FALSE(station.outputIsFolder());
      if (station.store() == Damage::kFolder) {
        EXPECT_EQ(result.entries, 0);
      }
    }
    if (station.store() == Damage::kFolder) {
      EXPECT_FALSE(expected.someReportable && expected.exact);
      continue;
    }

    const std::vector<Entry> stored = test::StoredEntries(station.fs(), ReportStorePath(station.base()));
    if (expected.exact) {
      EXPECT_EQ(stored, expected.entries);
    } else {
      for (const Entry& e : expected.entries) {
        const auto found = std::find_if(stored.begin(), stored.end(),
                                        [&](const Entry& s) { return s.fileName == e.fileName; });
        ASSERT_NE(found, stored.end()) << e;
        EXPECT_GE(found->counter, e.counter) << e;
      }
    }
    if (!error) {
      const std::string report = test::ReadFile(*station.fs().NativePath(station.Output())).value_or("");
      EXPECT_TRUE(report.starts_with(ReportHeaderLine(request.from, request.to) + "\r\n"));
      EXPECT_EQ(static_cast<size_t>(std::count(report.begin(), report.end(), '\n')), stored.size() + 1);
    }
    // The producer write-back reached every intact sidecar that asked for it, reported or not.
    for (int k = 1; k < kSongs; k += 4) {
      if (station.sidecar(k) != Damage::kNone || !expected.exact) continue;
      bool played = false;
      for (int d = 0; d < kDays; ++d) {
        if (station.day(d).damage == Damage::kFolder) continue;
        for (const Record& r : station.day(d).records) played |= r.target == Target::kSong && r.song == k;
      }
      IniFile sidecar(station.fs(), SidecarPath(station.Song(k)));
      EXPECT_EQ(sidecar.ReadString("Settings", "Producer", ""),
                played ? "Label " + std::to_string(k) : "Unknown")
          << "song " << k;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The records of a day log: each index from 1 to Items that has at least one key in Data, in
// increasing order. An index without a key gives no row, so a damaged count costs nothing.

TEST(DayLogRecords, AreTheIndexesThatHaveKeys) {
  const struct {
    const char* name;
    std::string text;
    std::vector<int32_t> records;
  } cases[] = {
      {"records 1 to Items, as the playout system writes them",
       "[Global]\r\nItems=3\r\n[Data]\r\nFileName_1=a\r\nSong_1=s\r\nFileName_2=b\r\nFileName_3=c\r\n",
       {1, 2, 3}},
      {"Items beyond the records invents none",
       "[Global]\r\nItems=9\r\n[Data]\r\nFileName_1=a\r\nFileName_2=b\r\n",
       {1, 2}},
      {"only the last record of five", "[Global]\r\nItems=5\r\n[Data]\r\nFileName_5=e\r\nSong_5=s\r\n", {5}},
      {"a gap in the middle",
       "[Global]\r\nItems=4\r\n[Data]\r\nFileName_1=a\r\nFileName_2=b\r\nFileName_4=d\r\n",
       {1, 2, 4}},
      {"keys of one record spread over the section",
       "[Global]\r\nItems=3\r\n[Data]\r\nSong_2=b\r\nFileName_1=a\r\nOther=x\r\nLength_2=1\r\nPlayedTime_1="
       "t\r\n",
       {1, 2}},
      {"any key name, in any letter case, even one no reader asks for",
       "[Global]\r\nItems=3\r\n[data]\r\nCARD_3=x\r\nwhatever_1=\r\n",
       {1, 3}},
      {"no index: leading zeros, 0, other characters, no underscore",
       "[Global]\r\nItems=9\r\n[Data]\r\nFileName_01=a\r\nFileName_0=b\r\nFileName_2x=c\r\nFileName3=d\r\n"
       "FileName_=e\r\nFileName_+4=f\r\n",
       {}},
      {"blanks around the key do not matter", "[Global]\r\nItems=9\r\n[Data]\r\n  FileName_7  = g\r\n", {7}},
      {"records beyond Items are not read",
       "[Global]\r\nItems=2\r\n[Data]\r\nFileName_1=a\r\nFileName_2=b\r\nFileName_3=c\r\n",
       {1, 2}},
      {"Items 2147483647 with one key",
       "[Global]\r\nItems=2147483647\r\n[Data]\r\nFileName_2000000000=x\r\n",
       {2000000000}},
      {"an index beyond the 32-bit range",
       "[Global]\r\nItems=2147483647\r\n[Data]\r\nFileName_99999999999=x\r\n",
       {}},
      {"hexadecimal Items",
       "[Global]\r\nItems=0x2\r\n[Data]\r\nFileName_1=a\r\nFileName_2=b\r\nFileName_3=c\r\n",
       {1, 2}},
      {"no Data section", "[Global]\r\nItems=5\r\n[Other]\r\nFileName_1=a\r\n", {}},
      {"negative Items", "[Global]\r\nItems=-3\r\n[Data]\r\nFileName_1=a\r\n", {}},
      {"no Items", "[Data]\r\nFileName_1=a\r\n", {}},
      // As every read does, only the first occurrence of a section counts.
      {"a repeated Data section is not read",
       "[Global]\r\nItems=5\r\n[Data]\r\nFileName_1=a\r\n[Other]\r\n[DATA]\r\nFileName_2=b\r\n",
       {1}},
  };
  const test::TempDir folder("records");
  FileSystem fs;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    IniFile dayLog(fs, folder.Write("day.sng", c.text));
    EXPECT_EQ(RecordNumbers(dayLog), c.records);
  }

  // Keys added since by writes count as well.
  IniFile written(fs, folder.Write("written.sng", "[Global]\r\nItems=9\r\n[Data]\r\nFileName_2=b\r\n"));
  written.WriteString("Data", "Song_6", "x");
  EXPECT_EQ(RecordNumbers(written), (std::vector<int32_t>{2, 6}));
}

class CountingProgress : public ReportProgress {
 public:
  void RecordsTotal(int32_t records) override { totals.push_back(records); }
  void RecordStarted(int32_t n) override { positions.push_back(n); }
  std::vector<int32_t> totals;
  std::vector<int32_t> positions;
};

// Every reader takes the same records: the day load's list and CSV, the report run, the check.
TEST(DayLogRecords, EveryReaderTakesTheRecordsThatExistAndNoOthers) {
  const struct {
    const char* name;
    std::string items;
    std::vector<int> records;  // written with all their keys
    int32_t reportedPlays;     // of the reported song, played by records 1, 4, 7, ...
  } cases[] = {
      {"Items 5 holding only record 5", "5", {5}, 0},
      {"Items 100 holding only record 100", "100", {100}, 1},
      {"a gap in the middle", "7", {1, 2, 3, 6, 7}, 2},
      {"a damaged count: 2147483647 over three records", "2147483647", {3, 4, 9}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempStation station("records");
    station.Sidecar(station.Song("Hit"), {"Report=1"});
    auto path = [&](int i) { return station.Song(i % 3 == 1 ? "Hit" : "Other" + std::to_string(i)); };
    auto time = [](int i) {
      return "8:" + std::string(i % 60 < 10 ? "0" : "") + std::to_string(i % 60) + ":00";
    };
    std::string text = "[Global]\r\nItems=" + c.items + "\r\n[Data]\r\n";
    for (const int i : c.records) {
      const std::string n = std::to_string(i);
      text += "FileName_" + n + "=" + path(i) + "\r\nInterpret_" + n + "=P" + n + "\r\nSong_" + n + "=T" + n +
              "\r\nPlayedTime_" + n + "=1.6.2025 " + time(i) + "\r\n";
    }
    station.Write(DayLogPath(station.base(), kFirstDay), text);

    const DayLoad load = LoadDay(station.base(), kFirstDay, RegionalSettings{}, station.fs(), kNow);
    EXPECT_EQ(load.CountText(), c.items + " záznamů");  // Items as read
    ASSERT_EQ(load.rows.size(), c.records.size());
    for (size_t r = 0; r < c.records.size(); ++r) {
      const std::string n = std::to_string(c.records[r]);
      EXPECT_EQ(load.rows[r].path, path(c.records[r]));
      EXPECT_EQ(load.rows[r].artist, c.records[r] % 3 == 1 ? "?" : "P" + n);  // the sidecar has no Artist
      EXPECT_EQ(load.rows[r].time, time(c.records[r]));
    }
    EXPECT_EQ(std::count(load.csv.begin(), load.csv.end(), '\n'), static_cast<long>(c.records.size() + 1));

    CountingProgress progress;
    const ReportResult result = RunReport({station.base(), kFirstDay, kFirstDay}, station.fs(), progress,
                                          [&] { return station.Output(); });
    // The bar's maximum is the records read, and it fills.
    EXPECT_EQ(progress.totals, std::vector<int32_t>{static_cast<int32_t>(c.records.size())});
    std::vector<int32_t> positions(c.records.size());
    for (size_t r = 0; r < positions.size(); ++r) positions[r] = static_cast<int32_t>(r + 1);
    EXPECT_EQ(progress.positions, positions);
    EXPECT_EQ(result.entries, c.reportedPlays > 0 ? 1 : 0);
    if (c.reportedPlays > 0) {
      const std::vector<test::StoredEntry> stored = test::StoredEntries(station);
      ASSERT_EQ(stored.size(), 1u);
      EXPECT_EQ(stored[0].counter, c.reportedPlays);
    }
    EXPECT_EQ(result.lines.size(), static_cast<size_t>(result.entries) + 1);

    EXPECT_EQ(RunCheck({station.base(), kFirstDay, kFirstDay}, station.fs()).plays,
              static_cast<int64_t>(c.records.size()));
  }
}

// Twenty million key lines that are no record's cost only their parse: no rows, no records walked.
TEST(DayLogRecords, ADayLogOfKeysWithoutIndexesHasNoRecords) {
  test::TempStation station("records");
  std::string text = "[Global]\r\nItems=2147483647\r\n[Data]\r\n";
  text.reserve(text.size() + 20'000'000u * 5);
  for (int i = 0; i < 20'000'000; ++i) text += "k=1\r\n";
  station.Write(DayLogPath(station.base(), kFirstDay), text);

  const DayLoad load = LoadDay(station.base(), kFirstDay, RegionalSettings{}, station.fs(), kNow);
  EXPECT_EQ(load.items, 2147483647);
  EXPECT_TRUE(load.rows.empty());
  CountingProgress progress;
  RunReport({station.base(), kFirstDay, kFirstDay}, station.fs(), progress, [&] { return station.Output(); });
  EXPECT_EQ(progress.totals, std::vector<int32_t>{0});
  EXPECT_TRUE(progress.positions.empty());
}

}  // namespace
}  // namespace tq8
