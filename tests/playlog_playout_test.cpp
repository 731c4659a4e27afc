#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "playlog/playout.h"
#include "tests/play_records.h"
#include "tests/test_support.h"

namespace tq8 {
namespace {

namespace stdfs = std::filesystem;

using test::TempDir;

TEST(PlayoutPaths, Concatenations) {
  const Date d{2010, 3, 5};
  EXPECT_EQ(DayLogPath("C:\\TQ8\\", d), "C:\\TQ8\\Logs\\2010\\03\\05.sng");
  EXPECT_EQ(MonthDirectory("C:\\TQ8\\", d), "C:\\TQ8\\Logs\\2010\\03");
  EXPECT_EQ(DayLogPath("", {999, 12, 1}), "Logs\\0999\\12\\01.sng");
  EXPECT_EQ(CardListPath("C:\\TQ8\\"), "C:\\TQ8\\Cards.ini");
  EXPECT_EQ(ReportStorePath("C:\\TQ8\\"), "C:\\TQ8\\Logs\\report.dat");
  EXPECT_EQ(CardKey("Deck2"), "Deck2Name");
  EXPECT_EQ(CardKey(""), "Name");
  EXPECT_EQ(IndexedKey("FileName_", 12), "FileName_12");
  EXPECT_EQ(IndexedKey("Counter_", 1), "Counter_1");
}

TEST(PlayoutPaths, RecordKeysAreTheIndexedKeys) {
  RecordKeys key(2147483647);
  EXPECT_EQ(key("FileName_"), IndexedKey("FileName_", 2147483647));
  EXPECT_EQ(key("PlayedTime_"), "PlayedTime_2147483647");
  EXPECT_EQ(RecordKeys(7)("Song_"), "Song_7");
}

// One cache, one sidecar, changed between loads the way a station's files change: each load sees the
// file as it was at its first look in that load, whatever changes later in the load.
TEST(SidecarCacheTest, EachLoadSeesTheFileAsItWasAtItsFirstLook) {
  TempDir dir;
  FileSystem fs;
  const std::string path = dir.Playout(fs, "Song.ini");
  const stdfs::path native(dir.File("Song.ini"));
  SidecarCache cache(fs);
  auto artist = [&]() -> std::string {
    const SidecarValues* sidecar = cache.Open(path);
    return sidecar ? std::string(sidecar->Get(SidecarValues::kArtist).value_or("<default>")) : "<none>";
  };
  auto nextLoad = [&]() -> std::string {
    cache.NextLoad();
    return artist();
  };

  EXPECT_EQ(artist(), "<none>");
  dir.Write("Song.ini", "[Settings]\r\nArtist=First\r\n");
  EXPECT_EQ(artist(), "<none>");  // the same load: as first found
  EXPECT_EQ(nextLoad(), "First");
  EXPECT_EQ(nextLoad(), "First");
  EXPECT_EQ(cache.size(), 1u);

  dir.Write("Song.ini", "[Settings]\r\nArtist=Longer one\r\n");  // in place, another size
  EXPECT_EQ(artist(), "First");
  EXPECT_EQ(nextLoad(), "Longer one");

  const auto written = stdfs::last_write_time(native);
  dir.Write("Song.ini", "[Settings]\r\nArtist=Same sized\r\n");  // in place, the same size
  stdfs::last_write_time(native, written + std::chrono::seconds(1));
  EXPECT_EQ(nextLoad(), "Same sized");

  const std::string moved = dir.Write("Other.ini", "[Settings]\r\nArtist=Moved here\r\n");
  stdfs::rename(moved, native);  // another file of the same size under the name
  EXPECT_EQ(nextLoad(), "Moved here");

  stdfs::remove(native);
  EXPECT_EQ(artist(), "Moved here");
  EXPECT_EQ(nextLoad(), "<none>");
  EXPECT_EQ(cache.size(), 0u);
  stdfs::create_directories(native);
  EXPECT_EQ(nextLoad(), "<none>");
  stdfs::remove(native);

  // A write through the cached copy is what the later looks see, without reading the file back; an
  // assumed write changes the kept copy only.
  dir.Write("Song.ini", "[Settings]\r\nArtist=Before\r\n");
  EXPECT_EQ(nextLoad(), "Before");
  cache.Write(path, "Artist", "Written");
  EXPECT_EQ(artist(), "Written");
  EXPECT_EQ(nextLoad(), "Written");
  EXPECT_EQ(dir.Read("Song.ini"), "[Settings]\r\nArtist=Written\r\n");
  cache.Assume(path, SidecarValues::kArtist, " 'Assumed' ");
  EXPECT_EQ(artist(), "Assumed");
  EXPECT_EQ(dir.Read("Song.ini"), "[Settings]\r\nArtist=Written\r\n");
}

#ifndef _WIN32
// Keyed by native path: playout spellings of one file share its entry, another letter case too.
TEST(SidecarCacheTest, PathsThatLeadToOneFileShareIt) {
  TempDir dir;
  FileSystem fs;
  fs.MapDrive('M', dir.path().string());
  dir.Write("Song.ini", "[Settings]\r\nArtist=A\r\n");
  SidecarCache cache(fs);
  ASSERT_NE(cache.Open("M:\\Song.ini"), nullptr);
  ASSERT_NE(cache.Open("m:\\Song.ini"), nullptr);
  ASSERT_NE(cache.Open("M:\\SONG.INI"), nullptr);
  ASSERT_NE(cache.Open("M:\\.\\x\\..\\Song.ini."), nullptr);
  EXPECT_EQ(cache.size(), 1u);
}
#endif

// A sidecar read ahead on a worker is the run's one look at it: the run keeps what was read then, a
// path read ahead twice is read once, and one the run looked at first is not read ahead later.
TEST(SidecarCacheTest, ReadAheadIsTheRunsOneLook) {
  TempDir dir;
  FileSystem fs;
  const std::string a = dir.Playout(fs, "a.mp3"), c = dir.Playout(fs, "c.mp3");
  const std::string missing = dir.Playout(fs, "missing.mp3");
  dir.Write("a.ini", "[Settings]\r\nArtist=first\r\n");
  dir.Write("c.ini", "[Settings]\r\nArtist=first\r\n");
  SidecarReadAhead readAhead(fs);
  readAhead.Read({a, missing, a});
  dir.Write("a.ini", "[Settings]\r\nArtist=second\r\n");
  readAhead.Read({a});  // seen: not read again
  SidecarCache cache(fs);
  cache.ReadAheadFrom(&readAhead);
  const SidecarValues* first = cache.ForAudioPath(a).sidecar;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Get(SidecarValues::kArtist), "first");
  EXPECT_EQ(cache.ForAudioPath(missing).sidecar, nullptr);  // read ahead as missing
  ASSERT_NE(cache.ForAudioPath(c).sidecar, nullptr);        // looked at before any read ahead
  readAhead.Read({c});
  dir.Write("c.ini", "[Settings]\r\nArtist=second\r\n");
  SidecarCache later(fs);
  later.ReadAheadFrom(&readAhead);
  const SidecarValues* again = later.ForAudioPath(c).sidecar;
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->Get(SidecarValues::kArtist), "second");
}

