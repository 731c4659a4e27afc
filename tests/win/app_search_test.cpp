// The search window on the real windows: its preset range, a search by accent-free text read back
// from the list, the CSV it saves against the built tool's, a double-click that opens the day in the
// main window, and the windows while a search reads.
// clang-format off
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>
// clang-format on
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/form1.h"
#include "app/reporter.h"
#include "playlog/file_system.h"
#include "playlog/playout.h"
#include "playlog/text.h"
#include "rights/search_window.h"
#include "tests/test_support.h"
#include "tests/win/win_test_support.h"

namespace tq8 {
namespace {

constexpr DateTime kNow{{2024, 3, 12}, 10, 30, 0};
constexpr Date kDay1{2024, 3, 10};
constexpr Date kDay2{2024, 3, 11};

class SearchWindowTest : public ::testing::Test {
 protected:
  SearchWindowTest() {
    app_.SetMessageBox([this](HWND, const std::wstring& text, const std::wstring&, UINT) {
      boxes_.push_back(text);
      return IDOK;
    });
    StartOptions o;
    o.now = [] { return kNow; };
    o.currentDirectory = [this] { return folder_.dir(); };
    o.desktopDirectory = [] { return std::string(); };
    o.openWebPage = [](const std::string&) {};
    o.regional = RegionalSettings{};
    reporter_ = std::make_unique<Reporter>(app_, std::move(o));
    reporter_->Create();
    // Every pump lets messages through, so that a test sees each post.
    search().pumpInterval = std::chrono::steady_clock::duration::zero();
    reporter_->Form1().Show();
    // The start-up tick loads today first; a double-click loads its day after it.
    test::PumpUntil(app_, [this] { return reporter_->Form1().RunState == "RUN"; });

    Sidecar(Song("rose"), "Report=1\r\nArtist=" + Utf8ToCp1250("Skleněná Růže") + "\r\nSong=Mlha\r\nLength=245500\r\n");
    DayLog(kDay1, {{Song("rose"), "Nobody"}, {Song("other"), "Band"}});
    DayLog(kDay2, {{Song("plain"), "Duo"}, {Song("plain2"), Utf8ToCp1250("RŮŽENA")}});
  }
  ~SearchWindowTest() override { reporter_.reset(); }

  TSearchForm& search() const { return reporter_->SearchForm(); }
  TForm1& form1() const { return reporter_->Form1(); }

  std::string Song(const std::string& name) const { return folder_.base() + "Music\\" + name + ".mp3"; }
  void Write(const std::string& path, const std::string& text) const {
    SHCreateDirectoryExA(nullptr, path.substr(0, path.rfind('\\')).c_str(), nullptr);
    FileSystem().Replace(path, text);
  }
  void Sidecar(const std::string& audio, const std::string& settings) const {
    Write(SidecarPath(audio), "[Settings]\r\n" + settings);
  }
  void DayLog(const Date& d, const std::vector<std::pair<std::string, std::string>>& plays) const {
    std::string text = "[Global]\r\nItems=" + std::to_string(plays.size()) + "\r\n[Data]\r\n";
    for (size_t i = 1; i <= plays.size(); ++i) {
      const std::string n = std::to_string(i);
      text += "FileName_" + n + "=" + plays[i - 1].first + "\r\nInterpret_" + n + "=" + plays[i - 1].second +
              "\r\nPlayedTime_" + n + "=" + std::to_string(d.day) + ".3.2024 " + n + ":00:00\r\n";
    }
    Write(DayLogPath(folder_.base(), d), text);
  }

  // Opens the search window from the main window and searches kDay1..kDay2 for text (UTF-8).
  void Search(const char* text) {
    SendMessageW(form1().HledatBut.hwnd(), BM_CLICK, 0, 0);
    search().datumod.SetDate(kDay1);
    search().datumdo.SetDate(kDay2);
    search().hledany.SetText(text);
    SendMessageW(search().HledatBut.hwnd(), BM_CLICK, 0, 0);
  }
  std::vector<std::wstring> Rows() const {
    std::vector<std::wstring> rows;
    for (int row = 0; row < search().nalezy.RowCount(); ++row) {
      std::wstring line;
      for (int column = 0; column < 7; ++column) line += (column ? L"|" : L"") + search().nalezy.CellText(row, column);
      rows.push_back(line);
    }
    return rows;
  }

