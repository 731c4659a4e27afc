// The export window and the progress window on the real windows: the refused range, what a run posts
// to the progress window (read back through the controls' own messages), "Skrýt" and "Status" clicked
// while a run goes on, the buttons during and after a run, the windows after a failed run, the default
// range on every showing, and the report file the run leaves.
// clang-format off
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>
#include <shlobj.h>
// clang-format on
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/form1.h"
#include "app/reporter.h"
#include "playlog/file_error.h"
#include "playlog/file_system.h"
#include "playlog/playout.h"
#include "rights/check_csv.h"
#include "rights/check_texts.h"
#include "rights/check_window.h"
#include "rights/export_window.h"
#include "rights/progress_window.h"
#include "tests/test_support.h"
#include "tests/win/win_test_support.h"

namespace tq8 {
namespace {

constexpr DateTime kNow{{2024, 3, 12}, 10, 30, 0};
constexpr Date kDay1{2024, 3, 10};
constexpr Date kDay2{2024, 3, 11};
constexpr Date kDay3{2024, 3, 12};
constexpr const wchar_t* kReversedRange = L"Zadané datum DO je menší, než datum OD.";
constexpr const wchar_t* kRunInProgress =
    L"Na této stanici právě běží jiný report. Zkuste to znovu, až doběhne.";

using ui::WindowText;

std::string CurrentDir() {
  char buffer[MAX_PATH];
  const DWORD n = GetCurrentDirectoryA(MAX_PATH, buffer);
  return std::string(buffer, n);
}

// Every message sent to a window of this thread, once the window has handled it. A progress bar's
// PBM_SETPOS marks the points of a run at which a test looks at the windows or acts.
class SentMessageHook {
 public:
  explicit SentMessageHook(std::function<void(const CWPRETSTRUCT&)> onMessage)
      : onMessage_(std::move(onMessage)) {
    current_ = this;
    hook_ = SetWindowsHookExW(WH_CALLWNDPROCRET, &Procedure, nullptr, GetCurrentThreadId());
  }
  ~SentMessageHook() {
    if (hook_) UnhookWindowsHookEx(hook_);
    current_ = nullptr;
  }
  bool ok() const { return hook_ != nullptr; }

 private:
  static LRESULT CALLBACK Procedure(int code, WPARAM wp, LPARAM lp) {
    if (code == HC_ACTION && current_) current_->onMessage_(*reinterpret_cast<const CWPRETSTRUCT*>(lp));
    return CallNextHookEx(nullptr, code, wp, lp);
  }
  static inline SentMessageHook* current_ = nullptr;
  std::function<void(const CWPRETSTRUCT&)> onMessage_;
  HHOOK hook_ = nullptr;
};

// A station folder: BaseDir, day logs and song sidecars beside audio paths under it, and a folder of
// its own that is the process's current directory during the test.
class Station {
 public:
  Station() { MakeDirectory(work()); }
  const std::string& dir() const { return folder_.dir(); }
  std::string base() const { return folder_.base(); }
  std::string work() const { return folder_.dir() + "\\work"; }
  std::string store() const { return ReportStorePath(base()); }
  std::string Song(const std::string& name) const { return base() + "Music\\" + name + ".mp3"; }

  static void MakeDirectory(const std::string& dir) { SHCreateDirectoryExA(nullptr, dir.c_str(), nullptr); }

  void Write(const std::string& path, const std::string& text) const {
    MakeDirectory(path.substr(0, path.rfind('\\')));
    FileSystem().Replace(path, text);
  }
  std::optional<std::string> Read(const std::string& path) const {
    FileSystem::ReadResult r = FileSystem().Read(path);
    if (r.status != FileSystem::ReadStatus::kOk) return std::nullopt;
    return r.bytes;
  }

  // A day log of the given audio paths, each with its own performer and title.
  void DayLog(const Date& d, const std::vector<std::string>& paths) const {
    std::string text = "[Global]\r\nItems=" + std::to_string(paths.size()) + "\r\n[Data]\r\n";
    for (size_t i = 1; i <= paths.size(); ++i) {
      const std::string n = std::to_string(i);
      text += "FileName_" + n + "=" + paths[i - 1] + "\r\n";
      text += "Interpret_" + n + "=Performer " + n + "\r\n";
      text += "Song_" + n + "=Title " + n + "\r\n";
      text += "Producer_" + n + "=Studio " + n + "\r\n";
    }
    Write(DayLogPath(base(), d), text);
  }
  void Sidecar(const std::string& audio, const std::string& settings) const {
    Write(SidecarPath(audio), "[Settings]\r\n" + settings);
  }

 private:
  test::WinTempFolder folder_{"tq8-rwin"};
};

// The windows as a run leaves them or finds them, read back from the controls.
struct Arrangement {
  bool form2 = false;
  bool form3 = false;
  bool repBut = false;
  bool zavriBut = false;
  bool stat = false;
  bool kontrola = false;
  bool waiting = false;
  bool operator==(const Arrangement&) const = default;
};
constexpr Arrangement kIdle{
    .form2 = true, .form3 = false, .repBut = true, .zavriBut = true, .stat = false, .kontrola = true};

std::ostream& operator<<(std::ostream& os, const Arrangement& a) {
  return os << "Form2 " << (a.form2 ? "shown" : "hidden") << ", Form3 " << (a.form3 ? "shown" : "hidden")
            << ", RepBut " << a.repBut << ", ZavriBut " << a.zavriBut << ", stat " << a.stat << ", Kontrola "
            << a.kontrola << ", waiting " << a.waiting;
}

class RightsWindowsTest : public ::testing::Test {
 protected:
  struct Box {
    std::wstring text;
    UINT type;
    Arrangement at;  // the windows when the box came up
  };

  RightsWindowsTest() : start_(CurrentDir()) {
    SetCurrentDirectoryA(station.work().c_str());
    app.SetMessageBox([this](HWND, const std::wstring& text, const std::wstring&, UINT type) {
      boxes.push_back({text, type, Windows()});
      return IDOK;
    });
    StartOptions o;
    o.now = [] { return kNow; };
    o.currentDirectory = [this] { return station.dir(); };
    o.desktopDirectory = [] { return std::string(); };
    o.openWebPage = [](const std::string&) {};
    o.regional = RegionalSettings{};
    reporter = std::make_unique<Reporter>(app, std::move(o));
    reporter->Create();
    // Every post reaches its control and every pump lets messages through, so that a test sees each
    // post and a click posted at one pump is handled there; the throttles have their own tests.
    form3().postInterval = std::chrono::steady_clock::duration::zero();
    form3().pumpInterval = std::chrono::steady_clock::duration::zero();
    form1().Show();
    form1().SRColorButton2Click();
  }
  ~RightsWindowsTest() override {
    reporter.reset();
    SetCurrentDirectoryA(start_.c_str());
  }

  TForm1& form1() { return reporter->Form1(); }
  TForm2& form2() { return reporter->Form2(); }
  TForm3& form3() { return reporter->Form3(); }

  Arrangement Windows() {
    return Arrangement{.form2 = IsWindowVisible(form2().hwnd()) != FALSE,
                       .form3 = IsWindowVisible(form3().hwnd()) != FALSE,
                       .repBut = IsWindowEnabled(form2().RepBut.hwnd()) != FALSE,
                       .zavriBut = IsWindowEnabled(form2().ZavriBut.hwnd()) != FALSE,
                       .stat = IsWindowEnabled(form2().stat.hwnd()) != FALSE,
                       .kontrola = IsWindowEnabled(form2().KontrolaBut.hwnd()) != FALSE,
                       .waiting = form2().BUWaitingGradient1.Running()};
  }

  // "celek 0/3 [1 from 3] aktualni 2/3 soubor=... pocet=..." from the controls' own messages.
  std::wstring Posts() {
    auto bar = [](const ui::ProgressBar& b) {
      const LRESULT low = SendMessageW(b.hwnd(), PBM_GETRANGE, TRUE, 0);
      const LRESULT high = SendMessageW(b.hwnd(), PBM_GETRANGE, FALSE, 0);
      const LRESULT pos = SendMessageW(b.hwnd(), PBM_GETPOS, 0, 0);
      return std::to_wstring(pos) + L"/" + (low == 0 ? L"" : std::to_wstring(low) + L"..") +
             std::to_wstring(high);
    };
    return L"celek " + bar(form3().celek) + L" [" + WindowText(form3().dny.hwnd()) + L"] aktualni " +
           bar(form3().aktualni) + L" soubor=" + WindowText(form3().soubor.hwnd()) + L" pocet=" +
           WindowText(form3().pocet.hwnd());
  }

  // The box that ends a successful run, for a report in the work folder.
  // "Report za období 10. 3. 2024 – 12. 3. 2024 byl uložen do souboru ...: 2 skladby."
  static std::wstring Done(const Date& from, const Date& to, const std::string& fullPath,
                           const wchar_t* songs) {
    auto day = [](const Date& d) {
      return std::to_wstring(d.day) + L". " + std::to_wstring(d.month) + L". " + std::to_wstring(d.year);
    };
    return L"Report za období " + day(from) + L" – " + day(to) + L" byl uložen do souboru „" +
           ui::FromAnsi(fullPath) + L"“: " + songs + L".";
  }
  // What the closing box adds for a range whose only day without records is kDay2.
  static constexpr const wchar_t* kDay2Missing =
      L"\nBez denního záznamu: 1 den (11. 3. 2024).\nPřed odesláním spusťte Kontrolu.";
  std::wstring Done(const Date& from, const Date& to, const wchar_t* songs) const {
    return Done(from, to, station.work() + "\\selector.prn", songs);
  }

  void Range(const Date& from, const Date& to) {
    form2().datumod.SetDate(from);
    form2().datumdo.SetDate(to);
  }
  // A key pressed on the focused control, through the message loop's dialog handling.
  void Key(WPARAM key) {
    const HWND focus = GetFocus();
    PostMessageW(focus, WM_KEYDOWN, key, 0);
    PostMessageW(focus, WM_KEYUP, key, 0);
    app.ProcessMessages();
  }
  // The controls that Tab reaches from the focused one, n presses.
  std::vector<HWND> TabWalk(int n) {
    std::vector<HWND> seen;
    for (int i = 0; i < n; ++i) {
      Key(VK_TAB);
      seen.push_back(GetFocus());
    }
    return seen;
  }