TEST(PlayoutPaths, Sidecar) {
  const struct {
    const char* fileName;
    const char* sidecar;
  } cases[] = {
      {"D:\\Music\\Song.mp3", "D:\\Music\\Song.ini"},
      {"D:\\Music\\Song.flac", "D:\\Music\\Song..ini"},
      {"D:\\Music\\Song.ra", "D:\\Music\\Son.ini"},
      {"D:\\Music\\Song", "D:\\Music\\.ini"},
      {"abcde", "a.ini"},
      {"abcd", ".ini"},
      {"a.mp", ".ini"},
      {"", ".ini"},
  };
  for (const auto& c : cases) EXPECT_EQ(SidecarPath(c.fileName), c.sidecar) << c.fileName;
}

TEST(PlayoutReaders, Items) {
  const struct {
    const char* text;
    int32_t items;
  } cases[] = {
      {"[Global]\r\nItems=16\r\n", 16},
      {"[Global]\r\nItems=0x10\r\n", 16},
      {"[Global]\r\nItems=$10\r\n", 16},
      {"[Global]\r\nItems = 16 \r\n", 16},
      {"[global]\r\nITEMS=16\r\n", 16},
      {"[Global]\r\nItems=16abc\r\n", 0},
      {"[Global]\r\nItems=12.5\r\n", 0},
      {"[Global]\r\nItems=-3\r\n", -3},
      {"[Global]\r\n", 0},
      {"[Data]\r\nItems=5\r\n", 0},
  };
  TempDir dir;
  FileSystem fs;
  int n = 0;
  for (const auto& c : cases) {
    IniFile dayLog(fs, dir.Write(std::to_string(++n) + ".sng", c.text));
    EXPECT_EQ(ReadItems(dayLog), c.items) << c.text;
  }
  IniFile missing(fs, dir.File("missing.sng"));
  EXPECT_EQ(ReadItems(missing), 0);
}

