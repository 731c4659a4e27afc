// The program's start, base directory, first tick and window navigation, on the real windows.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/form1.h"
#include "app/reporter.h"
#include "playlog/file_system.h"
#include "playlog/playout.h"
#include "rights/export_window.h"
#include "rights/progress_window.h"
#include "tests/win/win_test_support.h"

namespace tq8 {
namespace {

constexpr DateTime kNow{{2024, 3, 12}, 10, 30, 0};

std::string CurrentDir() {
  char buffer[MAX_PATH];
  const DWORD n = GetCurrentDirectoryA(MAX_PATH, buffer);
  return std::string(buffer, n);
}

// A station folder under the temporary directory: BaseDir + Logs\yyyy\mm\dd.sng files on request.
class Station {
 public:
  const std::string& dir() const { return folder_.dir(); }
  std::string base() const { return folder_.base(); }

  void MakeMonth(const Date& d) const {
    CreateDirectoryA((base() + "Logs").c_str(), nullptr);
    CreateDirectoryA((base() + "Logs\\" + std::to_string(d.year)).c_str(), nullptr);
    CreateDirectoryA(MonthDirectory(base(), d).c_str(), nullptr);
  }
  // A day log with `plays` records of files without sidecars.
  void WriteDayLog(const Date& d, int plays) const {
    MakeMonth(d);
    std::string text = "[Global]\r\nItems=" + std::to_string(plays) + "\r\n[Data]\r\n";
    for (int i = 1; i <= plays; ++i) {
      const std::string n = std::to_string(i);
      text += "FileName_" + n + "=D:\\none\\song" + n + ".mp3\r\n";
      text += "Interpret_" + n + "=Interpret " + n + "\r\n";
      text += "Song_" + n + "=Song " + n + "\r\n";
      text += "Album_" + n + "=Album\r\n";
      text += "Length_" + n + "=225999\r\n";
      text += "PlayedTime_" + n + "=12.3.2024 8:0" + n + ":00\r\n";
    }
    FileSystem().Replace(DayLogPath(base(), d), text);
  }

 private:
  test::WinTempFolder folder_{"tq8-app"};
};

class AppTest : public ::testing::Test {
 protected:
  AppTest() : start_(CurrentDir()) {
    app.SetMessageBox([this](HWND, const std::wstring& text, const std::wstring&, UINT) {
      boxes.push_back(text);
      return IDOK;
    });
  }
  ~AppTest() override {
    reporter.reset();
    SetCurrentDirectoryA(start_.c_str());
  }

  StartOptions Options(std::vector<std::string> args = {}) {
    StartOptions o;
    o.args = std::move(args);
    o.now = [] { return kNow; };
    o.openWebPage = [this](const std::string& url) { opened.push_back(url); };
    o.desktopDirectory = [this] { return desktop; };
    o.setCurrentDirectory = [this](const std::string& dir) {
      changes.push_back(dir);
      return ui::SetCurrentDirectory(dir);
    };
    o.regional = RegionalSettings{};
    return o;
  }
  Reporter& Start(StartOptions o) {
    reporter = std::make_unique<Reporter>(app, std::move(o));
    reporter->Create();
    return *reporter;
  }
  // Runs the loop for a while, as the program would between user actions.
  void Pump(DWORD ms) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < ms && !app.Terminated()) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
      app.ProcessMessages();
    }
  }

  ui::Application app{"test"};
  std::unique_ptr<Reporter> reporter;
  std::vector<std::wstring> boxes;
  std::vector<std::string> opened;
  std::vector<std::string> changes;
  std::string desktop = "C:\\users\\operator\\Desktop";

 private:
  std::string start_;
};

// C:\TQ8 for the tests that need it; removed again when the test made it.
class FixedDirectory {
 public:
  FixedDirectory() : made_(CreateDirectoryA("C:\\TQ8", nullptr) != FALSE) {}
  ~FixedDirectory() {
    if (made_) RemoveDirectoryA("C:\\TQ8");
  }

 private:
  bool made_;
};