  // The button as the operator presses it: through the button's own click message.
  static void Press(const ui::ColorButton& button) { SendMessageW(button.hwnd(), BM_CLICK, 0, 0); }
  // A click that arrives while a run goes on: handled where the run lets messages through.
  static void PressLater(const ui::ColorButton& button) { PostMessageW(button.hwnd(), BM_CLICK, 0, 0); }

  // Calls atPosition(i) whenever the run posts a position i to aktualni: before play record i and as
  // entry line i is built. The position a new maximum re-applies is not the run's post.
  std::unique_ptr<SentMessageHook> AtEachPosition(std::function<void(int)> atPosition) {
    auto hook = std::make_unique<SentMessageHook>(
        [this, atPosition, rangeJustSet = false](const CWPRETSTRUCT& m) mutable {
          if (m.hwnd != form3().aktualni.hwnd()) return;
          if (m.message == PBM_SETRANGE32) rangeJustSet = true;
          if (m.message != PBM_SETPOS) return;
          if (std::exchange(rangeJustSet, false)) return;
          atPosition(static_cast<int>(m.wParam));
        });
    EXPECT_TRUE(hook->ok());
    return hook;
  }

  // A, B (not reportable), A on day 1; no day log on day 2; C, A on day 3.
  void ThreeDays() {
    station.Sidecar(a, "Report=1\r\nArtist=Artist A\r\nSong=Song A\r\nProducer=Label A\r\nLength=225999\r\n");
    station.Sidecar(b, "Report=0\r\n");
    station.Sidecar(c, "Report=1\r\nLength=62000\r\n");
    station.DayLog(kDay1, {a, b, a});
    station.DayLog(kDay3, {c, a});
  }

  Station station;
  ui::Application app{"test"};
  std::unique_ptr<Reporter> reporter;
  std::vector<Box> boxes;
  const std::string a = station.Song("A");
  const std::string b = station.Song("B");
  const std::string c = station.Song("C");

 private:
  std::string start_;
};

TEST_F(RightsWindowsTest, ControlsOfBothWindowsAsLaidOut) {
  struct Place {
    const char* name;
    const ui::Control* control;
    ui::Rect at;
  };
  TForm2& f2 = form2();
  TForm3& f3 = form3();
  const Place places[] = {
      {"Label1", &f2.Label1, {119, 16, 320, 34}},
      {"BUWaitingGradient1", &f2.BUWaitingGradient1, {24, 16, 81, 33}},
      {"GroupBox1", &f2.GroupBox1, {24, 64, 417, 281}},
      {"Label2", &f2.Label2, {24, 32, 169, 18}},
      {"Label3", &f2.Label3, {224, 32, 169, 18}},
      {"datumod", &f2.datumod, {16, 64, 185, 203}},
      {"datumdo", &f2.datumdo, {216, 64, 185, 203}},
      {"Label4", &f2.Label4, {24, 360, 121, 18}},
      {"RepBut", &f2.RepBut, {24, 400, 171, 57}},
      {"ZavriBut", &f2.ZavriBut, {200, 400, 121, 57}},
      {"stat", &f2.stat, {328, 400, 75, 33}},
      {"Form3 Label1", &f3.Label1, {4, 24, 95, 19}},
      {"soubor", &f3.soubor, {104, 24, 393, 41}},
      {"Form3 Label2", &f3.Label2, {45, 72, 110, 19}},
      {"Form3 Label3", &f3.Label3, {21, 96, 134, 19}},
      {"celek", &f3.celek, {8, 136, 489, 25}},
      {"aktualni", &f3.aktualni, {8, 168, 489, 17}},
      {"Skrýt", &f3.ZavriBut, {16, 199, 121, 57}},
  };
  for (const Place& p : places) {
    const RECT want = ui::ScaleRect(p.at);
    RECT got = p.control->BoundsPx();
    // The title's text is a few pixels wider than its box with some faces: the right-aligned label
    // grows leftwards to show it whole, never as far as the waiting bar beside it.
    if (p.control == &f2.Label1 && got.left < want.left) {
      EXPECT_GT(got.left, f2.BUWaitingGradient1.BoundsPx().right);
      got.left = want.left;
    }
    EXPECT_TRUE(EqualRect(&want, &got)) << p.name << ": " << got.left << "," << got.top << " "
                                        << got.right - got.left << "x" << got.bottom - got.top;
  }
  EXPECT_EQ(GetParent(f2.datumod.hwnd()), f2.GroupBox1.hwnd());
  EXPECT_EQ(GetParent(f2.Label3.hwnd()), f2.GroupBox1.hwnd());
  const RECT box = f2.VystupniSoubor.edit.BoundsPx();
  const RECT browse = f2.VystupniSoubor.browseButton.BoundsPx();
  EXPECT_EQ(box.left, ui::Scale(152));
  EXPECT_EQ(box.top, ui::Scale(360));
  EXPECT_EQ(browse.right - box.left, ui::Scale(289)) << "the box and its browse button share the width";

  struct Button {
    const ui::ColorButton* button;
    const wchar_t* caption;
    COLORREF colour;
    int fontHeight;
    bool enabled;
  };
  const Button buttons[] = {{&f2.RepBut, L"Reportovat", RGB(0, 255, 0), 19, true},
                            {&f2.ZavriBut, L"Zavřít", RGB(255, 0, 0), 19, true},
                            {&f2.stat, L"Status", RGB(255, 128, 0), 13, false},
                            {&f3.ZavriBut, L"Skrýt", RGB(255, 0, 0), 19, true}};
  for (const Button& bt : buttons) {
    EXPECT_EQ(bt.button->Caption(), bt.caption);
    EXPECT_EQ(bt.button->Colour(), bt.colour) << bt.caption;
    EXPECT_EQ(bt.button->FontDescOf().face, L"Arial") << bt.caption;
    EXPECT_EQ(bt.button->FontDescOf().height, bt.fontHeight) << bt.caption;
    EXPECT_TRUE(bt.button->FontDescOf().bold) << bt.caption;
    EXPECT_EQ(bt.button->Enabled(), bt.enabled) << bt.caption;
  }
  // Skrýt's 3-pixel bevel sets its caption further in than the default bevel does.
  const RECT client{0, 0, 121, 57};
  EXPECT_EQ(f3.ZavriBut.ComputeLayout(client, false).caption.left -
                f2.ZavriBut.ComputeLayout(client, false).caption.left,
            ui::Scale(3) - ui::Scale(2));

  struct Text {
    const ui::Label* label;
    const wchar_t* text;
    int fontHeight;
  };
  const Text texts[] = {{&f2.Label1, L"Report OSA / Intergram", 29},
                        {&f2.Label2, L"Datum OD:", 15},
                        {&f2.Label3, L"Datum DO:", 15},
                        {&f2.Label4, L"Výstupní soubor:", 15},
                        {&f3.Label1, L"Current File:", 16},
                        {&f3.soubor, L"?", 13},
                        {&f3.Label2, L"Files in report:", 16},
                        {&f3.pocet, L"?", 16},
                        {&f3.Label3, L"Processing days:", 16},
                        {&f3.dny, L"?", 16}};
  for (const Text& t : texts) {
    EXPECT_EQ(WindowText(t.label->hwnd()), t.text);
    EXPECT_EQ(t.label->FontDescOf().height, t.fontHeight) << t.text;
    EXPECT_TRUE(t.label->FontDescOf().bold) << t.text;
    EXPECT_EQ(t.label->FontDescOf().charset, EASTEUROPE_CHARSET) << t.text;
  }
  EXPECT_EQ(f2.GroupBox1.Caption(), L" Období reportu: ");
  EXPECT_EQ(f2.GroupBox1.Background(), RGB(255, 128, 64));
  EXPECT_EQ(f2.Label2.TextColour(), GetSysColor(COLOR_WINDOWTEXT));
  EXPECT_EQ(f3.soubor.TextColour(), RGB(255, 255, 255));
  EXPECT_EQ(WindowText(f2.VystupniSoubor.edit.hwnd()), L"selector.prn");
  EXPECT_FALSE(f2.BUWaitingGradient1.Running());
  EXPECT_EQ(f3.celek.Max(), 100);
  EXPECT_EQ(SendMessageW(f3.aktualni.hwnd(), PBM_GETRANGE, FALSE, 0), 100);
  EXPECT_EQ(SendMessageW(f3.celek.hwnd(), PBM_GETPOS, 0, 0), 0);
}

TEST_F(RightsWindowsTest, BrowseDialogPutsTheChosenPathInTheBox) {
  ui::FileNameBox& box = form2().VystupniSoubor;
  std::vector<std::wstring> offered;
  box.dialog.runner = [&](const ui::FileDialog& d) -> std::optional<std::wstring> {
    EXPECT_EQ(d.kind(), ui::FileDialog::Kind::kOpen);
    EXPECT_EQ(d.title, "Select Output");
    EXPECT_EQ(d.defaultExt, "prn");
    EXPECT_EQ(d.filterIndex, 1);
    EXPECT_EQ(d.FilterString(), std::wstring(L"TXT\0*.txt\0PRN\0*.prn\0ALL\0*.*\0\0", 29));
    const DWORD flags = d.Flags();
    EXPECT_TRUE(flags & OFN_HIDEREADONLY);
    EXPECT_TRUE(flags & OFN_ENABLESIZING);
    EXPECT_FALSE(flags & OFN_OVERWRITEPROMPT);
    EXPECT_FALSE(flags & OFN_NOCHANGEDIR) << "browsing may move the current directory";
    offered.push_back(d.fileName);
    if (offered.size() == 1) return std::nullopt;
    return std::wstring(L"C:\\Reports\\jaro.prn");
  };
  SendMessageW(box.browseButton.hwnd(), BM_CLICK, 0, 0);
  EXPECT_EQ(box.Text(), L"selector.prn") << "a cancel leaves the box";
  SendMessageW(box.browseButton.hwnd(), BM_CLICK, 0, 0);
  EXPECT_EQ(box.Text(), L"C:\\Reports\\jaro.prn");
  EXPECT_EQ(offered, (std::vector<std::wstring>{L"selector.prn", L"selector.prn"}));
}

TEST_F(RightsWindowsTest, EveryShowingOffersTheDefaultRange) {
  TForm2& f = form2();
  const Date from = kNow.date.AddDays(-90);
  EXPECT_EQ(f.datumod.DateValue(), from) << "set when the main window opened it";
  EXPECT_EQ(f.datumdo.DateValue(), kNow.date);
  EXPECT_EQ(from, (Date{2023, 12, 13}));

  f.datumod.SetDateTime(DateTime{{2001, 5, 6}, 7, 8, 9});
  f.datumdo.SetDate(Date{2001, 5, 7});
  f.Show();
  EXPECT_EQ(f.datumod.DateValue(), (Date{2001, 5, 6})) << "showing a visible window is no new showing";

  f.ZavriBut.Click();
  EXPECT_FALSE(f.Visible());
  form1().SRColorButton2Click();
  EXPECT_EQ(f.datumod.DateValue(), from);
  EXPECT_EQ(f.datumdo.DateValue(), kNow.date);
  EXPECT_EQ(f.datumod.DateTimeValue().hour, 7) << "the calendar keeps its time of day";
}

TEST_F(RightsWindowsTest, ReversedRangeIsRefusedWithAMessageAndNothingElse) {
  const std::string earlier = "[Global]\r\nItems=1\r\n[Data]\r\nFileName_1=x\r\n";
  station.Write(station.store(), earlier);
  ThreeDays();
  Range(kDay2, kDay1);

  Press(form2().RepBut);

  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, kReversedRange);
  EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK)) << "a plain box: no icon";
  EXPECT_EQ(boxes[0].at, kIdle);
  EXPECT_EQ(Windows(), kIdle);
  EXPECT_EQ(station.Read(station.store()), earlier) << "the store of the earlier run stays";
  EXPECT_FALSE(station.Read(station.work() + "\\selector.prn"));
  EXPECT_EQ(Posts(), L"celek 0/100 [?] aktualni 0/100 soubor=? pocet=?");
  EXPECT_EQ(form2().datumod.DateValue(), kDay2) << "the window keeps the operator's range";

  station.DayLog(kDay2, {});  // a day log without plays: the header alone
  Range(kDay2, kDay2);        // FROM equal to TO is a range of one day
  Press(form2().RepBut);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, Done(kDay2, kDay2, L"0 skladeb") + kDay2Missing) << "the run went through";
  EXPECT_EQ(Posts(), L"celek 0/1 [1 from 1] aktualni 0/0 soubor=? pocet=?");
}