class DayListReader : public ::testing::Test {
 protected:
  void SetUp() override {
    stdfs::create_directories(dir_.path() / "music");
    dir_.Write("music/WithSidecar.ini",
               "[Settings]\r\nArtist=Sidecar Artist\r\nSong=Sidecar Song\r\nAlbum=Sidecar Album\r\n"
               "Length=245999\r\nCardName=Deck2\r\n");
    dir_.Write("music/NoCard..ini", "[Settings]\r\nArtist=\r\nLength=999\r\n");
    dir_.Write("music/Bare.ini", "");
    dir_.Write("music/X.ini", "[Settings]\r\nCardName=Missing\r\n");
    dir_.Write("Cards.ini", "[Cards]\r\nDeck2Name=Studio 2\r\nName=No card name\r\n");
    dir_.Write("05.sng",
               "[Global]\r\nItems=6\r\n[Data]\r\n"
               "Filename_1=" +
                   Music("WithSidecar.mp3") +
                   "\r\nInterpret_1=Log Artist\r\nSong_1=Log Song\r\n"
                   "Album_1=Log Album\r\nLength_1=1000\r\nPlayedTime_1=5.3.2010 14:07:09\r\n"
                   "FILENAME_2=" +
                   Music("NoCard.flac") +
                   "\r\nPlayedTime_2=\r\n"
                   "FileName_3=" +
                   Music("Bare.mp3") +
                   "\r\nPlayedTime_3=14:07\r\n"
                   "FileName_4=" +
                   Music("NoSidecar.mp3") +
                   "\r\nInterpret_4=P4\r\nLength_4=12000\r\n"
                   "FileName_6=" +
                   Music("X.mp3") + "\r\nPlayedTime_6=garbage\r\n");
  }
  std::string Music(const std::string& name) { return dir_.Playout(fs_, "music/" + name); }

  // A cache of its own for every read, as each day load has.
  SidecarCache& Sidecars() { return sidecars_.emplace(fs_); }

  TempDir dir_;
  FileSystem fs_;
  std::optional<SidecarCache> sidecars_;
  const RegionalSettings rs_{};
  const DateTime now_{{2024, 6, 1}, 10, 11, 12};
};

