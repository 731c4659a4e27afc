// The main window's day list: the count label's states, the caption, the list and the CSV buffer
// after a load, read back from the real controls.
// clang-format off
#include <windows.h>
#include <shellapi.h>
#include <commctrl.h>
// clang-format on
#include <gtest/gtest.h>

#include <string>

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
    o.now = [] { return DateTime{{2024, 3, 12}, 10, 30, 0}; };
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
    form().datumek.SetDate(d);
    form().datumekClick(form().datumek);
  }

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
      {"no month directory", false, nullptr, L"?", RGB(255, 255, 255), 0},
      {"no day log", true, nullptr, L"0 záznamů", RGB(255, 0, 0), 0},
      {"no Items", true, "[Data]\r\n", L"0 záznamů", RGB(0, 128, 0), 0},
      {"negative Items", true, "[Global]\r\nItems=-2\r\n", L"-2 záznamů", RGB(0, 128, 0), 0},
      {"two records", true,
       "[Global]\r\nItems=2\r\n[Data]\r\nFileName_1=D:\\a\\x.mp3\r\nInterpret_1=Nezn\xE1m\xFD\r\n"
       "Song_1=S1\r\nAlbum_1=A1\r\nLength_1=225999\r\nPlayedTime_1=12.3.2024 8:05:09\r\nCard_2=x\r\n",
       L"2 záznamů", RGB(0, 128, 0), 2},
  };
  for (const Case& c : cases) {
    if (c.month) MakeMonth(day);
    if (c.dayLog) Write(DayLogPath(base_, day), c.dayLog);
    Load(day);
    EXPECT_EQ(form().pocet.Text(), c.count) << c.name;
    EXPECT_EQ(form().pocet.TextColour(), c.colour) << c.name;
    EXPECT_EQ(form().Caption(), ui::FromAnsi(base_ + "Logs\\2024\\03\\12.sng")) << c.name;
    EXPECT_EQ(form().report.RowCount(), c.rows) << c.name;
    EXPECT_TRUE(form().report.Visible()) << c.name << ": the list covers the please-wait label again";
    if (c.rows == 0) {
      EXPECT_EQ(form().Memo1.Text(), header) << c.name;
    }
  }
  // The last case's rows as the list shows them: texts from the file, converted from code page 1250.
  EXPECT_EQ(form().report.CellText(0, 0), L"D:\\a\\x.mp3");
  EXPECT_EQ(form().report.CellText(0, 1), L"8:05:09");
  EXPECT_EQ(form().report.CellText(0, 2), L"Neznámý");
  EXPECT_EQ(form().report.CellText(0, 5), L"0:03:45");
  EXPECT_EQ(form().report.CellText(0, 6), L"(no)");
  EXPECT_EQ(form().report.CellText(1, 2), L"?") << "a record with only a key no reader asks for";
  EXPECT_EQ(form().report.CellText(1, 3), L"");
  EXPECT_EQ(form().Memo1.Count(), 3u);
  EXPECT_EQ(form().Memo1.Lines()[1].substr(0, 10), "12.3.2024;");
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
  EXPECT_EQ(form().report.RowCount(), 3);
  EXPECT_EQ(form().Memo1.Count(), 4u);
  Write(DayLogPath(base_, day), dayLog(5));
  Load(day);  // a click reloads even without a change of date
  EXPECT_EQ(form().report.RowCount(), 5);
}

TEST_F(DayListTest, ListColumnsAndLooks) {
  const ui::ReportList& list = form().report;
  const wchar_t* headers[] = {L"", L"Čas:", L"Interpret:", L"Song:", L"Album:", L"Délka:", L"Karta:"};
  const int widths[] = {1, 70, 150, 180, 110, 70, 88};
  ASSERT_EQ(list.ColumnCount(), 7);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(list.ColumnHeader(i), headers[i]);
    EXPECT_EQ(list.ColumnWidthPx(i), ui::Scale(widths[i]));
  }
  EXPECT_EQ(SendMessageW(list.hwnd(), LVM_GETBKCOLOR, 0, 0), static_cast<LRESULT>(RGB(255, 255, 128)));
  EXPECT_EQ(form().GroupBox1.Background(), RGB(0, 64, 128));
  EXPECT_EQ(form().GroupBox1.Caption(), L" Denní report odehraných souborů: ");
  EXPECT_EQ(form().Label3.Text(), L"Čekejte prosím, zpracovávají se data...");
  // The please-wait label lies beneath the list.
  bool listFirst = false;
  for (HWND h = GetWindow(form().GroupBox1.hwnd(), GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
    if (h == list.hwnd()) listFirst = true;
    if (h == form().Label3.hwnd()) break;
  }
  EXPECT_TRUE(listFirst);
}

TEST_F(DayListTest, CsvButtonProposesTheDateAndSavesTheBuffer) {
  const Date day{2010, 3, 12};
  MakeMonth(day);
  Write(DayLogPath(base_, day), "[Global]\r\nItems=1\r\n[Data]\r\nSong_1=a;b\r\n");
  Load(day);
  form().datumek.SetDate(Date{2010, 4, 1});  // the name follows the calendar, the content the load
  std::wstring proposed;
  const std::string target = base_ + "out.csv";
  form().SaveDialog1.runner = [&](const ui::FileDialog& d) -> std::optional<std::wstring> {
    proposed = d.fileName;
    return ui::FromAnsi(target);
  };
  form().SRColorButton1.Click();
  EXPECT_EQ(proposed, L"2010.04.01.csv");
  const FileSystem::ReadResult saved = FileSystem().Read(target);
  ASSERT_EQ(saved.status, FileSystem::ReadStatus::kOk);
  EXPECT_EQ(saved.bytes, form().Memo1.Text());
  EXPECT_EQ(form().SaveDialog1.title, "CSV Export");
  EXPECT_EQ(form().SaveDialog1.defaultExt, "csv");
  EXPECT_TRUE(form().SaveDialog1.options.overwritePrompt);
  EXPECT_TRUE(form().SaveDialog1.options.noChangeDir);

  // Cancel writes nothing.
  DeleteFileA(target.c_str());
  form().SaveDialog1.runner = [](const ui::FileDialog&) { return std::optional<std::wstring>(); };
  form().SRColorButton1.Click();
  EXPECT_EQ(FileSystem().Read(target).status, FileSystem::ReadStatus::kMissing);
}

}  // namespace
}  // namespace tq8