TEST_F(AppTest, BaseDirFollowsOnlyAnExactFirstArgumentC) {
  Station station;
  FixedDirectory fixed;
  struct Case {
    std::vector<std::string> args;
    bool fixedDirectory;
  };
  const Case cases[] = {
      {{}, false}, {{"C"}, true}, {{"c"}, false}, {{"x", "C"}, false}, {{"C:"}, false}, {{"C", "x"}, true},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += "[" + a + "]";
    ASSERT_TRUE(SetCurrentDirectoryA(station.dir().c_str()));
    changes.clear();
    Reporter& r = Start(Options(c.args));
    EXPECT_EQ(r.station().baseDir, c.fixedDirectory ? std::string("C:\\TQ8\\") : station.base()) << shown;
    EXPECT_EQ(changes, c.fixedDirectory ? std::vector<std::string>{"C:\\TQ8"} : std::vector<std::string>{})
        << shown;
    EXPECT_EQ(r.Form1().RunState, "START");
    reporter.reset();
  }
}

TEST_F(AppTest, MissingFixedDirectoryLeavesTheStartDirectory) {
  Station station;
  ASSERT_TRUE(SetCurrentDirectoryA(station.dir().c_str()));
  StartOptions o = Options({"C"});
  o.setCurrentDirectory = [this](const std::string& dir) {
    changes.push_back(dir);
    return ui::SetCurrentDirectory(dir + "\\does-not-exist");
  };
  Reporter& r = Start(std::move(o));
  EXPECT_EQ(changes, std::vector<std::string>{"C:\\TQ8"});
  EXPECT_EQ(r.station().baseDir, station.base());
  EXPECT_TRUE(boxes.empty()) << "nothing is reported";
}

TEST_F(AppTest, DriveRootKeepsItsSingleBackslash) {
  ASSERT_TRUE(SetCurrentDirectoryA("C:\\"));
  EXPECT_EQ(Start(Options()).station().baseDir, "C:\\");
}

TEST_F(AppTest, DesktopFolderStartsTheCsvDialog) {
  struct Case {
    std::string registry;
    std::wstring start;
  };
  const Case cases[] = {{"C:\\users\\operator\\Desktop", L"C:\\users\\operator\\Desktop\\"},
                        {"C:\\Desk\\", L"C:\\Desk\\"},
                        {"", L""}};
  for (const Case& c : cases) {
    desktop = c.registry;
    EXPECT_EQ(Start(Options()).Form1().dayList.SaveDialog1.initialDir, c.start) << c.registry;
    reporter.reset();
  }
}