TEST_F(DayListReader, RecordsAndTheirDefaults) {
  const struct {
    int32_t i;
    std::string path;
    bool hasSidecar;
    const char *artist, *song, *album;
    int32_t lengthMs;
    const char* card;
    DateTime played;
  } cases[] = {
      // The sidecar wins over the day log's own values.
      {1,
       Music("WithSidecar.mp3"),
       true,
       "Sidecar Artist",
       "Sidecar Song",
       "Sidecar Album",
       245999,
       "Studio 2",
       {{2010, 3, 5}, 14, 7, 9}},
      // "Artist=" is an empty artist, not "?"; no CardName looks up "Name"; an empty play time is now.
      {2, Music("NoCard.flac"), true, "", "?", "?", 999, "No card name", now_},
      {3, Music("Bare.mp3"), true, "?", "?", "?", 0, "No card name", {{1899, 12, 30}, 14, 7, 0}},
      {4, Music("NoSidecar.mp3"), false, "P4", "", "?", 12000, "(no)", now_},
      {6, Music("X.mp3"), true, "?", "?", "?", 0, "", now_},
      {7, "", false, "?", "", "?", 0, "(no)", now_},  // beyond the records present: defaults
  };
  IniFile dayLog(fs_, dir_.File("05.sng"));
  IniFile cardList(fs_, dir_.File("Cards.ini"));
  for (const auto& c : cases) {
    if (c.path.empty() && fs_.FileExists(".ini")) continue;  // a stray ".ini" where the tests run
    const DayListRecord r = test::DayListRecordAt(dayLog, cardList, c.i, Sidecars(), rs_, now_);
    EXPECT_EQ(r.path, c.path) << c.i;
    EXPECT_EQ(r.hasSidecar, c.hasSidecar) << c.i;
    EXPECT_EQ(r.artist, c.artist) << c.i;
    EXPECT_EQ(r.song, c.song) << c.i;
    EXPECT_EQ(r.album, c.album) << c.i;
    EXPECT_EQ(r.lengthMs, c.lengthMs) << c.i;
    EXPECT_EQ(r.card, c.card) << c.i;
    EXPECT_EQ(r.playedTime, c.played) << c.i;
  }
}

TEST_F(DayListReader, MissingCardListGivesEmptyCards) {
  IniFile dayLog(fs_, dir_.File("05.sng"));
  IniFile cardList(fs_, dir_.File("NoCards.ini"));
  EXPECT_EQ(test::DayListRecordAt(dayLog, cardList, 1, Sidecars(), rs_, now_).card, "");
  EXPECT_EQ(test::DayListRecordAt(dayLog, cardList, 4, Sidecars(), rs_, now_).card, "(no)");
}

#ifndef _WIN32
// The day log names its files with the playout system's drive letters.
TEST_F(DayListReader, DriveLettersGoThroughTheMapping) {
  dir_.Write("mapped.sng", "[Data]\r\nFilename_1=M:\\WithSidecar.mp3\r\n");
  FileSystem fs;
  fs.MapDrive('M', (dir_.path() / "music").string());
  IniFile dayLog(fs, dir_.File("mapped.sng"));
  IniFile cardList(fs, dir_.File("Cards.ini"));
  SidecarCache mapped(fs);
  const DayListRecord r = test::DayListRecordAt(dayLog, cardList, 1, mapped, rs_, now_);
  EXPECT_TRUE(r.hasSidecar);
  EXPECT_EQ(r.artist, "Sidecar Artist");
  EXPECT_FALSE(test::DayListRecordAt(dayLog, cardList, 1, Sidecars(), rs_, now_).hasSidecar);  // no mapping
}
#endif

class ReportReader : public ::testing::Test {
 protected:
  // A day log whose record 1 names music/Song.mp3, and that song's sidecar when given.
  IniFile DayLog(const std::string& dataKeys, const std::optional<std::string>& sidecar) {
    stdfs::create_directories(dir_.path() / "music");
    const std::string song = dir_.Playout(fs_, "music/Song.mp3");
    std::error_code ec;
    stdfs::remove(dir_.File("music/Song.ini"), ec);
    if (sidecar) dir_.Write("music/Song.ini", *sidecar);
    return IniFile(fs_, dir_.Write("day.sng", "[Global]\r\nItems=1\r\n[Data]\r\nFileName_1=" + song + "\r\n" +
                                                  dataKeys));
  }
  std::optional<std::string> Sidecar() const { return dir_.Read("music/Song.ini"); }
  // A cache of its own for every read, as each run has.
  SidecarCache& Sidecars() { return sidecars_.emplace(fs_); }

  TempDir dir_;
  FileSystem fs_;
  std::optional<SidecarCache> sidecars_;
};

