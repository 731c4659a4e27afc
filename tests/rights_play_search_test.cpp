// The search over a range: every play found as the day list shows it, by its performer, song or
// album, and the files it could not read named.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "daily/day_load.h"
#include "playlog/playout.h"
#include "playlog/text.h"
#include "rights/play_search.h"
#include "tests/test_support.h"

namespace tq8 {
namespace {

class PlaySearch : public ::testing::Test {
 protected:
  static constexpr Date kDay1{2026, 3, 12};
  static constexpr Date kDay2{2026, 3, 13};
  static constexpr Date kDay3{2026, 3, 14};  // no day log

  void SetUp() override {
    rs_.shortDate = "d.M.yyyy";
    rs_.longTime = "H:mm:ss";
    // Day 1: a sidecar's texts win over the day log's, as in the day list.
    station_.Sidecar(station_.Song("rose"),
                     {"Report=1", "Artist=" + Cp("Skleněná Růže"), "Song=Mlha", "Album=Lesy", "Length=245500",
                      "CardName=A"});
    station_.Sidecar(station_.Song("rain"), {"Report=0", "Artist=Jingle", "Song=Station", "Album=" + Cp("Růžové")});
    station_.Write(CardListPath(station_.base()), "[Cards]\r\nAName=Hudba\r\n");
    station_.DayLog(kDay1, {{station_.Song("rose"), "Nobody", "Nothing", {}, "12.3.2026 6:00:01"},
                            {station_.Song("rain"), "", "", {}, "12.3.2026 6:04:00"},
                            {station_.Song("other"), "Ruze Band", "", {}, "12.3.2026 7:00:00"},
                            {station_.Song("decoy"), "Decoy", "Rose", {}, "12.3.2026 8:00:00"}});
    // Day 2: only the day log's texts (no sidecar); the sidecar's day log texts do not count.
    station_.DayLog(kDay2, {{station_.Song("plain"), Cp("Tichý Vítr"), Cp("Půlnoční RŮŽE"), {}, "13.3.2026 0:16:53"},
                            {station_.Song("rose"), Cp("Ruze"), "", {}, "13.3.2026 9:00:00"},
                            {station_.Song("nothing"), "Rusalka", "", {}, "13.3.2026 10:00:00"}});
  }
  static std::string Cp(const char* utf8) { return Utf8ToCp1250(utf8); }

  PlaySearchResult Search(const std::string& utf8) const {
    ReportProgress quiet;
    return SearchPlays({station_.base(), kDay1, kDay3, Cp(utf8.c_str()), rs_, now_}, station_.fs(), quiet);
  }
  // The day list's row for record i of that day.
  DayRow ListRow(const Date& day, int32_t i) const {
    const DayLoad load = LoadDay(station_.base(), day, rs_, station_.fs(), now_);
    return load.rows.at(static_cast<size_t>(i) - 1);
  }

  const test::TempStation station_{"search"};
  RegionalSettings rs_;
  const DateTime now_{{2026, 4, 1}, 12, 0, 0};
};

bool operator==(const DayRow& a, const DayRow& b) {
  return a.path == b.path && a.time == b.time && a.artist == b.artist && a.song == b.song && a.album == b.album &&
         a.length == b.length && a.card == b.card;
}

TEST_F(PlaySearch, FindsPerformerSongOrAlbumAsTheDayListShowsThem) {
  struct Case {
    const char* text;
    std::vector<std::pair<Date, int32_t>> found;  // day and record, in order
  };
  const std::vector<Case> cases = {
      // the sidecar's artist, an album, a day log's performer; day 2's song; not "Rose", not the
      // day log's "Ruze" beside the sidecar that says otherwise
      {"ruze", {{kDay1, 1}, {kDay1, 3}, {kDay2, 1}, {kDay2, 2}}},
      {"RŮŽOVÉ", {{kDay1, 2}}},
      {"nobody", {}},  // the day log's text of a file whose sidecar has its own
      {"mlha", {{kDay1, 1}, {kDay2, 2}}},
      {"", {{kDay1, 1}, {kDay1, 2}, {kDay1, 3}, {kDay1, 4}, {kDay2, 1}, {kDay2, 2}, {kDay2, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const PlaySearchResult result = Search(c.text);
    EXPECT_EQ(result.days, 3);
    EXPECT_EQ(result.dayLogs, 2);
    EXPECT_EQ(result.playsRead, 7);
    EXPECT_TRUE(result.unread.empty());
    ASSERT_EQ(result.plays.size(), c.found.size());
    for (size_t k = 0; k < c.found.size(); ++k) {
      EXPECT_EQ(result.plays[k].day, c.found[k].first) << k;
      EXPECT_EQ(result.plays[k].record, c.found[k].second) << k;
      EXPECT_TRUE(result.plays[k].row == ListRow(c.found[k].first, c.found[k].second)) << k;
    }
  }
}

TEST_F(PlaySearch, CsvHoldsTheDayCsvsLinesEachWithItsOwnDay) {
  const PlaySearchResult result = Search("ruze");
  const std::string day1 = LoadDay(station_.base(), kDay1, rs_, station_.fs(), now_).csv;
  const std::string day2 = LoadDay(station_.base(), kDay2, rs_, station_.fs(), now_).csv;
  auto line = [](const std::string& csv, int k) {  // line k from 0, the header being 0
    size_t start = 0;
    for (int n = 0; n < k; ++n) start = csv.find("\r\n", start) + 2;
    return csv.substr(start, csv.find("\r\n", start) + 2 - start);
  };
  EXPECT_EQ(PlaySearchCsv(result.plays, rs_),
            line(day1, 0) + line(day1, 1) + line(day1, 3) + line(day2, 1) + line(day2, 2));
  EXPECT_EQ(PlaySearchCsv({}, rs_), line(day1, 0)) << "the header alone";
  EXPECT_EQ(line(day2, 1).substr(0, 10), "13.3.2026;");
}

TEST_F(PlaySearch, FilesThatCannotBeReadAreNamedOnce) {
  const std::string dayLog = DayLogPath(station_.base(), kDay2);
  station_.Write(dayLog, "[Global]\r\nItems=1\r\n");
  std::filesystem::resize_file(station_.Native(dayLog), FileSystem::kMaxFileSize + 1);
  const std::string sidecar = SidecarPath(station_.Song("rain"));
  std::filesystem::resize_file(station_.Native(sidecar), FileSystem::kMaxFileSize + 1);
  station_.DayLog(kDay3, {{station_.Song("rain")}});

  const PlaySearchResult result = Search("ruze");
  ASSERT_EQ(result.unread.size(), 2u);
  EXPECT_EQ(result.unread[0].path, sidecar);
  EXPECT_FALSE(result.unread[0].dayLog);
  EXPECT_EQ(result.unread[1].path, dayLog);
  EXPECT_TRUE(result.unread[1].dayLog);
  EXPECT_EQ(result.unread[1].reason.problem, FileProblem::kTooLargeToRead);
  EXPECT_EQ(result.plays.size(), 2u) << "what could be read is still searched";
}

TEST_F(PlaySearch, ReversedRangeIsRefused) {
  ReportProgress quiet;
  EXPECT_THROW(SearchPlays({station_.base(), kDay2, kDay1, "x", rs_, now_}, station_.fs(), quiet),
               std::invalid_argument);
}

}  // namespace
}  // namespace tq8
