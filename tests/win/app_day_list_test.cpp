// The main window's day list: the count label's states, the caption, the list and the CSV buffer
// after a load, read back from the real controls; the loads that mouse clicks on the calendar start.
// clang-format off
#include <windows.h>
#include <shellapi.h>
#include <commctrl.h>
// clang-format on
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/form1.h"
#include "app/reporter.h"
#include "playlog/file_system.h"
#include "playlog/playout.h"
#include "tests/win/win_test_support.h"

namespace tq8 {
namespace {

class DayListTest : public ::testing::Test {
 protected:
  DayListTest() {
    StartOptions o;
    o.now = [this] {
      if (clockFails_) throw std::runtime_error("the clock failed");
      return DateTime{{2024, 3, 12}, 10, 30, 0};
    };
    o.currentDirectory = [this] { return dir_; };
    o.desktopDirectory = [] { return std::string(); };
    o.regional = RegionalSettings{};
    reporter_ = std::make_unique<Reporter>(app_, std::move(o));
    reporter_->Create();
    form().Show();
  }
  ~DayListTest() override {
    reporter_.reset();  // the windows go before their folder
  }

  TForm1& form() { return reporter_->Form1(); }

  void MakeMonth(const Date& d) {
    CreateDirectoryA((base_ + "Logs").c_str(), nullptr);
    CreateDirectoryA((base_ + "Logs\\" + std::to_string(d.year)).c_str(), nullptr);
    CreateDirectoryA(MonthDirectory(base_, d).c_str(), nullptr);
  }
  void Write(const std::string& path, const std::string& text) { FileSystem().Replace(path, text); }

  void Load(const Date& d) {
    form().dayList.datumek.SetDate(d);
    form().dayList.datumekClick();
  }

  void MouseClick(HWND window, POINT p) { ASSERT_TRUE(test::MouseClick(app_, window, p)); }
  bool PumpUntil(const std::function<bool()>& done) { return test::PumpUntil(app_, done); }