// The run lets no message through before its first post: whatever of the progress window still
// waited to be painted then would stay black on the screen while the first day log is read.
TEST_F(RightsWindowsTest, TheProgressWindowIsPaintedWholeBeforeTheRunsFirstPost) {
  ThreeDays();
  Range(kDay1, kDay3);
  std::vector<std::wstring> unpainted;
  bool looked = false;
  SentMessageHook hook([&](const CWPRETSTRUCT& m) {
    if (looked || m.hwnd != form3().celek.hwnd() || m.message != PBM_SETRANGE32) return;
    looked = true;
    EXPECT_TRUE(IsWindowVisible(form3().hwnd()));
    std::vector<HWND> windows{form3().hwnd()};
    EnumChildWindows(
        form3().hwnd(),
        [](HWND child, LPARAM all) {
          reinterpret_cast<std::vector<HWND>*>(all)->push_back(child);
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    for (const HWND w : windows) {
      if (w == m.hwnd) continue;  // the post itself asks its bar for a repaint
      RECT waiting;
      if (GetUpdateRect(w, &waiting, FALSE)) {
        wchar_t name[64] = {};
        GetClassNameW(w, name, 64);
        unpainted.push_back(std::wstring(name) + L" \"" + WindowText(w) + L"\"");
      }
    }
  });
  ASSERT_TRUE(hook.ok());

  Press(form2().RepBut);

  EXPECT_TRUE(looked);
  EXPECT_EQ(unpainted, std::vector<std::wstring>{});
  EXPECT_EQ(boxes.size(), 1u);
}

// What the progress window shows before every play record and as every output line is built, with
// the windows and buttons at that moment.
TEST_F(RightsWindowsTest, RunPostsEachStepToTheProgressWindow) {
  ThreeDays();
  Range(kDay1, kDay3);
  std::vector<std::wstring> seen;
  std::vector<Arrangement> during;
  const auto hook = AtEachPosition([&](int) {
    seen.push_back(Posts());
    during.push_back(Windows());
  });

  Press(form2().RepBut);

  const std::wstring A = L"soubor=" + ui::FromAnsi(a);
  const std::wstring C = L"soubor=" + ui::FromAnsi(c);
  const std::vector<std::wstring> expected = {
      // day 1: A, B, A; the file and count show the record before
      L"celek 0/3 [1 from 3] aktualni 1/3 soubor=? pocet=?",
      L"celek 0/3 [1 from 3] aktualni 2/3 " + A + L" pocet=1",
      L"celek 0/3 [1 from 3] aktualni 3/3 " + A + L" pocet=1",
      // day 2 has no day log; day 3: C, A
      L"celek 2/3 [3 from 3] aktualni 1/2 " + A + L" pocet=1",
      L"celek 2/3 [3 from 3] aktualni 2/2 " + C + L" pocet=2",
      // the output phase: one position per entry line
      L"celek 2/3 [3 from 3] aktualni 1/2 " + A + L" pocet=2",
      L"celek 2/3 [3 from 3] aktualni 2/2 " + A + L" pocet=2",
  };
  EXPECT_EQ(seen, expected);
  const Arrangement running{
      .form2 = false, .form3 = true, .repBut = false, .zavriBut = false, .stat = true, .waiting = true};
  for (const Arrangement& at : during) EXPECT_EQ(at, running);

  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, Done(kDay1, kDay3, L"2 skladby") + kDay2Missing);
  EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK | MB_ICONINFORMATION));
  EXPECT_EQ(boxes[0].at, kIdle) << "the windows are back before the box";
  EXPECT_EQ(Windows(), kIdle);
  EXPECT_EQ(Posts(), expected.back()) << "the window keeps the last posts after the run";
}

// A bar position reaches its bar only once the interval since the bar's last one is over (at the
// post or at a pump); the last of a phase at once; a waiting one with a new maximum or when the posts
// end. Labels are set as they are posted.
TEST_F(RightsWindowsTest, BarPositionsWaitForTheIntervalButEachPhaseEndsOnItsLast) {
  using namespace std::chrono_literals;
  std::chrono::steady_clock::time_point now{};
  form3().postClock = [&now] { return now; };
  form3().postInterval = 30ms;
  const auto shown = [](const ui::ProgressBar& bar) {
    return static_cast<int>(SendMessageW(bar.hwnd(), PBM_GETPOS, 0, 0));
  };
  struct Step {
    int ms;  // the clock at the post
    const char* what;
    std::function<void(ProgressPosts&)> post;
    int celek;  // what the bars show after it
    int aktualni;
  };
  const Step steps[] = {
      {0, "days total", [](ProgressPosts& p) { p.DaysTotal(4); }, 0, 0},
      {0, "day 1: celek's first position", [](ProgressPosts& p) { p.DayStarted(1, 4); }, 0, 0},
      {0, "records total", [](ProgressPosts& p) { p.RecordsTotal(4); }, 0, 0},
      {0, "record 1: aktualni's first position", [](ProgressPosts& p) { p.RecordStarted(1); }, 0, 1},
      {5, "record 2 within the interval waits", [](ProgressPosts& p) { p.RecordStarted(2); }, 0, 1},
      {29, "a pump within the interval", [](ProgressPosts& p) { p.ProcessMessages(); }, 0, 1},
      {30, "the first pump after it", [](ProgressPosts& p) { p.ProcessMessages(); }, 0, 2},
      {31, "record 3 waits", [](ProgressPosts& p) { p.RecordStarted(3); }, 0, 2},
      {32, "record 4, the day's last", [](ProgressPosts& p) { p.RecordStarted(4); }, 0, 4},
      {33, "day 2 after celek's interval", [](ProgressPosts& p) { p.DayStarted(2, 4); }, 1, 4},
      {40, "day 3 within it waits", [](ProgressPosts& p) { p.DayStarted(3, 4); }, 1, 4},
      {41, "day 4, the last day", [](ProgressPosts& p) { p.DayStarted(4, 4); }, 3, 4},
      {41, "records total of day 4", [](ProgressPosts& p) { p.RecordsTotal(3); }, 3, 3},
      {50, "record 1 of day 4 waits", [](ProgressPosts& p) { p.RecordStarted(1); }, 3, 3},
      {51, "record 2 waits", [](ProgressPosts& p) { p.RecordStarted(2); }, 3, 3},
      {52, "a new maximum sets the waiting position first", [](ProgressPosts& p) { p.OutputStarted(5); }, 3,
       2},
      {53, "entry line 1 waits", [](ProgressPosts& p) { p.OutputLine(1); }, 3, 2},
  };
  {
    ProgressPosts posts(form3());
    for (const Step& step : steps) {
      now = std::chrono::steady_clock::time_point(std::chrono::milliseconds(step.ms));
      step.post(posts);
      EXPECT_EQ(shown(form3().celek), step.celek) << step.what;
      EXPECT_EQ(shown(form3().aktualni), step.aktualni) << step.what;
    }
  }
  EXPECT_EQ(shown(form3().aktualni), 1) << "the posts ended with entry line 1 waiting";
}