  ui::Application app_{"test"};
  test::WinTempFolder folder_{"tq8-search"};
  std::unique_ptr<Reporter> reporter_;
  std::vector<std::wstring> boxes_;
};

TEST_F(SearchWindowTest, FindsByAccentFreeTextAndSavesTheBytesOfTheToolsFind) {
  SendMessageW(form1().HledatBut.hwnd(), BM_CLICK, 0, 0);
  ASSERT_TRUE(search().Visible());
  EXPECT_EQ(search().Caption(), L"Hledat přehrání…");
  EXPECT_EQ(search().datumod.DateValue(), kNow.date.AddDays(-90)) << "the last 90 days";
  EXPECT_EQ(search().datumdo.DateValue(), kNow.date);
  EXPECT_FALSE(search().ExportBut.Enabled()) << "nothing to save before a search";

  Search("ruze");
  EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"10.3.2024|1:00:00|Skleněná Růže|Mlha|?|0:04:05|",
                                               L"11.3.2024|2:00:00|RŮŽENA||?|0:00:00|(no)"}));
  EXPECT_EQ(search().stav.Text(), L"Nalezeno: 2 přehrání");
  EXPECT_TRUE(boxes_.empty());

  const std::string csv = folder_.base() + "found.csv";
  std::wstring proposed;
  search().SaveDialog.runner = [&](const ui::FileDialog& d) -> std::optional<std::wstring> {
    proposed = d.fileName;
    return ui::FromAnsi(csv);
  };
  SendMessageW(search().ExportBut.hwnd(), BM_CLICK, 0, 0);
  EXPECT_EQ(proposed, L"hledani-2024.03.10-2024.03.11.csv");
  FileSystem::ReadResult saved = FileSystem().Read(csv);
  ASSERT_EQ(saved.status, FileSystem::ReadStatus::kOk);
  const test::ToolRun tool = test::RunTq8report("find --base " + test::Quoted(folder_.dir()) +
                                                " --short-date d.M.yyyy --long-time H:mm:ss --from 2024-03-10 "
                                                "--to 2024-03-11 --text ruze --quiet");
  EXPECT_EQ(tool.exitCode, 0) << tool.err;
  EXPECT_EQ(tool.out, saved.bytes) << "the bytes of tq8report find";

  Search("nikde");
  EXPECT_EQ(search().nalezy.RowCount(), 0);
  EXPECT_EQ(search().stav.Text(),
            L"V období od 10.3.2024 do 11.3.2024 žádné přehrání nemá „nikde“ v interpretovi, songu ani albu.");
}

TEST_F(SearchWindowTest, ADoubleClickOpensThePlaysDayInTheMainWindowWithItsRowSelected) {
  Search("ruze");
  ASSERT_EQ(search().nalezy.RowCount(), 2);
  RECT row{};
  row.left = LVIR_BOUNDS;
  SendMessageW(search().nalezy.hwnd(), LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row));
  const POINT at{row.left + 40, (row.top + row.bottom) / 2};
  // Two clicks of the system's mouse in quick succession, as the operator's.
  POINT screen = at;
  ClientToScreen(search().nalezy.hwnd(), &screen);
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  for (const DWORD step : {MOUSEEVENTF_MOVE, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, MOUSEEVENTF_LEFTDOWN,
                           MOUSEEVENTF_LEFTUP}) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = MulDiv(screen.x, 65535, w - 1);
    input.mi.dy = MulDiv(screen.y, 65535, h - 1);
    input.mi.dwFlags = step | MOUSEEVENTF_ABSOLUTE;
    ASSERT_EQ(SendInput(1, &input, sizeof input), 1u);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(30);
    test::PumpUntil(app_, [until] { return std::chrono::steady_clock::now() >= until; });
  }
  ASSERT_TRUE(test::PumpUntil(app_, [this] { return form1().dayList.datumek.DateValue() == kDay2; }));
  EXPECT_EQ(form1().Caption(), ui::FromAnsi(DayLogPath(folder_.base(), kDay2)));
  EXPECT_EQ(form1().dayList.report.SelectedRow(), 1) << "the play's own row of its day";
  EXPECT_EQ(form1().dayList.report.CellText(1, 2), L"RŮŽENA");
  EXPECT_EQ(GetForegroundWindow(), form1().hwnd());
}