  bool clockFails_ = false;
  ui::Application app_{"test"};
  test::WinTempFolder folder_{"tq8-daylist"};
  const std::string dir_ = folder_.dir();
  const std::string base_ = folder_.base();
  std::unique_ptr<Reporter> reporter_;
};

TEST_F(DayListTest, CountLabelCaptionAndBufferInEveryState) {
  const Date day{2024, 3, 12};
  const std::string header = "Date:;Time:;Interpret:;Song:;Album:;Length:;Karta:;FileName:\r\n";
  struct Case {
    const char* name;
    bool month;
    const char* dayLog;  // null: no day log
    const wchar_t* count;
    COLORREF colour;
    int rows;
  };
  const Case cases[] = {
      {"no month directory", false, nullptr, L"? složka měsíce chybí", RGB(255, 255, 255), 0},
      {"no day log", true, nullptr, L"0 záznamů", RGB(255, 154, 154), 0},
      {"no Global", true, "[Data]\r\n", L"záznam je poškozený", RGB(255, 154, 154), 0},
      {"no Items", true, "[Global]\r\n[Data]\r\n", L"0 záznamů", RGB(124, 252, 124), 0},
      {"negative Items", true, "[Global]\r\nItems=-2\r\n", L"-2 záznamů", RGB(124, 252, 124), 0},
      {"two records", true,
       "[Global]\r\nItems=2\r\n[Data]\r\nFileName_1=D:\\a\\x.mp3\r\nInterpret_1=Nezn\xE1m\xFD\r\n"
       "Song_1=S1\r\nAlbum_1=A1\r\nLength_1=225999\r\nPlayedTime_1=12.3.2024 8:05:09\r\nCard_2=x\r\n",
       L"2 záznamů", RGB(124, 252, 124), 2},
  };
  for (const Case& c : cases) {
    if (c.month) MakeMonth(day);
    if (c.dayLog) Write(DayLogPath(base_, day), c.dayLog);
    Load(day);
    EXPECT_EQ(form().dayList.pocet.Text(), c.count) << c.name;
    EXPECT_EQ(form().dayList.pocet.TextColour(), c.colour) << c.name;
    EXPECT_EQ(form().Caption(), ui::FromAnsi(base_ + "Logs\\2024\\03\\12.sng")) << c.name;
    EXPECT_EQ(form().dayList.report.RowCount(), c.rows) << c.name;
    EXPECT_TRUE(form().dayList.report.Visible()) << c.name << ": the list covers the please-wait label again";
    if (c.rows == 0) {
      EXPECT_EQ(form().dayList.Memo1.Text(), header) << c.name;
    }
  }
  // The last case's rows as the list shows them: texts from the file, converted from code page 1250.
  EXPECT_EQ(form().dayList.report.CellText(0, 0), L"D:\\a\\x.mp3");
  EXPECT_EQ(form().dayList.report.CellText(0, 1), L"8:05:09");
  EXPECT_EQ(form().dayList.report.CellText(0, 2), L"Neznámý");
  EXPECT_EQ(form().dayList.report.CellText(0, 5), L"0:03:45");
  EXPECT_EQ(form().dayList.report.CellText(0, 6), L"(no)");
  EXPECT_EQ(form().dayList.report.CellText(1, 2), L"?") << "a record with only a key no reader asks for";
  EXPECT_EQ(form().dayList.report.CellText(1, 3), L"");
  EXPECT_EQ(form().dayList.Memo1.Count(), 3u);
  EXPECT_EQ(form().dayList.Memo1.Lines()[1].substr(0, 10), "12.3.2024;");
}

TEST_F(DayListTest, TotalsUnderTheButtonsFollowEveryLoad) {
  const Date day{2024, 3, 12};
  MakeMonth(day);
  CreateDirectoryA((base_ + "Music").c_str(), nullptr);
  Write(base_ + "Music\\song.ini", "[Settings]\r\nReport=1\r\nLength=100999\r\n");
  Write(base_ + "Music\\jingle.ini", "[Settings]\r\nReport=0\r\nLength=9000\r\n");
  Write(DayLogPath(base_, day), "[Global]\r\nItems=4\r\n[Data]\r\nFileName_1=" + base_ +
                                    "Music\\song.mp3\r\nFileName_2=x.mp3\r\nLength_2=61000\r\nFileName_3=" + base_ +
                                    "Music\\song.mp3\r\nFileName_4=" + base_ + "Music\\jingle.mp3\r\n");
  Load(day);
  EXPECT_EQ(form().dayList.souhrn.Text(), L"Přehrání: 4, z toho do reportu 2, celkem 0:04:30");
  Load(Date{2024, 3, 11});
  EXPECT_EQ(form().dayList.souhrn.Text(), L"Přehrání: 0, z toho do reportu 0, celkem 0:00:00");
}

TEST_F(DayListTest, PlaysOnADriveThatCannotBeReachedAreSaidUnderTheList) {
  const Date day{2024, 3, 12};
  MakeMonth(day);
  // Q: is no drive of the test's system; the base folder's drive is there.
  Write(DayLogPath(base_, day), "[Global]\r\nItems=3\r\n[Data]\r\nFileName_1=Q:\\Hudba\\a.mp3\r\nFileName_2=" +
                                    base_ + "b.mp3\r\nFileName_3=q:\\Hudba\\c.mp3\r\n");
  Load(day);
  EXPECT_EQ(form().dayList.report.RowCount(), 3) << "the plays are listed with what the day log holds";
  EXPECT_EQ(form().dayList.nedostupne.Text(), L"Nedostupné: Q: (přehrání odtud jen podle denního záznamu)");
  Load(Date{2024, 3, 11});
  EXPECT_EQ(form().dayList.nedostupne.Text(), L"") << "the next day names no drive";
}

TEST_F(DayListTest, ALoadThatFailsShowsTheListAgain) {
  const Date day{2024, 3, 12};
  MakeMonth(day);
  Write(DayLogPath(base_, day), "[Global]\r\nItems=1\r\n[Data]\r\nFileName_1=x.mp3\r\n");
  clockFails_ = true;
  EXPECT_THROW(Load(day), std::runtime_error);
  EXPECT_TRUE(form().dayList.report.Visible()) << "the list covers the please-wait label again";
  EXPECT_EQ(form().dayList.report.RowCount(), 0);
  clockFails_ = false;
  Load(day);
  EXPECT_EQ(form().dayList.report.RowCount(), 1);
}

TEST_F(DayListTest, ReloadingTheSameDayRebuildsTheList) {
  const Date day{2024, 3, 12};
  MakeMonth(day);
  // Records without a song sidecar; each has its key line, so all of them are read.
  auto dayLog = [](int plays) {
    std::string text = "[Global]\r\nItems=" + std::to_string(plays) + "\r\n[Data]\r\n";
    for (int i = 1; i <= plays; ++i) text += "Song_" + std::to_string(i) + "=s\r\n";
    return text;
  };
  Write(DayLogPath(base_, day), dayLog(3));
  Load(day);
  Load(day);
  EXPECT_EQ(form().dayList.report.RowCount(), 3);
  EXPECT_EQ(form().dayList.Memo1.Count(), 4u);
  Write(DayLogPath(base_, day), dayLog(5));
  Load(day);  // a click reloads even without a change of date
  EXPECT_EQ(form().dayList.report.RowCount(), 5);
}

TEST_F(DayListTest, ListColumnsAndLooks) {
  const ui::ReportList& list = form().dayList.report;
  const wchar_t* headers[] = {L"", L"Čas:", L"Interpret:", L"Song:", L"Album:", L"Délka:", L"Karta:"};
  const int widths[] = {1, 70, 150, 180, 110, 70, 88};
  ASSERT_EQ(list.ColumnCount(), 7);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(list.ColumnHeader(i), headers[i]);
    EXPECT_EQ(list.ColumnWidthPx(i), ui::Scale(widths[i]));
  }
  EXPECT_EQ(SendMessageW(list.hwnd(), LVM_GETBKCOLOR, 0, 0), static_cast<LRESULT>(RGB(255, 255, 128)));
  EXPECT_EQ(form().dayList.GroupBox1.Background(), RGB(0, 64, 128));
  EXPECT_EQ(form().dayList.GroupBox1.Caption(), L" Denní report odehraných souborů: ");
  EXPECT_EQ(form().dayList.Label3.Text(), L"Čekejte prosím, zpracovávají se data...");
  // The please-wait label lies beneath the list.
  bool listFirst = false;
  for (HWND h = GetWindow(form().dayList.GroupBox1.hwnd(), GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
    if (h == list.hwnd()) listFirst = true;
    if (h == form().dayList.Label3.hwnd()) break;
  }
  EXPECT_TRUE(listFirst);
}

TEST_F(DayListTest, CsvButtonProposesTheDateAndSavesTheBuffer) {
  const Date day{2010, 3, 12};
  MakeMonth(day);
  Write(DayLogPath(base_, day), "[Global]\r\nItems=1\r\n[Data]\r\nSong_1=a;b\r\n");
  Load(day);
  form().dayList.datumek.SetDate(Date{2010, 4, 1});  // the name follows the calendar, the content the load
  std::wstring proposed;
  const std::string target = base_ + "out.csv";
  form().dayList.SaveDialog1.runner = [&](const ui::FileDialog& d) -> std::optional<std::wstring> {
    proposed = d.fileName;
    return ui::FromAnsi(target);
  };
  form().dayList.SRColorButton1.Click();
  EXPECT_EQ(proposed, L"2010.04.01.csv");
  const FileSystem::ReadResult saved = FileSystem().Read(target);
  ASSERT_EQ(saved.status, FileSystem::ReadStatus::kOk);
  EXPECT_EQ(saved.bytes, form().dayList.Memo1.Text());
  EXPECT_EQ(form().dayList.SaveDialog1.title, "CSV Export");
  EXPECT_EQ(form().dayList.SaveDialog1.defaultExt, "csv");
  EXPECT_TRUE(form().dayList.SaveDialog1.options.overwritePrompt);
  EXPECT_TRUE(form().dayList.SaveDialog1.options.noChangeDir);

  // Cancel writes nothing.
  DeleteFileA(target.c_str());
  form().dayList.SaveDialog1.runner = [](const ui::FileDialog&) { return std::optional<std::wstring>(); };
  form().dayList.SRColorButton1.Click();
  EXPECT_EQ(FileSystem().Read(target).status, FileSystem::ReadStatus::kMissing);
}

// The point of the calendar's client area that its hit test gives as the part wanted, or -1, -1.
POINT FindPart(HWND calendar, UINT part) {
  return test::FindCalendarPoint(calendar, [part](const MCHITTESTINFO& hit) { return hit.uHit == part; });
}

// Clicks queued while the window is busy: the list ends on the last day clicked, its rows those of
// that day's log.
TEST_F(DayListTest, QueuedClicksEndOnTheLastDayClicked) {
  const Date days[] = {{2024, 3, 5}, {2024, 3, 6}, {2024, 3, 20}};
  MakeMonth(days[0]);
  for (int k = 0; k < 3; ++k) {
    std::string log = "[Global]\r\nItems=" + std::to_string(k + 1) + "\r\n[Data]\r\n";
    for (int i = 1; i <= k + 1; ++i) log += "Song_" + std::to_string(i) + "=s\r\n";
    Write(DayLogPath(base_, days[k]), log);
  }
  Load({2024, 3, 12});
  // The start-up tick, which sets the calendar to today and then stops its timer, has come and gone.
  ASSERT_TRUE(PumpUntil([this] { return !form().Timer1.Enabled(); }));
  const HWND calendar = form().dayList.datumek.hwnd();
  for (const Date& day : days) {
    const POINT p = test::FindCalendarPoint(calendar, [&day](const MCHITTESTINFO& hit) {
      return hit.uHit == MCHT_CALENDARDATE && hit.st.wYear == day.year && hit.st.wMonth == day.month &&
             hit.st.wDay == day.day;
    });
    ASSERT_GE(p.x, 0);
    PostMessageW(calendar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    PostMessageW(calendar, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  }
  const std::wstring lastLog = ui::FromAnsi(DayLogPath(base_, days[2]));
  ASSERT_TRUE(PumpUntil([&] { return form().Caption() == lastLog; }));
  app_.ProcessMessages();
  EXPECT_EQ(form().dayList.datumek.DateValue(), days[2]);
  EXPECT_EQ(form().Caption(), lastLog);
  EXPECT_EQ(form().dayList.pocet.Text(), L"3 záznamů");
  EXPECT_EQ(form().dayList.report.RowCount(), 3);
  EXPECT_TRUE(form().dayList.report.Visible());
}

// The window keeps the sidecars it has read from load to load, and looks at each again at every load:
// one changed since shows its new texts, one gone shows the day log's.
TEST_F(DayListTest, EveryLoadSeesTheSidecarsAsTheyAreThen) {
  const Date day{2024, 3, 12};
  MakeMonth(day);
  const std::string music = base_ + "Music";
  CreateDirectoryA(music.c_str(), nullptr);
  Write(DayLogPath(base_, day), "[Global]\r\nItems=2\r\n[Data]\r\nFileName_1=" + music +
                                    "\\a.mp3\r\nInterpret_1=log a\r\nFileName_2=" + music +
                                    "\\b.mp3\r\nInterpret_2=log b\r\n");
  Write(music + "\\a.ini", "[Settings]\r\nArtist=First\r\n");
  Write(music + "\\b.ini", "[Settings]\r\nArtist=Stays\r\n");
  Load(day);
  ASSERT_EQ(form().dayList.LastLoad().rows.size(), 2u);
  EXPECT_EQ(form().dayList.LastLoad().rows[0].artist, "First");
  Write(music + "\\a.ini", "[Settings]\r\nArtist=Second, longer\r\n");
  DeleteFileA((music + "\\b.ini").c_str());
  Load(day);
  ASSERT_EQ(form().dayList.LastLoad().rows.size(), 2u);
  EXPECT_EQ(form().dayList.LastLoad().rows[0].artist, "Second, longer");
  EXPECT_EQ(form().dayList.LastLoad().rows[1].artist, "log b");
}

// The month arrows move the selected date and load the day it lands on, so the list, the calendar
// and the CSV name agree; a keyboard move changes the date without a load.
TEST_F(DayListTest, MouseClicksOnTheMonthArrowsLoadTheDayTheCalendarMovesTo) {
  const Date march{2024, 3, 12};
  const Date april{2024, 4, 12};
  MakeMonth(march);
  MakeMonth(april);
  Write(DayLogPath(base_, march), "[Global]\r\nItems=1\r\n[Data]\r\nSong_1=a\r\n");
  Write(DayLogPath(base_, april), "[Global]\r\nItems=2\r\n[Data]\r\nSong_1=a\r\nSong_2=b\r\n");
  Load(march);
  ASSERT_EQ(form().dayList.pocet.Text(), L"1 záznamů");
  const HWND calendar = form().dayList.datumek.hwnd();
  const std::wstring aprilLog = ui::FromAnsi(DayLogPath(base_, april));
  const std::wstring marchLog = ui::FromAnsi(DayLogPath(base_, march));

  const POINT next = FindPart(calendar, MCHT_TITLEBTNNEXT);
  ASSERT_GE(next.x, 0) << "no next-month arrow on the calendar";
  MouseClick(calendar, next);
  ASSERT_TRUE(PumpUntil([&] { return form().Caption() == aprilLog; })) << "the arrow's click loaded nothing";
  EXPECT_EQ(form().dayList.datumek.DateValue(), april);
  EXPECT_EQ(form().dayList.pocet.Text(), L"2 záznamů");
  EXPECT_EQ(form().dayList.report.RowCount(), 2);
  std::wstring proposed;
  form().dayList.SaveDialog1.runner = [&](const ui::FileDialog& d) -> std::optional<std::wstring> {
    proposed = d.fileName;
    return std::nullopt;
  };
  form().dayList.SRColorButton1.Click();
  EXPECT_EQ(proposed, L"2024.04.12.csv") << "the name of the day in the list";

  // Synthesised messages at the previous-month arrow: the same load, after the calendar has moved.
  const POINT prev = FindPart(calendar, MCHT_TITLEBTNPREV);
  ASSERT_GE(prev.x, 0);
  SendMessageW(calendar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(prev.x, prev.y));
  SendMessageW(calendar, WM_LBUTTONUP, 0, MAKELPARAM(prev.x, prev.y));
  EXPECT_EQ(form().Caption(), marchLog);
  EXPECT_EQ(form().dayList.pocet.Text(), L"1 záznamů");

  // A press released outside the calendar is no click on it.
  SendMessageW(calendar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(next.x, next.y));
  SendMessageW(calendar, WM_LBUTTONUP, 0, MAKELPARAM(-20, -20));
  EXPECT_EQ(form().dayList.datumek.DateValue(), april);
  EXPECT_EQ(form().Caption(), marchLog);

  // The today link: the calendar's own today, whatever the program's clock says.
  const POINT today = FindPart(calendar, MCHT_TODAYLINK);
  ASSERT_GE(today.x, 0);
  SendMessageW(calendar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(today.x, today.y));
  SendMessageW(calendar, WM_LBUTTONUP, 0, MAKELPARAM(today.x, today.y));
  SYSTEMTIME now{};
  GetLocalTime(&now);
  const Date systemToday{now.wYear, now.wMonth, now.wDay};
  EXPECT_EQ(form().dayList.datumek.DateValue(), systemToday);
  EXPECT_EQ(form().Caption(), ui::FromAnsi(DayLogPath(base_, systemToday)));
  Load(march);

  SetFocus(calendar);
  for (const WPARAM key : {VK_NEXT, VK_LEFT, VK_RETURN}) {
    SendMessageW(calendar, WM_KEYDOWN, key, 0);
    SendMessageW(calendar, WM_KEYUP, key, 0);
  }
  app_.ProcessMessages();
  EXPECT_EQ(form().Caption(), marchLog) << "keys are no click";
}

TEST_F(DayListTest, TabGoesFromTheCalendarAndListToTheButtonsFromLeftToRight) {
  TForm1& f = form();
  SetFocus(f.dayList.datumek.hwnd());
  const std::vector<HWND> order{f.dayList.report.hwnd(), f.SRColorButton2.hwnd(),
                                f.dayList.SRColorButton1.hwnd(), f.HledatBut.hwnd(),
                                f.KonecBut.hwnd(),               f.dayList.datumek.hwnd()};
  std::vector<HWND> seen;
  for (size_t i = 0; i < order.size(); ++i) {
    const HWND focus = GetFocus();
    PostMessageW(focus, WM_KEYDOWN, VK_TAB, 0);
    PostMessageW(focus, WM_KEYUP, VK_TAB, 0);
    app_.ProcessMessages();
    seen.push_back(GetFocus());
  }
  EXPECT_EQ(seen, order);
}

}  // namespace
}  // namespace tq8