// Labels follow the bars' rule: a changed text waits for its own interval, the last of the day loop
// is set when the output starts, and a waiting one when the posts end.
TEST_F(RightsWindowsTest, LabelTextsWaitForTheIntervalButTheDayLoopEndsOnItsLast) {
  using namespace std::chrono_literals;
  std::chrono::steady_clock::time_point now{};
  form3().postClock = [&now] { return now; };
  form3().postInterval = 30ms;
  const auto text = [](const ui::Label& label) { return WindowText(label.hwnd()); };
  const std::wstring A = ui::FromAnsi(a);
  const std::wstring B = ui::FromAnsi(b);
  const std::wstring C = ui::FromAnsi(c);
  struct Step {
    int ms;
    const char* what;
    std::function<void(ProgressPosts&)> post;
    std::wstring soubor, pocet, dny;  // what the labels show after it
  };
  const Step steps[] = {
      {0, "day 1 of 3", [](ProgressPosts& p) { p.DayStarted(1, 3); }, L"?", L"?", L"1 from 3"},
      {1, "the first file", [&](ProgressPosts& p) { p.FileReportable(a); }, A, L"?", L"1 from 3"},
      {1, "the first entry", [](ProgressPosts& p) { p.EntryCreated(1); }, A, L"1", L"1 from 3"},
      {5, "a second file waits", [&](ProgressPosts& p) { p.FileReportable(b); }, A, L"1", L"1 from 3"},
      {6, "and its entry", [](ProgressPosts& p) { p.EntryCreated(2); }, A, L"1", L"1 from 3"},
      {20, "day 2 waits", [](ProgressPosts& p) { p.DayStarted(2, 3); }, A, L"1", L"1 from 3"},
      {31, "a pump after soubor's and pocet's interval", [](ProgressPosts& p) { p.ProcessMessages(); }, B,
       L"2", L"2 from 3"},
      {32, "a third file waits", [&](ProgressPosts& p) { p.FileReportable(c); }, B, L"2", L"2 from 3"},
      {33, "the last day at once", [](ProgressPosts& p) { p.DayStarted(3, 3); }, B, L"2", L"3 from 3"},
      {34, "the output starts", [](ProgressPosts& p) { p.OutputStarted(2); }, C, L"2", L"3 from 3"},
      {35, "a file posted after that waits", [&](ProgressPosts& p) { p.FileReportable(a); }, C, L"2",
       L"3 from 3"},
  };
  {
    ProgressPosts posts(form3());
    for (const Step& step : steps) {
      now = std::chrono::steady_clock::time_point(std::chrono::milliseconds(step.ms));
      step.post(posts);
      EXPECT_EQ(text(form3().soubor), step.soubor) << step.what;
      EXPECT_EQ(text(form3().pocet), step.pocet) << step.what;
      EXPECT_EQ(text(form3().dny), step.dny) << step.what;
    }
  }
  EXPECT_EQ(text(form3().soubor), A) << "the posts ended with it waiting";
}

// The run's pumps: once the pump interval has passed since the last one, or when a key or a mouse
// button waits at a check for input (at most one a millisecond); in between nothing is taken from
// the queue.
TEST_F(RightsWindowsTest, PumpsWaitForTheirIntervalUnlessInputIsWaiting) {
  using namespace std::chrono_literals;
  std::chrono::steady_clock::time_point now{};
  form3().postClock = [&now] { return now; };
  form3().pumpInterval = 10ms;
  form3().Show();
  const HWND target = form3().hwnd();
  const auto handled = [&] {
    MSG m;
    return !PeekMessageW(&m, target, WM_APP, WM_APP, PM_NOREMOVE);
  };
  struct Step {
    int ms;
    bool input;  // a key is put in the queue
    bool pumped;
  };
  // At the second step of 13 ms the key finds the millisecond's check made already.
  const Step steps[] = {{0, false, true},   {5, false, false}, {9, false, false},  {10, false, true},
                        {11, false, false}, {12, true, true},  {13, false, false}, {13, true, false},
                        {14, false, false}, {22, false, true}};
  ProgressPosts posts(form3());
  for (const Step& step : steps) {
    now = std::chrono::steady_clock::time_point(std::chrono::milliseconds(step.ms));
    PostMessageW(target, WM_APP, 0, 0);
    if (step.input) {
      INPUT key{};
      key.type = INPUT_KEYBOARD;
      key.ki.wVk = VK_SHIFT;
      ASSERT_EQ(SendInput(1, &key, sizeof key), 1u);
      key.ki.dwFlags = KEYEVENTF_KEYUP;
      ASSERT_EQ(SendInput(1, &key, sizeof key), 1u);
    }
    posts.ProcessMessages();
    EXPECT_EQ(handled(), step.pumped) << "at " << step.ms << " ms";
    app.ProcessMessages();
  }
}

// With a clock that never moves, only each control's first value and the last of every phase reach
// the controls: what the operator sees when a day, the range or the output ends is unchanged.
TEST_F(RightsWindowsTest, AFrozenClockStillEndsEveryPhaseOnItsLastPosition) {
  ThreeDays();
  Range(kDay1, kDay3);
  form3().postClock = [] { return std::chrono::steady_clock::time_point{}; };
  form3().postInterval = std::chrono::milliseconds(30);
  std::vector<std::wstring> seen;
  const auto hook = AtEachPosition([&](int) { seen.push_back(Posts()); });

  Press(form2().RepBut);

  const std::wstring A = L"soubor=" + ui::FromAnsi(a);
  const std::wstring C = L"soubor=" + ui::FromAnsi(c);
  EXPECT_EQ(seen, (std::vector<std::wstring>{
                      L"celek 0/3 [1 from 3] aktualni 1/3 soubor=? pocet=?",
                      L"celek 0/3 [1 from 3] aktualni 3/3 " + A + L" pocet=1",
                      // C and entry 2 wait; the day loop's end sets the last file and count
                      L"celek 2/3 [3 from 3] aktualni 2/2 " + A + L" pocet=1",
                      L"celek 2/3 [3 from 3] aktualni 2/2 " + A + L" pocet=2",
                  }));
  EXPECT_EQ(Windows(), kIdle);
}

TEST_F(RightsWindowsTest, HideAndStatusSwitchWindowsWhileTheRunGoesOn) {
  ThreeDays();
  Range(kDay1, kDay3);
  const Date defaultFrom = kNow.date.AddDays(-90);
  struct Step {
    int day;     // celek's position + 1
    int record;  // aktualni's position
    Arrangement at;
    Date from;  // datumod at that moment
  };
  std::vector<Step> steps;
  const auto hook = AtEachPosition([&](int record) {
    const int day = form3().celek.Position() + 1;
    steps.push_back({day, record, Windows(), form2().datumod.DateValue()});
    if (day == 1 && record == 2) PressLater(form3().ZavriBut);
    if (day == 3 && record == 1) {
      // Back on the export window: the operator moves the calendar and types another name.
      form2().datumod.SetDate(Date{2020, 1, 1});
      form2().VystupniSoubor.SetText("typed.prn");
      PressLater(form2().stat);
    }
  });

  Press(form2().RepBut);

  const Arrangement progress{
      .form2 = false, .form3 = true, .repBut = false, .zavriBut = false, .stat = true, .waiting = true};
  Arrangement back = progress;
  back.form2 = true;
  back.form3 = false;
  ASSERT_EQ(steps.size(), 7u);
  EXPECT_EQ(steps[0].at, progress);
  EXPECT_EQ(steps[1].at, progress);
  EXPECT_EQ(steps[2].at, back) << "Skrýt was handled before record 3";
  EXPECT_EQ(steps[2].from, defaultFrom) << "Form2 came back through its show event";
  EXPECT_EQ(steps[3].at, back);
  EXPECT_EQ(steps[4].at, progress) << "Status was handled before record 2 of day 3";
  EXPECT_EQ(steps[4].from, (Date{2020, 1, 1}));

  EXPECT_EQ(Windows(), kIdle);
  EXPECT_EQ(form2().datumod.DateValue(), defaultFrom) << "Form2 was hidden, so the end showed it anew";
  EXPECT_TRUE(station.Read(station.work() + "\\typed.prn")) << "the name is read at the output phase";
  EXPECT_FALSE(station.Read(station.work() + "\\selector.prn"));
  const std::string header = " 100324 120324\r\n";
  EXPECT_EQ(station.Read(station.work() + "\\typed.prn")->substr(0, header.size()), header)
      << "the range the run started with";
}

TEST_F(RightsWindowsTest, AfterHideTheExportWindowStaysAndKeepsItsCalendars) {
  ThreeDays();
  Range(kDay1, kDay3);
  bool pressed = false;
  const auto hook = AtEachPosition([&](int) {
    if (!pressed) {
      pressed = true;
      PressLater(form3().ZavriBut);
    } else if (IsWindowVisible(form2().hwnd())) {
      form2().datumdo.SetDate(Date{2024, 2, 2});
    }
  });

  Press(form2().RepBut);

  EXPECT_EQ(Windows(), kIdle);
  EXPECT_EQ(form2().datumdo.DateValue(), (Date{2024, 2, 2})) << "no new showing at the end";
  EXPECT_EQ(form2().datumod.DateValue(), kNow.date.AddDays(-90));
  EXPECT_TRUE(station.Read(station.work() + "\\selector.prn"));
}

TEST_F(RightsWindowsTest, ReportFileAndBuffersAfterARun) {
  ThreeDays();
  Range(kDay1, kDay3);
  Press(form2().RepBut);

  const std::optional<std::string> file = station.Read(station.work() + "\\selector.prn");
  ASSERT_TRUE(file) << "a relative name is taken against the current directory";
  const std::string a1 =
      " Song A                   0003 0003:45 Artist A                  Artist A             Label A         "
      "         \r\n";
  const std::string c1 =
      " Title 1                  0001 0001:02 Performer 1               Performer 1          Studio 1        "
      "         \r\n";
  EXPECT_EQ(*file, " 100324 120324\r\n" + a1 + c1);
  EXPECT_TRUE(station.Read(station.store())) << "the store stays on disk after the run";

  // A second run over a day log without reportable plays: what it does not post stays.
  station.DayLog(kDay2, {});
  Range(kDay2, kDay2);
  Press(form2().RepBut);
  EXPECT_EQ(Posts(), L"celek 0/1 [1 from 1] aktualni 0/0 soubor=" + ui::FromAnsi(a) + L" pocet=2");
  EXPECT_EQ(*station.Read(station.work() + "\\selector.prn"), " 110324 110324\r\n");
  EXPECT_FALSE(station.Read(station.store())) << "deleted and not made again";
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, Done(kDay2, kDay2, L"0 skladeb") + kDay2Missing);
}