TEST_F(AppTest, StartCreatesThreeFormsWithTheirFrames) {
  Reporter& r = Start(Options());
  EXPECT_EQ(app.Title(), L"Reporter for Talvora 8");
  EXPECT_EQ(app.MainForm(), &r.Form1()) << "Form1 is created first, so it is the main form";
  EXPECT_EQ(r.Form1().Caption(), L"Reporter for Talvora 8. built 3.");
  EXPECT_EQ(r.Form2().Caption(), L"Export do formátu OSA / Intergram");
  EXPECT_EQ(r.Form3().Caption(), L"Creating Report, please wait..");

  struct Frame {
    ui::Form* form;
    int width;
    int height;
    bool client;
    bool systemMenu;
    bool sizeable;
  };
  const Frame frames[] = {{&r.Form1(), 901, 742, true, true, false},
                          {&r.Form2(), 464, 476, true, false, false},
                          {&r.Form3(), 515, 299, false, false, true}};
  for (const Frame& f : frames) {
    EXPECT_FALSE(f.form->Visible()) << "no form shows before the loop";
    RECT rect{};
    if (f.client)
      GetClientRect(f.form->hwnd(), &rect);
    else
      GetWindowRect(f.form->hwnd(), &rect);
    EXPECT_EQ(rect.right - rect.left, ui::Scale(f.width));
    EXPECT_EQ(rect.bottom - rect.top, ui::Scale(f.height));
    const LONG_PTR style = GetWindowLongPtrW(f.form->hwnd(), GWL_STYLE);
    EXPECT_EQ((style & WS_SYSMENU) != 0, f.systemMenu);
    EXPECT_EQ((style & WS_THICKFRAME) != 0, f.sizeable);
    EXPECT_EQ(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0);
    EXPECT_EQ(f.form->Background(), RGB(208, 79, 19));
  }
  EXPECT_EQ(r.Form1().Timer1.Interval(), 10);
  EXPECT_TRUE(r.Form1().Timer1.Enabled());

  // Header and navigation controls where the layout puts them.
  TForm1& f = r.Form1();
  struct Place {
    const ui::Control* control;
    RECT at;
  };
  const Place places[] = {
      {&f.logo, ui::ScaleRect({57, 56, 152, 33})},
      {&f.Label1, ui::ScaleRect({276, 56, 447, 34})},
      {&f.Image2, ui::ScaleRect({744, 16, 105, 105})},
      {&f.SRColorButton2, ui::ScaleRect({32, 629, 286, 36})},
      {&f.KonecBut, ui::ScaleRect({736, 637, 142, 52})},
      {&f.Label2, ui::ScaleRect({8, 702, 362, 18})},
      {&f.dayList.GroupBox1, ui::ScaleRect({24, 120, 865, 505})},
      {&f.dayList.SRColorButton1, ui::ScaleRect({312, 629, 142, 36})},
  };
  for (const Place& p : places) {
    const RECT b = p.control->BoundsPx();
    EXPECT_EQ(b.left, p.at.left);
    EXPECT_EQ(b.top, p.at.top);
    EXPECT_EQ(b.right, p.at.right);
    EXPECT_EQ(b.bottom, p.at.bottom);
  }
  EXPECT_EQ(f.Label1.Text(), L"Reporter for Talvora 8");
  EXPECT_EQ(f.Label1.TextColour(), RGB(255, 255, 255));
  EXPECT_EQ(f.SRColorButton2.Caption(), L"Export do formátu OSA/Intergram");
  EXPECT_EQ(f.SRColorButton2.Colour(), RGB(255, 128, 0));
  EXPECT_EQ(f.KonecBut.Caption(), L"Konec!");
  EXPECT_EQ(f.KonecBut.Colour(), RGB(255, 0, 0));
  EXPECT_TRUE(f.Label2.FontDescOf().underline);
  EXPECT_EQ(f.Label2.TextColour(), RGB(0, 0, 255));
  // The hand only where a click does something: over the notice, not over the logo.
  const HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
  const auto cursorOver = [](const ui::Control& c) {
    SendMessageW(c.hwnd(), WM_SETCURSOR, reinterpret_cast<WPARAM>(c.hwnd()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    return GetCursor();
  };
  EXPECT_EQ(cursorOver(f.Label2), hand);
  EXPECT_NE(cursorOver(f.logo), hand);
  EXPECT_EQ(r.Form2().ZavriBut.Caption(), L"Zavřít");
  EXPECT_EQ(r.Form2().ZavriBut.BoundsPx().left, ui::Scale(200));
}

TEST_F(AppTest, FirstTickLoadsTodayExactlyOnce) {
  Station station;
  station.WriteDayLog(kNow.date, 2);
  ASSERT_TRUE(SetCurrentDirectoryA(station.dir().c_str()));
  Reporter& r = Start(Options());
  TForm1& f = r.Form1();
  f.dayList.datumek.SetDateTime(DateTime{{2001, 1, 1}, 7, 8, 9});

  f.Timer1Timer();
  EXPECT_EQ(f.RunState, "RUN");
  EXPECT_FALSE(f.Timer1.Enabled()) << "its work is done";
  EXPECT_EQ(f.dayList.datumek.DateValue(), kNow.date);
  EXPECT_EQ(f.dayList.datumek.DateTimeValue().hour, 7) << "setting the date keeps the calendar's time of day";
  EXPECT_EQ(f.Caption(), ui::FromAnsi(DayLogPath(station.base(), kNow.date)));
  EXPECT_EQ(f.dayList.report.RowCount(), 2);
  EXPECT_EQ(f.dayList.pocet.Text(), L"2 záznamů");

  // Later ticks change nothing, even when the day log grows and the calendar moves.
  station.WriteDayLog(kNow.date, 3);
  f.dayList.datumek.SetDate(Date{2024, 3, 1});
  f.Timer1Timer();
  f.Timer1Timer();
  EXPECT_EQ(f.dayList.report.RowCount(), 2);
  EXPECT_EQ(f.dayList.pocet.Text(), L"2 záznamů");
  EXPECT_EQ(f.dayList.datumek.DateValue(), (Date{2024, 3, 1}));
  EXPECT_FALSE(f.Timer1.Enabled());
}

TEST_F(AppTest, FirstTickComesFromTheRunningLoop) {
  Station station;
  station.WriteDayLog(kNow.date, 1);
  ASSERT_TRUE(SetCurrentDirectoryA(station.dir().c_str()));
  Reporter& r = Start(Options());
  TForm1& f = r.Form1();
  EXPECT_EQ(f.RunState, "START") << "no tick before the loop";
  f.Show();
  EXPECT_TRUE(test::PumpUntil(app, [&f] { return f.RunState == "RUN"; }));
  EXPECT_FALSE(f.Timer1.Enabled());
  EXPECT_EQ(f.dayList.report.RowCount(), 1);
  station.WriteDayLog(kNow.date, 4);
  Pump(1300);
  EXPECT_EQ(f.dayList.report.RowCount(), 1);
  EXPECT_TRUE(f.dayList.report.Visible());
}

TEST_F(AppTest, ExportWindowAndBackKeepsTheMainWindowAsItWas) {
  Station station;
  station.WriteDayLog(kNow.date, 3);
  ASSERT_TRUE(SetCurrentDirectoryA(station.dir().c_str()));
  Reporter& r = Start(Options());
  TForm1& f = r.Form1();
  f.Show();
  f.Timer1Timer();
  const std::wstring caption = f.Caption();
  const std::wstring count = f.dayList.pocet.Text();
  const std::string csv = f.dayList.Memo1.Text();
  const std::wstring cell = f.dayList.report.CellText(2, 3);
  int form2Shows = 0;
  r.Form2().OnShow = [&] {
    ++form2Shows;
    r.Form2().FormShow();
  };

  f.SRColorButton2.Click();
  EXPECT_TRUE(r.Form2().Visible());
  EXPECT_FALSE(f.Visible());
  EXPECT_EQ(form2Shows, 1);
  app.ProcessMessages();
  EXPECT_FALSE(app.Terminated()) << "hiding the main window does not end the program";

  r.Form2().ZavriBut.Click();
  EXPECT_TRUE(f.Visible());
  EXPECT_FALSE(r.Form2().Visible());
  EXPECT_TRUE(IsWindow(r.Form2().hwnd())) << "closing the export window only hides it";
  EXPECT_EQ(f.Caption(), caption);
  EXPECT_EQ(f.dayList.pocet.Text(), count);
  EXPECT_EQ(f.dayList.Memo1.Text(), csv);
  EXPECT_EQ(f.dayList.report.RowCount(), 3);
  EXPECT_EQ(f.dayList.report.CellText(2, 3), cell);

  f.SRColorButton2.Click();
  EXPECT_EQ(form2Shows, 2) << "the export window's show event runs on every showing";
}

TEST_F(AppTest, CloseBoxEndsTheProgramLikeKonec) {
  struct Case {
    const char* name;
    void (*close)(TForm1&);
  };
  const Case cases[] = {
      {"Konec!", [](TForm1& f) { f.KonecBut.Click(); }},
      {"WM_CLOSE", [](TForm1& f) { SendMessageW(f.hwnd(), WM_CLOSE, 0, 0); }},
      {"close box", [](TForm1& f) { SendMessageW(f.hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0); }},
  };
  for (const Case& c : cases) {
    ui::Application own("test");
    Reporter r(own, Options());
    r.Create();
    r.Form1().Show();
    c.close(r.Form1());
    EXPECT_EQ(r.Form1().hwnd(), nullptr) << c.name;
    own.ProcessMessages();
    EXPECT_TRUE(own.Terminated()) << c.name;
    EXPECT_TRUE(IsWindow(r.Form2().hwnd())) << "the other forms live until the program ends";
  }
}

TEST_F(AppTest, NoticeOpensTheWebPage) {
  Reporter& r = Start(Options());
  r.Form1().Show();
  const HWND label = r.Form1().Label2.hwnd();
  SendMessageW(label, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 5));
  SendMessageW(label, WM_LBUTTONUP, 0, MAKELPARAM(10, 5));
  EXPECT_EQ(opened, std::vector<std::string>{kWebAddress});
  EXPECT_TRUE(boxes.empty());
}

}  // namespace
}  // namespace tq8
