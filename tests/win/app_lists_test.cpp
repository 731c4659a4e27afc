// The lists and the check strip as the operator uses them, on the real windows: a click on a column's
// header sorts the day list and the check list by each kind of column, a tip shows a cell's whole
// text, and the check strip's bars tell their day and lead to its first finding.
// clang-format off
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>
// clang-format on
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/form1.h"
#include "app/reporter.h"
#include "playlog/file_system.h"
#include "playlog/playout.h"
#include "playlog/text.h"
#include "rights/check_window.h"
#include "rights/export_window.h"
#include "tests/win/win_test_support.h"

namespace tq8 {
namespace {

constexpr DateTime kNow{{2024, 3, 12}, 10, 30, 0};
constexpr Date kDay1{2024, 3, 10};
constexpr Date kDay2{2024, 3, 11};
constexpr Date kDay3{2024, 3, 12};

class ListsTest : public ::testing::Test {
 protected:
  ListsTest() {
    app_.SetMessageBox([](HWND, const std::wstring&, const std::wstring&, UINT) { return IDOK; });
    StartOptions o;
    o.now = [] { return kNow; };
    o.currentDirectory = [this] { return folder_.dir(); };
    o.desktopDirectory = [] { return std::string(); };
    o.openWebPage = [](const std::string&) {};
    o.regional = RegionalSettings{};
    reporter_ = std::make_unique<Reporter>(app_, std::move(o));
    reporter_->Create();
    reporter_->Form1().Show();
    // The start-up tick loads today first; the tests load their own days after it.
    test::PumpUntil(app_, [this] { return reporter_->Form1().RunState == "RUN"; });
  }
  ~ListsTest() override { reporter_.reset(); }

  TForm1& form1() const { return reporter_->Form1(); }
  std::string Song(const std::string& name) const { return folder_.base() + "Music\\" + name + ".mp3"; }
  void Write(const std::string& path, const std::string& text) const {
    SHCreateDirectoryExA(nullptr, path.substr(0, path.rfind('\\')).c_str(), nullptr);
    FileSystem().Replace(path, text);
  }
  // Plays of files without a sidecar: each with its performer, length (ms) and play time.
  struct Play {
    std::string file, performer;
    int lengthMs;
    const char* time;
  };
  void DayLog(const Date& d, const std::vector<Play>& plays) const {
    std::string text = "[Global]\r\nItems=" + std::to_string(plays.size()) + "\r\n[Data]\r\n";
    for (size_t i = 1; i <= plays.size(); ++i) {
      const std::string n = std::to_string(i);
      const Play& p = plays[i - 1];
      text += "FileName_" + n + "=" + Song(p.file) + "\r\nInterpret_" + n + "=" + Utf8ToCp1250(p.performer) +
              "\r\nSong_" + n + "=T\r\nLength_" + n + "=" + std::to_string(p.lengthMs) + "\r\nPlayedTime_" + n + "=" +
              std::to_string(d.day) + ".3.2024 " + p.time + "\r\n";
    }
    Write(DayLogPath(folder_.base(), d), text);
  }