// One plain box at the end of a run: the full path the report went to and the number of its songs,
// in the Czech form for that number.
TEST_F(RightsWindowsTest, AFinishedRunSaysWhereTheReportWentAndHowManySongsItLists) {
  std::vector<std::string> songs;
  for (const char* name : {"S1", "S2", "S3", "S4", "S5"}) {
    songs.push_back(station.Song(name));
    station.Sidecar(songs.back(), "Report=1\r\nLength=60000\r\n");
  }
  station.DayLog(kDay1, {songs[0]});
  station.DayLog(kDay2, songs);
  Station::MakeDirectory(station.work() + "\\sub");
  struct Case {
    const char* name;  // typed into VystupniSoubor
    Date to;
    std::wstring text;
  };
  const std::string absolute = station.base() + "jaro.prn";
  const Case cases[] = {
      {"selector.prn", kDay1, Done(kDay1, kDay1, L"1 skladba")},
      {"sub\\five", kDay2, Done(kDay1, kDay2, station.work() + "\\sub\\five", L"5 skladeb")},
      {absolute.c_str(), kDay2, Done(kDay1, kDay2, absolute, L"5 skladeb")},
  };
  for (const Case& c : cases) {
    boxes.clear();
    form2().VystupniSoubor.SetText(c.name);
    Range(kDay1, c.to);
    Press(form2().RepBut);
    ASSERT_EQ(boxes.size(), 1u) << c.name;
    EXPECT_EQ(boxes[0].text, c.text);
    EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK | MB_ICONINFORMATION)) << "the closing box informs";
    EXPECT_EQ(boxes[0].at, kIdle);
  }
}

TEST_F(RightsWindowsTest, FailedRunLeavesTheWindowsIdleAndNamesTheFileAndTheRange) {
  struct Case {
    const char* name;
    std::function<std::string()> prepare;  // returns the file the error must name
    const wchar_t* before;                 // the box, in Czech, around the file's name
    const wchar_t* after;
  };
  const Case cases[] = {
      {"output file in a missing folder",
       [this] {
         const std::string out = station.base() + "missing\\report.prn";
         form2().VystupniSoubor.SetText(out);
         return out;
       },
       L"Soubor „", L"“ nelze uložit: složka neexistuje."},
      {"output file named as a folder",
       [this] {
         const std::string out = station.base() + "Logs";
         form2().VystupniSoubor.SetText(out);
         return out;
       },
       L"„", L"“ je složka, zadejte název souboru."},
      {"read-only output file",
       [this] {
         const std::string out = station.base() + "kept.prn";
         station.Write(out, "old report");
         SetFileAttributesA(out.c_str(), FILE_ATTRIBUTE_READONLY);
         form2().VystupniSoubor.SetText(out);
         return out;
       },
       L"Soubor „", L"“ je jen pro čtení."},
      {"no output file name",
       [this] {
         form2().VystupniSoubor.SetText("");
         return std::string();
       },
       L"Zadejte název výstupního souboru.", L""},
      {"output file on a drive that does not exist",
       [this] {
         form2().VystupniSoubor.SetText("Q:\\report.prn");
         return std::string();
       },
       L"Jednotka Q: neexistuje.", L""},
      {"report store path is a directory",
       [this] {
         Station::MakeDirectory(station.store());
         return station.store();
       },
       L"Soubor „", L"“ nelze uložit: přístup byl odepřen."},
      {"earlier report store cannot be deleted",
       [this] {
         station.Write(station.store(), "[Global]\r\nItems=0\r\n");
         SetFileAttributesA(station.store().c_str(), FILE_ATTRIBUTE_READONLY);
         return station.store();
       },
       L"Pracovní soubor minulého reportu „",
       L"“ nelze smazat. Nový report začne, až půjde smazat: zkontrolujte, zda není jen pro čtení nebo "
       L"otevřený jiným programem."},
  };
  ThreeDays();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.clear();
    form2().VystupniSoubor.SetText("selector.prn");
    const std::string named = c.prepare();
    Range(kDay1, kDay3);

    Press(form2().RepBut);

    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              c.before + ui::FromAnsi(named) + c.after + L"\nZadané období: 10. 3. 2024 – 12. 3. 2024.")
        << "the box names the range that failed";
    EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK | MB_ICONSTOP));
    EXPECT_EQ(boxes[0].at, kIdle) << "the windows are back before the error box";
    EXPECT_EQ(Windows(), kIdle);
    EXPECT_EQ(form2().datumod.DateValue(), kDay1) << "the calendars keep the range that failed";
    EXPECT_EQ(form2().datumdo.DateValue(), kDay3);
    EXPECT_FALSE(station.Read(station.work() + "\\selector.prn"));

    SetFileAttributesA(station.store().c_str(), FILE_ATTRIBUTE_NORMAL);
    RemoveDirectoryA(station.store().c_str());
    DeleteFileA(station.store().c_str());
  }
  EXPECT_EQ(station.Read(station.base() + "kept.prn"), "old report");
  SetFileAttributesA((station.base() + "kept.prn").c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Another run of the station (another PC, a scheduled job) holds its lock: an error box naming the
// range, the windows idle again with that range, and nothing changed on disk.
TEST_F(RightsWindowsTest, ARunWhileAnotherRunsIsRefusedNamingItsRange) {
  const std::string earlier = "[Global]\r\nItems=1\r\n[Data]\r\nFileName_1=the other run's\r\n";
  station.Write(station.store(), earlier);
  ThreeDays();
  Range(kDay1, kDay3);
  std::optional<FileLock> other = FileSystem().TryLockExclusive(ReportLockPath(station.base()));
  ASSERT_TRUE(other.has_value());

  Press(form2().RepBut);

  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, std::wstring(kRunInProgress) + L"\nZadané období: 10. 3. 2024 – 12. 3. 2024.");
  EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK | MB_ICONSTOP));
  EXPECT_EQ(boxes[0].at, kIdle) << "the windows are back before the box";
  EXPECT_EQ(Windows(), kIdle);
  EXPECT_EQ(form2().datumod.DateValue(), kDay1) << "the calendars keep the refused range";
  EXPECT_EQ(form2().datumdo.DateValue(), kDay3);
  EXPECT_EQ(station.Read(station.store()), earlier);
  EXPECT_FALSE(station.Read(station.work() + "\\selector.prn"));

  other.reset();
  Press(form2().RepBut);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_TRUE(boxes[1].text.starts_with(L"Report za období ")) << boxes[1].text;
  EXPECT_TRUE(station.Read(station.work() + "\\selector.prn"));
}

// A report that would be short is not written: an error box says why in Czech and names the range,
// the windows are idle again and the earlier report file stays byte for byte.
TEST_F(RightsWindowsTest, AReportThatWouldBeShortIsRefusedNamingItsRangeAndNotWritten) {
  ThreeDays();
  const std::string report = station.work() + "\\selector.prn";
  const std::string earlier = " 010124 310124\r\n";
  station.Write(report, earlier);
  // Held open by another program that shares nothing.
  const std::string locked = station.Song("Locked");
  station.Sidecar(locked, "Report=1\r\n");
  struct Case {
    const char* name;
    Date from, to;
    std::function<void()> prepare;
    std::wstring text;  // the box's text, or its start
  };
  const Case cases[] = {
      {"no day log in the range", kDay2, kDay2, [] {},
       L"V zadaném období není žádný denní záznam.\nZadané období: 11. 3. 2024 – 11. 3. 2024."},
      {"a drive that does not exist", kDay1, kDay3, [this] { station.DayLog(kDay3, {"Q:\\Hudba\\x.mp3"}); },
       L"Report nebyl uložen: jednotka Q: není dostupná (není připojena?), a skladby z ní by v něm chyběly "
       L"(uvádí je denní záznam „" +
           ui::FromAnsi(DayLogPath(station.base(), kDay3)) + L"“).\nZadané období: 10. 3. 2024 – 12. 3. 2024."},
      {"a sidecar another program holds", kDay1, kDay3,
       [this, locked] {
         station.DayLog(kDay3, {a, locked});
       },
       L"Informační soubor „" + ui::FromAnsi(SidecarPath(locked)) +
           L"“ nelze přečíst: soubor používá jiný program. Report nebyl uložen.\nZadané období: 10. 3. 2024 – "
           L"12. 3. 2024."},
  };
  const HANDLE holder = CreateFileA(SidecarPath(locked).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.clear();
    c.prepare();
    Range(c.from, c.to);
    Press(form2().RepBut);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, c.text);
    EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK | MB_ICONSTOP));
    EXPECT_EQ(boxes[0].at, kIdle);
    EXPECT_EQ(Windows(), kIdle);
    EXPECT_EQ(form2().datumod.DateValue(), c.from) << "the calendars keep the refused range";
    EXPECT_EQ(station.Read(report), earlier);
  }
  CloseHandle(holder);
}

// A drive none of whose plays has an information file is said in the box that ends the run.
TEST_F(RightsWindowsTest, ADriveWithoutInformationFilesIsToldInTheBoxThatEndsTheRun) {
  ThreeDays();
  station.DayLog(kDay2, {"Z:\\no such folder\\jingle 1.mp3", "Z:\\no such folder\\jingle 2.mp3"});
  Range(kDay1, kDay3);
  Press(form2().RepBut);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text,
            Done(kDay1, kDay3, L"2 skladby") +
                L"\nŽádná ze skladeb přehraných z jednotky Z: (2 přehrání) nemá informační soubor, proto v "
                L"reportu nejsou.");
}