TEST_F(ReportReader, WithoutSidecar) {
  IniFile dayLog = DayLog("Interpret_1=Log Artist\r\nSong_1=Log Song\r\n", std::nullopt);
  const ReportRecord r = test::ReportRecordAt(dayLog, 1, Sidecars(), WriteBackMode::kWrite);
  EXPECT_EQ(r.path, dir_.Playout(fs_, "music/Song.mp3"));
  EXPECT_FALSE(r.hasSidecar);
  EXPECT_FALSE(r.reportable);
  EXPECT_EQ(r.performer, "Log Artist");
  EXPECT_EQ(r.title, "Log Song");
  EXPECT_EQ(r.producer, "Unknown");
  EXPECT_FALSE(r.producerFilled);
  EXPECT_FALSE(fs_.FileExists(dir_.Playout(fs_, "music/Song.ini")));
}

TEST_F(ReportReader, ReportFlagAndFallbacks) {
  const struct {
    const char* sidecar;
    bool reportable;
    const char *performer, *title, *producer;
    int32_t lengthMs;
  } cases[] = {
      {"[Settings]\r\nReport=1\r\nArtist=A\r\nSong=S\r\nProducer=P\r\nLength=225999\r\n", true, "A", "S", "P",
       225999},
      {"[Settings]\r\nReport=-1\r\n", true, "Log Artist", "Log Song", "Log Producer", 0},
      {"[Settings]\r\nReport=0\r\n", false, "Log Artist", "Log Song", "Log Producer", 0},
      {"[Settings]\r\nReport=True\r\n", false, "Log Artist", "Log Song", "Log Producer", 0},
      {"[Settings]\r\nReport=0x1\r\nArtist=\r\n", true, "", "Log Song", "Log Producer", 0},
      {"[Settings]\r\nArtist=A\r\n", false, "A", "Log Song", "Log Producer", 0},
      {"", false, "Log Artist", "Log Song", "Log Producer", 0},
  };
  for (const auto& c : cases) {
    IniFile dayLog =
        DayLog("Interpret_1=Log Artist\r\nSong_1=Log Song\r\nProducer_1=Log Producer\r\n", c.sidecar);
    const ReportRecord r = test::ReportRecordAt(dayLog, 1, Sidecars(), WriteBackMode::kWrite);
    EXPECT_TRUE(r.hasSidecar);
    EXPECT_EQ(r.reportable, c.reportable) << c.sidecar;
    EXPECT_EQ(r.performer, c.performer) << c.sidecar;
    EXPECT_EQ(r.title, c.title) << c.sidecar;
    EXPECT_EQ(r.producer, c.producer) << c.sidecar;
    EXPECT_EQ(r.lengthMs, c.lengthMs) << c.sidecar;
    EXPECT_FALSE(r.producerFilled);
    EXPECT_EQ(Sidecar(), c.sidecar);
  }
}