  // A click of the system's mouse on a column's header, after a pause so that it makes no double-click
  // with a click before it.
  void ClickHeader(const ui::ReportList& list, int column) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(GetDoubleClickTime() + 50);
    test::PumpUntil(app_, [until] { return std::chrono::steady_clock::now() >= until; });
    const HWND header = reinterpret_cast<HWND>(SendMessageW(list.hwnd(), LVM_GETHEADER, 0, 0));
    RECT r{};
    ASSERT_TRUE(SendMessageW(header, HDM_GETITEMRECT, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&r)));
    ASSERT_TRUE(test::MouseClick(app_, header, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}));
  }
  // The system's mouse moved to a point of a window's client area, and the window's answer handled.
  void MoveMouse(HWND window, POINT p) {
    ClientToScreen(window, &p);
    SetCursorPos(p.x, p.y);
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = MulDiv(p.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    input.mi.dy = MulDiv(p.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &input, sizeof input);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(150);
    test::PumpUntil(app_, [until] { return std::chrono::steady_clock::now() >= until; });
  }
  static std::vector<std::wstring> Column(const ui::ReportList& list, int column) {
    std::vector<std::wstring> texts;
    for (int row = 0; row < list.RowCount(); ++row) texts.push_back(list.CellText(row, column));
    return texts;
  }
  // The middle of a cell, in the list's client area.
  static POINT CellPoint(const ui::ReportList& list, int row, int column) {
    RECT r{};
    r.top = column;
    r.left = LVIR_BOUNDS;
    SendMessageW(list.hwnd(), LVM_GETSUBITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
    return POINT{r.left + 10, (r.top + r.bottom) / 2};
  }

  ui::Application app_{"test"};
  test::WinTempFolder folder_{"tq8-lists"};
  std::unique_ptr<Reporter> reporter_;
};

TEST_F(ListsTest, TheDayListSortsByEachKindOfColumnAndALoadBringsItsOwnOrderBack) {
  DayLog(kDay1, {{"a", "chata", 36000000, "10:00:00"}, {"b", "Čáp", 3600000, "9:00:00"},
                 {"c", "Cyril", 540000, "23:00:00"}});
  DayList& list = form1().dayList;
  list.datumek.SetDate(kDay1);
  list.datumekClick();
  const std::vector<std::wstring> logOrder = {L"chata", L"Čáp", L"Cyril"};
  ASSERT_EQ(Column(list.report, 2), logOrder);

  struct Case {
    int column;
    std::vector<std::wstring> ascending;  // that column after the first click; the second reverses it
  };
  const Case cases[] = {
      {1, {L"9:00:00", L"10:00:00", L"23:00:00"}},  // times as times, not as texts
      {2, {L"Cyril", L"Čáp", L"chata"}},             // c, č, then ch after h
      {5, {L"0:09:00", L"1:00:00", L"10:00:00"}},    // lengths as times
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    ClickHeader(list.report, c.column);
    EXPECT_EQ(Column(list.report, c.column), c.ascending);
    ClickHeader(list.report, c.column);
    EXPECT_EQ(Column(list.report, c.column), std::vector<std::wstring>(c.ascending.rbegin(), c.ascending.rend()));
  }
  EXPECT_EQ(list.Memo1.Lines()[1].find(Utf8ToCp1250("chata")) != std::string::npos, true)
      << "the CSV keeps the day log's order";
  list.datumekClick();
  EXPECT_EQ(Column(list.report, 2), logOrder);
}

TEST_F(ListsTest, TheDayListsTipShowsTheHoveredCellWholeAndThePath) {
  const std::string longName = "A performer whose name is far longer than the column can show";
  DayLog(kDay1, {{"a", longName, 1000, "10:00:00"}});
  DayList& list = form1().dayList;
  list.datumek.SetDate(kDay1);
  list.datumekClick();
  MoveMouse(list.report.hwnd(), CellPoint(list.report, 0, 2));
  EXPECT_EQ(list.report.Tip().Text(), ui::FromUtf8(longName) + L"\n" + ui::FromAnsi(Song("a")));
  MoveMouse(list.report.hwnd(), CellPoint(list.report, 0, 6));
  EXPECT_EQ(list.report.Tip().Text(), L"(no)\n" + ui::FromAnsi(Song("a")));
}

class CheckListTest : public ListsTest {
 protected:
  // Day 1: two plays without a sidecar (findings); day 2: no day log (a finding); day 3: a song whose
  // sidecar leaves nothing to find.
  CheckListTest() {
    DayLog(kDay1, {{"x", "X", 1000, "8:00:00"}, {"y", "Y", 1000, "9:00:00"}, {"x", "X", 1000, "9:00:00"},
                   {"x", "X", 1000, "9:00:00"}, {"x", "X", 1000, "9:00:00"}, {"x", "X", 1000, "9:00:00"},
                   {"x", "X", 1000, "9:00:00"}, {"x", "X", 1000, "9:00:00"}, {"x", "X", 1000, "9:00:00"},
                   {"z", "Z", 1000, "9:00:00"}});
    Write(SidecarPath(Song("fine")),
          "[Settings]\r\nReport=1\r\nArtist=Fine\r\nSong=Song\r\nProducer=Label\r\nLength=200000\r\n");
    DayLog(kDay3, {{"fine", "", 0, "8:00:00"}});
    form1().SRColorButton2Click();
    TForm2& form2 = reporter_->Form2();
    form2.datumod.SetDate(kDay1);
    form2.datumdo.SetDate(kDay3);
    SendMessageW(form2.KontrolaBut.hwnd(), BM_CLICK, 0, 0);
  }
  TCheckForm& check() const { return reporter_->CheckForm(); }
};

TEST_F(CheckListTest, SortsByNumbersAsNumbersAndDaysAsDays) {
  ASSERT_TRUE(check().Visible());
  ui::ReportList& list = check().nalezy;
  ASSERT_GE(list.RowCount(), 3);
  ClickHeader(list, 3);  // "záznam"
  std::vector<std::wstring> records = Column(list, 3);
  std::vector<int> numbers;
  for (const std::wstring& r : records) {
    if (!r.empty()) numbers.push_back(std::stoi(r));
  }
  EXPECT_TRUE(records.front().empty()) << "a finding without a record first";
  EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
  EXPECT_NE(std::find(numbers.begin(), numbers.end(), 10), numbers.end()) << "10 sorts after 2, not before";

  ClickHeader(list, 2);  // "den"
  ClickHeader(list, 2);
  const std::vector<std::wstring> days = Column(list, 2);
  EXPECT_EQ(days.front(), L"11.3.2024") << "the latest day first";
  EXPECT_EQ(days.back(), L"10.3.2024");
}

TEST_F(CheckListTest, TheTipShowsTheWholeDescription) {
  ui::ReportList& list = check().nalezy;
  ASSERT_GE(list.RowCount(), 1);
  MoveMouse(list.hwnd(), CellPoint(list, 0, 5));
  EXPECT_EQ(list.Tip().Text(), list.CellText(0, 5));
  EXPECT_GT(list.Tip().Text().size(), 40u) << list.Tip().Text();
}

TEST_F(CheckListTest, ABarTellsItsDayAndAClickSelectsItsFirstFinding) {
  ui::BarStrip& strip = check().dny;
  ui::ReportList& list = check().nalezy;
  ASSERT_EQ(strip.Bars().size(), 3u);
  EXPECT_EQ(strip.ScaleText(), "10") << "the most plays of a day: a full bar";
  RECT client{};
  GetClientRect(strip.hwnd(), &client);
  const ui::BarStrip::Layout layout = strip.ComputeLayout(client);
  auto barPoint = [&](int bar) {
    const RECT& r = layout.bars[static_cast<size_t>(bar)];
    return POINT{(r.left + r.right) / 2, (layout.area.top + layout.area.bottom) / 2};
  };
  struct Case {
    int bar;
    std::wstring tip;
    std::wstring day;  // of the selected finding; empty: none selected
  };
  const Case cases[] = {
      {1, L"11. 3. 2024: bez denního záznamu", L"11.3.2024"},
      {0, L"10. 3. 2024: 10 přehrání, 0 do reportu", L"10.3.2024"},
      {2, L"12. 3. 2024: 1 přehrání, 1 do reportu (bez nálezů)", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bar);
    EXPECT_EQ(strip.BarAt(barPoint(c.bar)), c.bar);
    MoveMouse(strip.hwnd(), barPoint(c.bar));
    EXPECT_EQ(strip.Tip().Text(), c.tip);
    ASSERT_TRUE(test::MouseClick(app_, strip.hwnd(), barPoint(c.bar)));
    const int selected = list.SelectedRow();
    if (c.day.empty()) {
      EXPECT_EQ(selected, -1);
      continue;
    }
    ASSERT_GE(selected, 0);
    EXPECT_EQ(list.CellText(selected, 2), c.day);
    for (int row = 0; row < selected; ++row) EXPECT_NE(list.CellText(row, 2), c.day) << "the day's first finding";
  }
}

}  // namespace
}  // namespace tq8