TEST_F(RightsWindowsTest, RefusedProducerWriteBacksAreToldInTheBoxThatEndsTheRun) {
  const std::string locked1 = station.Song("Locked1");
  const std::string locked2 = station.Song("Locked2");
  for (const std::string& song : {locked1, locked2}) {
    station.Sidecar(song, "Report=1\r\nProducer=Unknown\r\nOrigin=Arcona Records\r\n");
    SetFileAttributesA(SidecarPath(song).c_str(), FILE_ATTRIBUTE_READONLY);
  }
  try {
    FileSystem().Replace(SidecarPath(locked1), "x");
    GTEST_SKIP() << "a read-only file can be replaced here";
  } catch (const FileError&) {
  }
  station.DayLog(kDay1, {locked1, locked2, locked1});
  Range(kDay1, kDay1);

  Press(form2().RepBut);

  ASSERT_EQ(boxes.size(), 1u) << "one box, not two";
  EXPECT_EQ(boxes[0].text, Done(kDay1, kDay1, L"2 skladby") +
                               L"\nProducenta se nepodařilo zapsat do 2 informačních souborů.\n"
                               L"Soubor „" + ui::FromAnsi(SidecarPath(locked1)) + L"“ nelze uložit: přístup byl odepřen.");
  EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK | MB_ICONINFORMATION));
  EXPECT_EQ(boxes[0].at, kIdle);
  EXPECT_NE(station.Read(station.work() + "\\selector.prn")->find("Arcona Records"), std::string::npos)
      << "the run went on with the producer in memory";
  for (const std::string& song : {locked1, locked2})
    SetFileAttributesA(SidecarPath(song).c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Enter in the output box reports and Esc goes back, as the buttons would; Enter on a focused button
// clicks it; Tab goes through the window as it reads, the disabled "Status" left out.
TEST_F(RightsWindowsTest, EnterEscAndTabInTheExportWindow) {
  ThreeDays();
  TForm2& f = form2();
  Range(kDay1, kDay3);
  SetFocus(f.datumod.hwnd());
  const std::vector<HWND> order{f.datumdo.hwnd(),
                                f.VystupniSoubor.edit.hwnd(),
                                f.VystupniSoubor.browseButton.hwnd(),
                                f.RepBut.hwnd(),
                                f.ZavriBut.hwnd(),
                                f.KontrolaBut.hwnd(),
                                f.datumod.hwnd()};
  EXPECT_EQ(TabWalk(static_cast<int>(order.size())), order);

  SetFocus(f.datumod.hwnd());
  Key(VK_RETURN);
  EXPECT_TRUE(boxes.empty()) << "Enter on a calendar starts nothing";

  SetFocus(f.VystupniSoubor.edit.hwnd());
  Key(VK_RETURN);
  ASSERT_EQ(boxes.size(), 1u) << "Enter in the output box reports";
  EXPECT_EQ(boxes[0].text, Done(kDay1, kDay3, L"2 skladby") + kDay2Missing);

  Key(VK_ESCAPE);
  EXPECT_FALSE(f.Visible()) << "Esc is Zavřít";
  EXPECT_TRUE(form1().Visible());

  form1().SRColorButton2Click();
  Range(kDay1, kDay1);
  SetFocus(f.RepBut.hwnd());
  Key(VK_RETURN);
  ASSERT_EQ(boxes.size(), 2u) << "Enter on the focused Reportovat";
  EXPECT_EQ(boxes[1].text, Done(kDay1, kDay1, L"1 skladba"));
  SetFocus(f.ZavriBut.hwnd());
  Key(VK_RETURN);
  EXPECT_FALSE(f.Visible()) << "Enter on the focused Zavřít";
}

// The check window's rows as "severity section day record", one text a row.
std::vector<std::wstring> CheckRows(const TCheckForm& f) {
  std::vector<std::wstring> rows;
  for (int r = 0; r < f.nalezy.RowCount(); ++r) {
    std::wstring row;
    for (int c = 0; c < 4; ++c) row += (c ? L" " : L"") + f.nalezy.CellText(r, c);
    rows.push_back(row);
  }
  return rows;
}

// A small station with a finding in every section: the check window lists them errors first, counts
// each section, saves the check's CSV and closes on Esc; the check ran with the buttons off and the
// waiting bar on, and left every file as it was.
TEST_F(RightsWindowsTest, KontrolaListsEveryFindingErrorsFirstAndChangesNothing) {
  const std::string none = station.Song("NoSidecar");
  const std::string inc = station.Song("Incomplete");
  const std::string split1 = station.Song("Split1");
  const std::string split2 = station.Song("Split2");
  const std::string cut = station.Song("Cut");
  const std::string fill = station.Song("Fill");
  const std::string many = station.Song("Many");
  const std::string complete = "Producer=Studio\r\nLength=60000\r\n";
  station.Sidecar(inc, "Report=1\r\nArtist=A\r\nSong=Inc\r\nProducer=Studio\r\nLength=0\r\n");
  station.Sidecar(split1, "Report=1\r\nArtist=Same\r\nSong=Same\r\n" + complete);
  station.Sidecar(split2, "Report=1\r\nArtist=Same\r\nSong=Same\r\n" + complete);
  station.Sidecar(cut, "Report=1\r\nArtist=Cut\r\nSong=A title far longer than the field\r\n" + complete);
  const std::string fillSidecar = "[Settings]\r\nReport=0\r\nProducer=Unknown\r\nOrigin=Label\r\n";
  station.Write(SidecarPath(fill), fillSidecar);
  station.Sidecar(many, "Report=1\r\nArtist=M\r\nSong=Many\r\n" + complete);
  station.DayLog(kDay1, {none, inc, split1, split2, cut, fill});
  station.DayLog(kDay3, std::vector<std::string>(10000, many));
  Range(kDay1, kDay3);
  std::vector<Arrangement> during;
  form2().Label1.OnClick = [&] { during.push_back(Windows()); };
  PostMessageW(form2().Label1.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  PostMessageW(form2().Label1.hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(2, 2));

  Press(form2().KontrolaBut);

  ASSERT_EQ(during.size(), 1u) << "the check lets messages through";
  EXPECT_EQ(during[0], (Arrangement{.form2 = true, .waiting = true})) << "buttons off, the bar moving";
  EXPECT_EQ(Windows(), kIdle);
  EXPECT_TRUE(boxes.empty());
  EXPECT_FALSE(station.Read(station.store())) << "no report store";
  EXPECT_EQ(station.Read(SidecarPath(fill)), fillSidecar) << "no producer written";

  TCheckForm& f = reporter->CheckForm();
  ASSERT_TRUE(f.Visible());
  EXPECT_EQ(f.Caption(), L"Kontrola reportu");
  EXPECT_EQ(CheckRows(f), (std::vector<std::wstring>{
                              L"chyba 1 11.3.2024 ",      // no day log
                              L"chyba 3 10.3.2024 2",     // length 0:00:00
                              L"chyba 6 12.3.2024 1",     // 10000 plays
                              L"poznámka 2 10.3.2024 1",  // no sidecar
                              L"poznámka 4 10.3.2024 3",  // one song, two paths
                              L"poznámka 4 10.3.2024 4",  //
                              L"poznámka 5 10.3.2024 5",  // a title the report cuts
                              L"poznámka 7 10.3.2024 6",  // a producer the run fills in
                          }));
  EXPECT_EQ(f.nalezy.CellText(1, 4), ui::FromAnsi(inc));
  EXPECT_EQ(f.nalezy.CellText(1, 5), L"položka 1: „A“ / „Inc“: délka 0:00:00. Doplňte informační soubor.");
  EXPECT_EQ(f.nalezy.CellText(7, 4), ui::FromAnsi(SidecarPath(fill)));
  const wchar_t* headers[] = {L"závažnost", L"oddíl", L"den", L"záznam", L"soubor", L"popis"};
  for (int c = 0; c < 6; ++c) EXPECT_EQ(f.nalezy.ColumnHeader(c), headers[c]);
  EXPECT_EQ(f.souhrn.Text(), L"Nalezeno: 3 chyby, 5 poznámek.");
  std::vector<std::wstring> counts;
  const std::wstring& sections = f.oddily.Text();
  for (size_t at = 0; at != std::wstring::npos;) {
    const size_t end = sections.find(L'\n', at);
    const std::wstring line = sections.substr(at, end == std::wstring::npos ? end : end - at);
    counts.push_back(line.substr(0, line.find(L':')) + line.substr(line.rfind(L':')));
    at = end == std::wstring::npos ? end : end + 1;
  }
  EXPECT_EQ(counts,
            (std::vector<std::wstring>{L"1. chyba: 1 chyba", L"2. poznámka: 1 poznámka", L"3. chyba: 1 chyba",
                                       L"4. poznámka: 2 poznámky", L"5. poznámka: 1 poznámka", L"6. chyba: 1 chyba",
                                       L"7. poznámka: 1 poznámka"}));

  const std::string csv = station.base() + "check.csv";
  std::wstring proposed;
  f.SaveDialog.runner = [&](const ui::FileDialog& d) -> std::optional<std::wstring> {
    proposed = d.fileName;
    return ui::FromAnsi(csv);
  };
  Press(f.UlozitBut);
  EXPECT_EQ(proposed, L"kontrola-2024-03-10-2024-03-12.csv");
  EXPECT_EQ(station.Read(csv), CheckCsv(f.Result(), false, false, Language::kCzech));

  SetFocus(f.nalezy.hwnd());
  EXPECT_EQ(TabWalk(3), (std::vector<HWND>{f.UlozitBut.hwnd(), f.ZavriBut.hwnd(), f.nalezy.hwnd()}));
  Key(VK_ESCAPE);
  EXPECT_FALSE(f.Visible()) << "Esc closes the check window";
}

// Every kind of finding, as the check window shows it and saves it: Czech words around the files'
// texts, and the CSV the bytes of tq8report check --lang cs --format csv.
TEST_F(RightsWindowsTest, KontrolaSpeaksCzechForEveryKindOfFindingAndSavesTheToolsCsv) {
  const Date first{2024, 3, 25};
  const std::string complete = "Producer=Studio\r\nLength=60000\r\n";
  const std::vector<std::string> songs = {"NoSidecar", "Incomplete", "Split1",  "Split2",  "CutTitle",
                                          "CutBoth",   "CutSecond",  "CutProd", "FillOff", "FillOn"};
  std::vector<std::string> plays;
  for (const std::string& name : songs) plays.push_back(station.Song(name));
  station.Sidecar(plays[1], "Report=1\r\nArtist=\r\nSong=Unknown\r\nProducer=Unknown\r\nLength=0\r\n");
  station.Sidecar(plays[2], "Report=1\r\nArtist=Same\r\nSong=Same\r\n" + complete);
  station.Sidecar(plays[3], "Report=1\r\nArtist=Same\r\nSong=Same\r\n" + complete);
  station.Sidecar(plays[4], "Report=1\r\nArtist=T\r\nSong=A title far longer than the field\r\n" + complete);
  station.Sidecar(plays[5], "Report=1\r\nArtist=Performer with a very long name\r\nSong=B\r\n" + complete);
  station.Sidecar(plays[6], "Report=1\r\nArtist=Performer twenty-two c\r\nSong=C\r\n" + complete);
  station.Sidecar(plays[7],
                  "Report=1\r\nArtist=P\r\nSong=D\r\nProducer=A producer with a long name here\r\n"
                  "Length=60000\r\n");
  station.Sidecar(plays[8], "Report=0\r\nProducer=Unknown\r\nOrigin=Label\r\n");
  station.Sidecar(
      plays[9], "Report=1\r\nArtist=F\r\nSong=Fill\r\nProducer=Unknown\r\nOrigin=Label2\r\nLength=60000\r\n");
  const std::string many = station.Song("Many");
  station.Sidecar(many, "Report=1\r\nArtist=M\r\nSong=Many\r\n" + complete);
  plays.insert(plays.end(), 10000, many);
  station.DayLog(first, plays);
  station.Write(DayLogPath(station.base(), first.AddDays(1)), "[Global]\r\n[Data]\r\n");
  station.Write(DayLogPath(station.base(), first.AddDays(2)), "[Global]\r\nItems=x\r\n");
  station.Write(DayLogPath(station.base(), first.AddDays(3)), "[Global]\r\nItems=3\r\n");
  station.Write(DayLogPath(station.base(), first.AddDays(4)), "[Global]\r\nItems=0\r\n");
  const Date last{2024, 4, 1};  // day 31 has no day log, April no directory
  Range(first, last);

  Press(form2().KontrolaBut);

  TCheckForm& f = reporter->CheckForm();
  ASSERT_TRUE(f.Visible());
  // severity, section, day, record, description
  const std::vector<std::wstring> expected = {
      L"chyba|1|26.3.2024||Denní záznam bez přehrání (chybí Items): den bude v reportu chybět.",
      L"chyba|1|27.3.2024||Denní záznam bez přehrání (Items „x“ není číslo): den bude v reportu chybět.",
      L"chyba|1|28.3.2024||Denní záznam je poškozený (nemá oddíl [Data]): den bude v reportu chybět.",
      L"chyba|1|29.3.2024||Denní záznam bez přehrání (Items=0): den bude v reportu chybět.",
      L"chyba|1|30.3.2024||Den bez denního záznamu: v reportu bude chybět.",
      L"chyba|1|31.3.2024||Den bez denního záznamu: v reportu bude chybět.",
      L"chyba|1|1.4.2024||Chybí složka měsíce (1 den rozsahu): tyto dny budou v reportu chybět.",
      L"chyba|3|25.3.2024|2|položka 1: „“ / „Unknown“: producent zůstane „Unknown“, interpret chybí, název "
      L"je "
      L"„Unknown“, délka 0:00:00. Doplňte informační soubor.",
      L"chyba|6|25.3.2024|11|položka 9: „M“ / „Many“: 10\u00a0000 přehrání, jeho řádek má 112 znaků místo 111.",
      L"poznámka|2|25.3.2024|1|Skladba bez informačního souboru, 1 přehrání: „Performer 1“ / „Title 1“. Do "
      L"reportu se nedostane.",
      L"poznámka|4|25.3.2024|3|položka 2: „Same“ / „Same“, jedna z 2 cest: v reportu jako samostatné "
      L"položky.",
      L"poznámka|4|25.3.2024|4|položka 3: „Same“ / „Same“, jedna z 2 cest: v reportu jako samostatné "
      L"položky.",
      L"poznámka|5|25.3.2024|5|položka 4: název „A title far longer than the field“ se zkrátí na „A title "
      L"far "
      L"longer than “.",
      L"poznámka|5|25.3.2024|6|položka 5: interpret „Performer with a very long name“ se zkrátí na "
      L"„Performer "
      L"with a very lon“ a „Performer with a ver“.",
      L"poznámka|5|25.3.2024|7|položka 6: interpret „Performer twenty-two c“ se ve druhém poli zkrátí na "
      L"„Performer twenty-two“.",
      L"poznámka|5|25.3.2024|8|položka 7: producent „A producer with a long name here“ se zkrátí na „A "
      L"producer with a long na“.",
      L"poznámka|7|25.3.2024|9|Producent „Unknown“ se doplní na „Label“ (skladba se nereportuje).",
      L"poznámka|7|25.3.2024|10|Producent „Unknown“ se doplní na „Label2“.",
  };
  std::vector<std::wstring> shown;
  for (int row = 0; row < f.nalezy.RowCount(); ++row) {
    std::wstring line;
    for (int column : {0, 1, 2, 3, 5}) line += (column == 0 ? L"" : L"|") + f.nalezy.CellText(row, column);
    shown.push_back(line);
  }
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(f.souhrn.Text(), L"Nalezeno: 9 chyb, 9 poznámek.");
  EXPECT_TRUE(
      f.oddily.Text().starts_with(L"1. chyba: Dny bez denního záznamu, měsíce bez složky, denní záznamy bez "
                                  L"přehrání nebo nečitelné: 7 chyb\n2. "
                                  L"poznámka: "))
      << f.oddily.Text();

  const std::string csv = station.base() + "kontrola.csv";
  f.SaveDialog.runner = [&](const ui::FileDialog&) -> std::optional<std::wstring> {
    return ui::FromAnsi(csv);
  };
  Press(f.UlozitBut);
  const std::optional<std::string> saved = station.Read(csv);
  ASSERT_TRUE(saved);
  EXPECT_TRUE(
      saved->starts_with(Utf8ToCp1250("oddíl;závažnost;den;záznam;soubor;popis\r\n1;chyba;2024-03-26;;")))
      << *saved;
  const test::ToolRun tool =
      test::RunTq8report("check --lang cs --format csv --base " + test::Quoted(station.dir()) +
                         " --from 2024-03-25 --to 2024-04-01");
  EXPECT_EQ(tool.exitCode, 1) << tool.err;
  EXPECT_EQ(tool.out, *saved) << "the bytes of tq8report check --lang cs --format csv";
}

// A dialog or a message box is modal for the whole program: while one is open over the check window,
// the export window takes no click, so no check or run can start under it.
TEST_F(RightsWindowsTest, ADialogOverTheCheckWindowLeavesEveryOtherWindowDead) {
  ThreeDays();
  Range(kDay1, kDay3);
  Press(form2().KontrolaBut);
  TCheckForm& f = reporter->CheckForm();
  ASSERT_TRUE(f.Visible());
  // Side by side, so that a click on "Kontrola" lands on the export window.
  SetWindowPos(form2().hwnd(), nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  SetWindowPos(f.hwnd(), nullptr, 520, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  int checks = 0;  // each check starts by telling its first day
  SentMessageHook started([&](const CWPRETSTRUCT& m) {
    if (m.hwnd == form2().stavKontroly.hwnd() && m.message == WM_SETTEXT &&
        std::wstring(reinterpret_cast<const wchar_t*>(m.lParam)).starts_with(L"Kontrola čte den 1 "))
      ++checks;
  });
  ASSERT_TRUE(started.ok());
  struct Seen {
    bool form1, form2, form3, check;
  };
  std::vector<Seen> seen;
  const auto look = [&] {
    seen.push_back({IsWindowEnabled(form1().hwnd()) != FALSE, IsWindowEnabled(form2().hwnd()) != FALSE,
                    IsWindowEnabled(form3().hwnd()) != FALSE, IsWindowEnabled(f.hwnd()) != FALSE});
  };
  const std::string csv = station.base() + "k.csv";
  f.SaveDialog.runner = [&](const ui::FileDialog&) -> std::optional<std::wstring> {
    look();
    RECT r{};
    GetClientRect(form2().KontrolaBut.hwnd(), &r);
    EXPECT_TRUE(test::MouseClick(app, form2().KontrolaBut.hwnd(), POINT{r.right / 2, r.bottom / 2}));
    return ui::FromAnsi(csv);
  };
  Press(f.UlozitBut);
  app.SetMessageBox([&](HWND, const std::wstring&, const std::wstring&, UINT) {
    look();
    return IDOK;
  });
  Range(kDay3, kDay1);
  Press(form2().KontrolaBut);  // the reversed range's box, over the export window

  ASSERT_EQ(seen.size(), 2u);
  EXPECT_FALSE(seen[0].form1 || seen[0].form2 || seen[0].form3) << "the dialog's owner alone is live";
  EXPECT_FALSE(seen[1].form1 || seen[1].check || seen[1].form3) << "the box's owner alone is live";
  EXPECT_EQ(checks, 0) << "the click on Kontrola under the dialog did nothing";
  EXPECT_TRUE(station.Read(csv)) << "the dialog's own choice is saved";
  for (const HWND window : {form1().hwnd(), form2().hwnd(), form3().hwnd(), f.hwnd()})
    EXPECT_TRUE(IsWindowEnabled(window)) << "every window is live again";

  // The same click with no dialog open starts a check.
  Range(kDay1, kDay3);
  RECT r{};
  GetClientRect(form2().KontrolaBut.hwnd(), &r);
  ASSERT_TRUE(test::MouseClick(app, form2().KontrolaBut.hwnd(), POINT{r.right / 2, r.bottom / 2}));
  EXPECT_EQ(checks, 1) << "the click reaches the button when nothing is modal";
}

// While a check reads, the export window tells which day of how many, and the check window, whose
// result it is about to replace, takes no input.
TEST_F(RightsWindowsTest, KontrolaShowsTheDayItReadsAndHoldsTheCheckWindow) {
  ThreeDays();
  Range(kDay1, kDay3);
  Press(form2().KontrolaBut);
  TCheckForm& f = reporter->CheckForm();
  ASSERT_TRUE(f.Visible());
  std::vector<std::wstring> texts;
  std::vector<bool> checkLive;
  SentMessageHook hook([&](const CWPRETSTRUCT& m) {
    if (m.hwnd != form2().stavKontroly.hwnd() || m.message != WM_SETTEXT) return;
    texts.push_back(reinterpret_cast<const wchar_t*>(m.lParam));
    checkLive.push_back(IsWindowEnabled(f.hwnd()) != FALSE);
  });
  ASSERT_TRUE(hook.ok());
  Press(form2().KontrolaBut);
  EXPECT_EQ(texts, (std::vector<std::wstring>{L"Kontrola čte den 1 z 3", L"Kontrola čte den 2 z 3",
                                              L"Kontrola čte den 3 z 3", L""}));
  EXPECT_EQ(checkLive, (std::vector<bool>{false, false, false, false}));
  EXPECT_TRUE(IsWindowEnabled(f.hwnd()));
}

// Alt+F4 on the progress window during a run does what "Skrýt" does: the export window comes back
// and the run goes on; on the export window it does what "Zavřít" does, and nothing during a run.
TEST_F(RightsWindowsTest, AltF4OnTheProgressWindowIsSkryt) {
  ThreeDays();
  Range(kDay1, kDay3);
  std::vector<Arrangement> after;
  auto hook = AtEachPosition([&](int i) {
    if (!after.empty() || i != 1) return;
    SendMessageW(form3().hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);  // what Alt+F4 becomes
    after.push_back(Windows());
    SendMessageW(form2().hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
    after.push_back(Windows());
  });
  Press(form2().RepBut);
  const Arrangement running{.form2 = true, .stat = true, .waiting = true};
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0], running) << "Form3 hidden, Form2 shown, the run going on";
  EXPECT_EQ(after[1], running) << "Alt+F4 on the export window does nothing during a run";
  EXPECT_EQ(Windows(), kIdle);
  EXPECT_TRUE(station.Read(station.work() + "\\selector.prn")) << "the run ended with its report";

  SendMessageW(form2().hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_FALSE(form2().Visible());
  EXPECT_TRUE(form1().Visible()) << "outside a run Alt+F4 is Zavřít";
}

// A window that opens takes the keyboard at its first control, with the focus mark shown at once.
TEST_F(RightsWindowsTest, AnOpeningWindowFocusesItsFirstControlWithItsMark) {
  const auto marked = [](const ui::Form& form) {
    return (SendMessageW(form.hwnd(), WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS) == 0;
  };
  EXPECT_EQ(GetFocus(), form2().datumod.hwnd());
  EXPECT_TRUE(marked(form2()));
  ThreeDays();
  Range(kDay1, kDay3);
  std::vector<HWND> focus;
  auto hook = AtEachPosition([&](int i) {
    if (!focus.empty() || i != 1) return;
    focus.push_back(GetFocus());
    PressLater(form3().ZavriBut);
  });
  Press(form2().RepBut);
  ASSERT_EQ(focus.size(), 1u);
  EXPECT_EQ(focus[0], form3().ZavriBut.hwnd()) << "the progress window's one button";
  EXPECT_TRUE(marked(form3()));
  form2().ZavriButClick();
  EXPECT_EQ(GetFocus(), form1().dayList.datumek.hwnd());
  EXPECT_TRUE(marked(form1()));
}

// Above the list the range is one bar a day: plays as height, a day that adds nothing in the error
// colour, a day of plays none of them reportable in grey, the first of a month labelled.
TEST_F(RightsWindowsTest, KontrolaDrawsTheRangeAsOneBarADay) {
  station.Sidecar(a, "Report=1\r\nArtist=Artist A\r\nSong=Song A\r\nProducer=Label A\r\nLength=225999\r\n");
  station.Sidecar(b, "Report=0\r\n");
  // Section 2 gets an error (a damaged information file) and a note (a song without one).
  station.Write(SidecarPath(c), "\x01\x02 no section");
  station.DayLog({2024, 2, 28}, {a, a, c, station.Song("NoSidecar")});
  station.DayLog({2024, 2, 29}, {b});
  station.Write(DayLogPath(station.base(), {2024, 3, 2}), "[Global]\r\nItems=0\r\n");
  station.DayLog({2024, 3, 3}, {a, b, a, a});
  Range({2024, 2, 28}, {2024, 3, 3});
  Press(form2().KontrolaBut);
  TCheckForm& f = reporter->CheckForm();
  ASSERT_TRUE(f.Visible());
  struct Expected {
    double height;
    COLORREF colour;
    const char* label;
  };
  const COLORREF green = RGB(0, 128, 0), grey = RGB(150, 150, 150), red = RGB(255, 0, 0);
  const Expected expected[] = {
      {1.0, green, "28.2.2024"}, {0.25, grey, ""}, {1.0, red, "1.3.2024"}, {1.0, red, ""}, {1.0, green, ""},
  };
  const std::vector<ui::Bar>& bars = f.dny.Bars();
  ASSERT_EQ(bars.size(), std::size(expected)) << "one bar per day of the range";
  for (size_t k = 0; k < bars.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_DOUBLE_EQ(bars[k].height, expected[k].height);
    EXPECT_EQ(bars[k].colour, expected[k].colour);
    EXPECT_EQ(bars[k].label, expected[k].label);
  }
  // Laid out side by side, each its own columns, over the strip's width.
  RECT client{};
  GetClientRect(f.dny.hwnd(), &client);
  const ui::BarStrip::Layout layout = f.dny.ComputeLayout(client);
  ASSERT_EQ(layout.bars.size(), bars.size());
  for (size_t k = 1; k < layout.bars.size(); ++k) EXPECT_LE(layout.bars[k - 1].right, layout.bars[k].left);
  EXPECT_GT(layout.bars.back().right, client.right * 9 / 10);
  // The legend names the three colours, under the labels and inside the strip.
  ASSERT_EQ(f.dny.Legend().size(), 3u);
  EXPECT_EQ(f.dny.Legend()[0].colour, green);
  EXPECT_EQ(f.dny.Legend()[1].colour, grey);
  EXPECT_EQ(f.dny.Legend()[2].colour, red);
  EXPECT_GE(layout.legend.top, layout.labels.bottom);
  EXPECT_LE(layout.legend.bottom, client.bottom);
  const std::wstring& sections = f.oddily.Text();
  const size_t second = sections.find(L"\n2. ");
  ASSERT_NE(second, std::wstring::npos);
  EXPECT_EQ(sections.substr(second + 1, sections.find(L'\n', second + 1) - second - 1).substr(0, 10), L"2. chyba: ");
  EXPECT_NE(sections.find(L": 1 chyba, 1 poznámka\n3. "), std::wstring::npos) << sections;
}

TEST_F(RightsWindowsTest, KontrolaOfACleanRangeSaysSoAndAReversedRangeIsRefused) {
  station.Sidecar(a, "Report=1\r\nArtist=Artist A\r\nSong=Song A\r\nProducer=Label A\r\nLength=225999\r\n");
  station.DayLog(kDay1, {a, a});
  Range(kDay1, kDay1);
  Press(form2().KontrolaBut);
  TCheckForm& f = reporter->CheckForm();
  ASSERT_TRUE(f.Visible());
  EXPECT_EQ(f.souhrn.Text(), L"Nebylo nalezeno nic, co by report zkreslilo.");
  EXPECT_EQ(f.nalezy.RowCount(), 0);
  EXPECT_EQ(f.oddily.Text().find(L"1. chyba: "), 0u);
  Press(f.ZavriBut);
  EXPECT_FALSE(f.Visible());

  // Notes leave the report right: the range still counts as clean, and the notes are listed.
  station.DayLog(kDay1, {a, station.Song("NoSidecar")});
  Press(form2().KontrolaBut);
  EXPECT_EQ(f.souhrn.Text(), L"Nebylo nalezeno nic, co by report zkreslilo. Jen 1 poznámka.");
  EXPECT_EQ(CheckRows(f), (std::vector<std::wstring>{L"poznámka 2 10.3.2024 2"}));
  Key(VK_ESCAPE);

  Range(kDay2, kDay1);
  Press(form2().KontrolaBut);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, kReversedRange);
  EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK));
  EXPECT_FALSE(f.Visible());
  EXPECT_EQ(Windows(), kIdle);
}

// A check that fails on its way (here its clock, standing for anything the check meets) ends in an
// error box naming the range; the export window is idle again with that range, and the check window
// that showed the last check's result is usable again.
TEST_F(RightsWindowsTest, AKontrolaThatFailsNamesItsRangeInTheErrorBox) {
  ThreeDays();
  Range(kDay1, kDay1);
  Press(form2().KontrolaBut);
  TCheckForm& f = reporter->CheckForm();
  ASSERT_TRUE(f.Visible());
  const std::wstring shown = f.souhrn.Text();

  const std::string held = station.base() + "held.ini";
  struct Case {
    const char* name;
    std::function<void()> fail;
    std::wstring text;  // the box's text before the range
  };
  const Case cases[] = {
      {"a file error",
       [held] { throw FileError(held, FileProblem::kInUse, FileAction::kRead); },
       L"Soubor „" + ui::FromAnsi(held) + L"“ nelze přečíst: soubor používá jiný program."},
      {"an error of no known kind", [] { throw 1; }, L"Neočekávaná chyba."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.clear();
    form3().postClock = [&c]() -> std::chrono::steady_clock::time_point {
      c.fail();
      return {};
    };
    Range(kDay1, kDay3);
    Press(form2().KontrolaBut);

    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, c.text + L"\nZadané období: 10. 3. 2024 – 12. 3. 2024.");
    EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK | MB_ICONSTOP));
    EXPECT_EQ(boxes[0].at, kIdle) << "the buttons are back before the box";
    EXPECT_EQ(form2().datumod.DateValue(), kDay1) << "the calendars keep the range that failed";
    EXPECT_EQ(form2().datumdo.DateValue(), kDay3);
    EXPECT_TRUE(IsWindowEnabled(f.hwnd())) << "the last check's window is usable again";
    EXPECT_EQ(f.souhrn.Text(), shown) << "and still shows the last check";
  }
  form3().postClock = [] { return std::chrono::steady_clock::now(); };
}

// "Kontrola" lies in the strip below "Status" and covers no other control of the window.
TEST_F(RightsWindowsTest, KontrolaButtonCoversNoOtherControl) {
  TForm2& f = form2();
  const RECT at = f.KontrolaBut.BoundsPx();
  const RECT want = ui::ScaleRect(ui::Rect{328, 437, 113, 20});
  EXPECT_TRUE(EqualRect(&at, &want));
  EXPECT_EQ(f.KontrolaBut.Caption(), L"Kontrola");
  for (HWND h = GetWindow(f.hwnd(), GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
    if (h == f.KontrolaBut.hwnd()) continue;
    RECT other{};
    GetWindowRect(h, &other);
    MapWindowPoints(nullptr, f.hwnd(), reinterpret_cast<POINT*>(&other), 2);
    RECT overlap{};
    EXPECT_FALSE(IntersectRect(&overlap, &at, &other))
        << "covers a control at " << other.left << "," << other.top;
  }
}

}  // namespace
}  // namespace tq8