TEST_F(ReportReader, ProducerWriteBack) {
  const struct {
    const char* name;
    const char* dayLogProducer;  // nullptr: no Producer_1
    std::string sidecar;
    const char* producer;
    bool filled;
    std::string sidecarAfter;
  } cases[] = {
      {"rewritten even when not reported", nullptr,
       "[Settings]\r\nReport=0\r\nProducer=Unknown\r\nOrigin=Arcona Records\r\n", "Arcona Records", true,
       "[Settings]\r\nReport=0\r\nProducer=Arcona Records\r\nOrigin=Arcona Records\r\n"},
      {"the word in small letters is left alone", nullptr,
       "[Settings]\r\nReport=1\r\nProducer=unknown\r\nOrigin=Arcona Records\r\n", "unknown", false,
       "[Settings]\r\nReport=1\r\nProducer=unknown\r\nOrigin=Arcona Records\r\n"},
      {"an empty Origin writes nothing", nullptr, "[Settings]\r\nReport=1\r\nProducer=Unknown\r\nOrigin=\r\n",
       "Unknown", false, "[Settings]\r\nReport=1\r\nProducer=Unknown\r\nOrigin=\r\n"},
      {"a sidecar without Producer gains one", nullptr,
       "[Settings]\r\nReport=1\r\nOrigin=Arcona Records\r\nLength=225999\r\n\r\n[Other]\r\nx=1\r\n",
       "Arcona Records", true,
       "[Settings]\r\nReport=1\r\nOrigin=Arcona Records\r\nLength=225999\r\nProducer=Arcona Records\r\n\r\n"
       "[Other]\r\nx=1\r\n"},
      {"the day log's producer is no Unknown", "Label X",
       "[Settings]\r\nReport=1\r\nOrigin=Arcona Records\r\n", "Label X", false,
       "[Settings]\r\nReport=1\r\nOrigin=Arcona Records\r\n"},
      {"the day log says Unknown itself", "Unknown", "[Settings]\r\nOrigin=Arcona Records\r\n",
       "Arcona Records", true, "[Settings]\r\nOrigin=Arcona Records\r\nProducer=Arcona Records\r\n"},
      {"an Origin of Unknown", nullptr, "[Settings]\r\nProducer=Unknown\r\nOrigin=Unknown\r\n", "Unknown",
       true, "[Settings]\r\nProducer=Unknown\r\nOrigin=Unknown\r\n"},
      {"a quoted Unknown is Unknown", nullptr, "[Settings]\r\nProducer=\"Unknown\"\r\nOrigin=O\r\n", "O",
       true, "[Settings]\r\nProducer=O\r\nOrigin=O\r\n"},
  };
  for (const auto& c : cases) {
    const std::string producerKey =
        c.dayLogProducer ? std::string("Producer_1=") + c.dayLogProducer + "\r\n" : "";
    IniFile dayLog = DayLog(producerKey, c.sidecar);
    const ReportRecord r = test::ReportRecordAt(dayLog, 1, Sidecars(), WriteBackMode::kWrite);
    EXPECT_EQ(r.producer, c.producer) << c.name;
    EXPECT_EQ(r.producerFilled, c.filled) << c.name;
    EXPECT_FALSE(r.writeBackRefused) << c.name;
    EXPECT_EQ(Sidecar(), c.sidecarAfter) << c.name;
  }
}

TEST_F(ReportReader, DryRunWritesNothing) {
  const std::string sidecar = "[Settings]\r\nReport=1\r\nProducer=Unknown\r\nOrigin=Arcona Records\r\n";
  IniFile dayLog = DayLog("", sidecar);
  const ReportRecord r = test::ReportRecordAt(dayLog, 1, Sidecars(), WriteBackMode::kDryRun);
  EXPECT_EQ(r.producer, "Arcona Records");
  EXPECT_TRUE(r.producerFilled);
  EXPECT_FALSE(r.writeBackRefused);
  EXPECT_EQ(Sidecar(), sidecar);
}

TEST_F(ReportReader, RefusedWriteBackIsReportedNotThrown) {
  const std::string sidecar = "[Settings]\r\nReport=1\r\nProducer=Unknown\r\nOrigin=Arcona Records\r\n";
  IniFile dayLog = DayLog("", sidecar);
  test::RemoveWriteRights(dir_.File("music/Song.ini"));
  const ReportRecord r = test::ReportRecordAt(dayLog, 1, Sidecars(), WriteBackMode::kWrite);
  EXPECT_TRUE(r.reportable);
  EXPECT_EQ(r.producer, "Arcona Records");
  EXPECT_TRUE(r.producerFilled);
  EXPECT_TRUE(r.writeBackRefused);
  ASSERT_TRUE(r.writeBackError);
  EXPECT_EQ(r.writeBackError->path(), dir_.Playout(fs_, "music/Song.ini"));
  EXPECT_EQ(r.writeBackError->reason().problem, FileProblem::kAccessDenied) << r.writeBackError->what();
  EXPECT_EQ(Sidecar(), sidecar);
}

}  // namespace
}  // namespace tq8