// The found plays sort as the day list's rows do, the date column by day and time; the CSV and a
// double-click follow the plays, not their places.
TEST_F(SearchWindowTest, SortingByTheDateTurnsTheListAround) {
  Search("ruze");
  const std::vector<std::wstring> dateOrder = Rows();
  ASSERT_EQ(dateOrder.size(), 2u);
  search().nalezyColumnClick(0);
  EXPECT_EQ(Rows(), dateOrder) << "already in date order";
  search().nalezyColumnClick(0);
  EXPECT_EQ(Rows(), (std::vector<std::wstring>{dateOrder[1], dateOrder[0]}));
  search().nalezyDblClick(0);
  EXPECT_EQ(form1().dayList.datumek.DateValue(), kDay2) << "the play shown first: the later day's";
  search().nalezyColumnClick(1);  // the times: 1:00:00 before 2:00:00
  EXPECT_EQ(Rows(), dateOrder);
  search().nalezyColumnClick(2);  // the performers: "RŮŽENA" before "Skleněná Růže"
  EXPECT_EQ(Rows(), (std::vector<std::wstring>{dateOrder[1], dateOrder[0]}));
}

// While a search reads, neither its own controls nor the main window take input, so no day load,
// no second search and no end of the program can start under it; all of them come back after.
TEST_F(SearchWindowTest, WhileASearchReadsNoOtherWindowTakesInput) {
  struct Seen {
    bool main, find, close, text;
  };
  std::vector<Seen> during;
  std::vector<std::wstring> posted;  // what the label under the buttons says as the search goes on
  app_.SetMessageBox([](HWND, const std::wstring&, const std::wstring&, UINT) { return IDOK; });
  search().pumpClock = [&] {
    if (search().Searching()) {
      during.push_back({IsWindowEnabled(form1().hwnd()) != FALSE, search().HledatBut.Enabled(),
                        search().ZavriBut.Enabled(), search().hledany.Enabled()});
      if (posted.empty() || posted.back() != search().stav.Text()) posted.push_back(search().stav.Text());
    }
    return std::chrono::steady_clock::now();
  };
  Search("ruze");
  ASSERT_FALSE(during.empty());
  for (const Seen& s : during) {
    EXPECT_FALSE(s.main || s.find || s.close || s.text);
  }
  EXPECT_EQ(posted, (std::vector<std::wstring>{L"", L"Hledání čte den 1 z 2", L"Hledání čte den 2 z 2"}))
      << "the day under way, under the buttons";
  EXPECT_FALSE(search().Searching());
  EXPECT_TRUE(IsWindowEnabled(form1().hwnd()));
  EXPECT_TRUE(search().HledatBut.Enabled());
  EXPECT_TRUE(search().ExportBut.Enabled());
}

// The search window goes with the main window: the way to the export window closes it, so that no
// search starts where a report run lets messages through.
TEST_F(SearchWindowTest, TheWayToTheExportWindowClosesIt) {
  Search("ruze");
  ASSERT_TRUE(search().Visible());
  form1().SRColorButton2Click();
  EXPECT_FALSE(search().Visible());
  SendMessageW(form1().HledatBut.hwnd(), BM_CLICK, 0, 0);
  EXPECT_EQ(search().nalezy.RowCount(), 2) << "the last search stays";
  EXPECT_EQ(search().datumod.DateValue(), kDay1) << "and its range";
}

}  // namespace
}  // namespace tq8
