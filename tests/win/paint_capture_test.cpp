// What the screen shows from the press of "Reportovat" on a station of 5,000 plays a day. A thread of
// its own captures the screen (BitBlt from the screen, which under Wine reads what the X server shows)
// at short intervals, over a backdrop window of one colour laid under the program's windows by a thread
// that keeps it painted, as the desktop is. A part of a shown window that is not painted yet is black
// on the screen (a window's ground before it is first drawn); one that was drawn but whose pixels never
// reached the screen shows what lay there before.
// clang-format off
#include <windows.h>
#include <commctrl.h>
// clang-format on
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/form1.h"
#include "app/reporter.h"
#include "playlog/file_system.h"
#include "playlog/playout.h"
#include "rights/export_window.h"
#include "rights/progress_window.h"
#include "tests/win/win_test_support.h"
#include "toolkit/text.h"

namespace tq8 {
namespace {

using Clock = std::chrono::steady_clock;

constexpr DateTime kNow{{2024, 3, 12}, 10, 30, 0};
constexpr Date kDay1{2024, 3, 10};
constexpr Date kDay2{2024, 3, 11};
constexpr int kPlaysADay = 5000;
constexpr int kSongs = 500;
constexpr COLORREF kBackdrop = RGB(255, 0, 255);  // 0xFF00FF on the screen

// Lets messages through for a while.
void Pump(ui::Application& app, std::chrono::milliseconds time) {
  const Clock::time_point end = Clock::now() + time;
  test::PumpUntil(app, [end] { return Clock::now() > end; });
}

// One colour under the program's windows, so that whatever of the screen they do not cover is known.
// Its own thread keeps it painted, as the desktop is, while the program's thread works.
class Backdrop {
 public:
  explicit Backdrop(const RECT& r) {
    std::atomic<bool> shown{false};
    thread_ = std::thread([this, r, &shown] {
      WNDCLASSW wc{};
      wc.lpfnWndProc = DefWindowProcW;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.lpszClassName = kClass;
      wc.hbrBackground = brush_;
      RegisterClassW(&wc);
      const HWND hwnd =
          CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kClass, L"", WS_POPUP, r.left, r.top,
                          r.right - r.left, r.bottom - r.top, nullptr, nullptr, wc.hInstance, nullptr);
      SetWindowPos(hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
      UpdateWindow(hwnd);
      threadId_ = GetCurrentThreadId();
      shown = true;
      MSG msg;
      while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
      DestroyWindow(hwnd);
      UnregisterClassW(kClass, GetModuleHandleW(nullptr));
    });
    while (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~Backdrop() {
    PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
    thread_.join();
    DeleteObject(brush_);
  }
  Backdrop(const Backdrop&) = delete;
  Backdrop& operator=(const Backdrop&) = delete;

 private:
  static constexpr const wchar_t* kClass = L"tq8.test.Backdrop";
  HBRUSH brush_ = CreateSolidBrush(kBackdrop);
  std::thread thread_;
  DWORD threadId_ = 0;
};

// A part of a window, in screen coordinates, and what it is.
struct Part {
  std::string name;
  RECT at;
  // The ground of its container (0xRRGGBB), which an opaque control never shows once it is drawn;
  // none for a part that may show it.
  std::optional<uint32_t> notGround;
};

uint32_t OnScreen(COLORREF c) {
  return (static_cast<uint32_t>(GetRValue(c)) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

// What one capture showed of one window.
struct Seen {
  bool shown = false;              // its caption on the screen as it is painted
  std::vector<std::string> black;  // its parts with a black square
  std::vector<std::string>
      unpainted;  // while shown: opaque parts showing their ground, fixed parts not as painted
};

// What one capture showed.
struct Frame {
  Clock::time_point at;
  Seen window[2];  // the export window, the progress window
};

// Captures the screen rectangle `area` into a bitmap of its own, from any thread.
class ScreenCapture {
 public:
  explicit ScreenCapture(const RECT& area) : area_(area) {
    screen_ = GetDC(nullptr);
    memory_ = CreateCompatibleDC(screen_);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = Width();
    info.bmiHeader.biHeight = -Height();
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    bitmap_ = CreateDIBSection(memory_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
    old_ = SelectObject(memory_, bitmap_);
  }
  ~ScreenCapture() {
    SelectObject(memory_, old_);
    DeleteObject(bitmap_);
    DeleteDC(memory_);
    ReleaseDC(nullptr, screen_);
  }
  ScreenCapture(const ScreenCapture&) = delete;
  ScreenCapture& operator=(const ScreenCapture&) = delete;

  bool Take() {
    const bool ok =
        BitBlt(memory_, 0, 0, Width(), Height(), screen_, area_.left, area_.top, SRCCOPY) != FALSE;
    GdiFlush();
    return ok;
  }
  // The pixel at a point of the screen, as 0xRRGGBB.
  uint32_t At(LONG x, LONG y) const { return bits_[(y - area_.top) * Width() + (x - area_.left)] & 0xFFFFFF; }
  // Whether some square of side `side` within r (on a grid of that side) is wholly of one colour.
  // Squares within `except` are not looked at.
  bool HasSquareOf(uint32_t colour, const RECT& r, int side, const RECT& except = {}) const {
    for (LONG y = r.top; y + side <= r.bottom; y += side) {
      for (LONG x = r.left; x + side <= r.right; x += side) {
        const RECT square{x, y, x + side, y + side};
        RECT common{};
        if (IntersectRect(&common, &square, &except)) continue;
        bool all = true;
        for (LONG v = y; v < y + side && all; ++v)
          for (LONG u = x; u < x + side && all; ++u) all = At(u, v) == colour;
        if (all) return true;
      }
    }
    return false;
  }
  // Whether the part shows, in a square of side `side` outside `except`, black or the ground it
  // never shows.
  bool Unpainted(const Part& p, int side, const RECT& except = {}) const {
    return HasSquareOf(0, p.at, side, except) ||
           (p.notGround && HasSquareOf(*p.notGround, p.at, side, except));
  }
  // The pixels of r, row after row.
  std::vector<uint32_t> Pixels(const RECT& r) const {
    std::vector<uint32_t> pixels;
    for (LONG y = r.top; y < r.bottom; ++y)
      for (LONG x = r.left; x < r.right; ++x) pixels.push_back(At(x, y));
    return pixels;
  }

 private:
  int Width() const { return area_.right - area_.left; }
  int Height() const { return area_.bottom - area_.top; }

  RECT area_;
  HDC screen_ = nullptr;
  HDC memory_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  uint32_t* bits_ = nullptr;
};

RECT ScreenRect(HWND hwnd) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  return r;
}

// The window itself and each of its controls, those of its group boxes too. The opaque ones (bars,
// calendars, edit boxes, buttons) never show their container's ground.
void AddParts(const std::string& window, HWND parent, COLORREF ground, std::vector<Part>& parts) {
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t name[64] = {};
    GetClassNameW(child, name, 64);
    const std::wstring cls = name;
    const bool opaque =
        cls == PROGRESS_CLASSW || cls == MONTHCAL_CLASSW || cls == L"Edit" || cls == L"Button";
    parts.push_back(
        {window + ": " + ui::ToUtf8(cls) + " \"" + ui::ToUtf8(ui::WindowText(child).substr(0, 24)) + "\"",
         ScreenRect(child), opaque ? std::optional(OnScreen(ground)) : std::nullopt});
    if (const auto* box = dynamic_cast<const ui::Container*>(ui::Control::FromHandle(child)))
      AddParts(window, child, box->Background(), parts);
  }
}

std::vector<Part> PartsOf(const std::string& window, const ui::Form& form) {
  std::vector<Part> parts{{window, ScreenRect(form.hwnd()), std::nullopt}};
  AddParts(window, form.hwnd(), form.Background(), parts);
  return parts;
}

class PaintCaptureTest : public ::testing::Test {
 protected:
  PaintCaptureTest() {
    char buffer[MAX_PATH];
    start_.assign(buffer, GetCurrentDirectoryA(MAX_PATH, buffer));
    SetCurrentDirectoryA(folder_.dir().c_str());
    app.SetMessageBox([this](HWND, const std::wstring& text, const std::wstring&, UINT) {
      boxes.push_back(text);
      return IDOK;
    });
    StartOptions o;
    o.now = [] { return kNow; };
    o.currentDirectory = [this] { return folder_.dir(); };
    o.desktopDirectory = [] { return std::string(); };
    o.openWebPage = [](const std::string&) {};
    o.regional = RegionalSettings{};
    reporter = std::make_unique<Reporter>(app, std::move(o));
    reporter->Create();
  }
  ~PaintCaptureTest() override {
    reporter.reset();
    SetCurrentDirectoryA(start_.c_str());
  }

  // Two days of kPlaysADay plays of kSongs songs, each with its information file.
  void WriteStation() const {
    const std::string base = folder_.base();
    FileSystem fs;
    for (const char* dir : {"Logs", "Logs\\2024", "Logs\\2024\\03", "Music"})
      CreateDirectoryA((base + dir).c_str(), nullptr);
    for (int s = 0; s < kSongs; ++s) {
      const std::string n = std::to_string(s);
      fs.Replace(SidecarPath(base + "Music\\song " + n + ".mp3"),
                 "[Settings]\r\nReport=1\r\nArtist=Performer " + n + "\r\nSong=Title " + n +
                     "\r\nProducer=Studio\r\nLength=225999\r\n");
    }
    for (const Date& day : {kDay1, kDay2}) {
      std::string text = "[Global]\r\nItems=" + std::to_string(kPlaysADay) + "\r\n[Data]\r\n";
      for (int i = 1; i <= kPlaysADay; ++i) {
        const std::string n = std::to_string(i);
        text += "FileName_" + n + "=" + base + "Music\\song " + std::to_string((i * 7) % kSongs) + ".mp3\r\n";
        text += "Interpret_" + n + "=Performer\r\nSong_" + n + "=Title\r\n";
      }
      fs.Replace(DayLogPath(base, day), text);
    }
  }

  ui::Application app{"test"};
  std::unique_ptr<Reporter> reporter;
  std::vector<std::wstring> boxes;

 private:
  std::string start_;
  test::WinTempFolder folder_{"tq8-paint"};
};

// A window's caption bar, within its frame.
RECT CaptionOf(const ui::Form& form) {
  RECT caption = ScreenRect(form.hwnd());
  POINT clientTop{0, 0};
  ClientToScreen(form.hwnd(), &clientTop);
  caption.top += ui::Scale(4);
  caption.bottom = clientTop.y - 1;
  InflateRect(&caption, -ui::Scale(8), 0);
  return caption;
}

// From the press of "Reportovat" to the export window's return after the run, the screen shows the
// export and the progress window only painted whole, but for the opening of each: under Wine a
// window is on the screen (frame and ground) a few milliseconds before it has painted its controls,
// the time its window procedure takes to paint them, and black in at most a few frames before
// that. No other frame shows a part black, nor a window once seen whole with a part unpainted again (the progress window's bars, button and fixed texts
// as they look painted); each opening ends with the window whole. Prints the time from the press to
// the first frame with the progress window painted whole.
TEST_F(PaintCaptureTest, FromThePressOfReportovatNoFrameShowsAnUnpaintedControl) {
  WriteStation();
  TForm2& export_ = reporter->Form2();
  TForm3& progress = reporter->Form3();
  reporter->Form1().Show();
  reporter->Form1().SRColorButton2Click();
  export_.datumod.SetDate(kDay1);
  export_.datumdo.SetDate(kDay2);

  const std::vector<Part> parts[2] = {PartsOf("export window", export_),
                                      PartsOf("progress window", progress)};
  const RECT above = parts[1].front().at;  // the progress window, over the export window
  RECT area = parts[0].front().at;
  UnionRect(&area, &area, &above);
  InflateRect(&area, ui::Scale(16), ui::Scale(16));
  const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  IntersectRect(&area, &area, &screen);
  const Backdrop backdrop(area);
  const int side = ui::Scale(12);
  // Of each window the caption; of the progress window also the parts that stay as they are
  // through a run.
  const std::vector<RECT> fixed[2] = {
      {CaptionOf(export_)},
      {CaptionOf(progress), ScreenRect(progress.Label1.hwnd()), ScreenRect(progress.Label2.hwnd()),
       ScreenRect(progress.Label3.hwnd()), ScreenRect(progress.ZavriBut.hwnd())}};

  // Those as each window paints them, shown alone over the backdrop.
  ScreenCapture capture(area);
  std::vector<std::vector<uint32_t>> painted[2];
  for (int w : {1, 0}) {
    ui::Form& form = w == 0 ? static_cast<ui::Form&>(export_) : progress;
    if (w == 1) export_.Hide();
    form.Show();
    Pump(app, std::chrono::milliseconds(200));
    ASSERT_TRUE(capture.Take());
    for (const RECT& r : fixed[w]) painted[w].push_back(capture.Pixels(r));
    for (const Part& p : parts[w]) EXPECT_FALSE(capture.Unpainted(p, side)) << "before the press: " << p.name;
    if (w == 1) progress.Hide();
  }
  ASSERT_EQ(capture.At(area.left + 1, area.top + 1), OnScreen(kBackdrop))
      << "the screen does not show the backdrop: the capture reads no screen";

  std::vector<Frame> frames;
  std::atomic<bool> stop{false};
  std::thread capturing([&] {
    ScreenCapture own(area);
    while (!stop) {
      Frame f;
      f.at = Clock::now();
      if (!own.Take()) continue;
      f.window[1].shown = own.Pixels(fixed[1][0]) == painted[1][0];
      f.window[0].shown = own.Pixels(fixed[0][0]) == painted[0][0];
      for (int w : {0, 1}) {
        // Where the progress window lies over the export window, the export window is not seen.
        const RECT except = w == 0 && f.window[1].shown ? above : RECT{};
        for (const Part& p : parts[w]) {
          // Black anywhere; the ground of an opaque part while its window is on the screen.
          if (own.HasSquareOf(0, p.at, side, except)) {
            f.window[w].black.push_back(p.name);
          } else if (f.window[w].shown && p.notGround && own.HasSquareOf(*p.notGround, p.at, side, except)) {
            f.window[w].unpainted.push_back(p.name);
          }
        }
        for (size_t i = 1; i < fixed[w].size(); ++i) {
          if (f.window[w].shown && own.Pixels(fixed[w][i]) != painted[w][i])
            f.window[w].unpainted.push_back("fixed part " + std::to_string(i));
        }
      }
      frames.push_back(std::move(f));
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const Clock::time_point pressed = Clock::now();
  SendMessageW(export_.RepBut.hwnd(), BM_CLICK, 0, 0);
  const Clock::time_point ended = Clock::now();
  Pump(app, std::chrono::milliseconds(300));
  stop = true;
  capturing.join();

  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].starts_with(L"Report za období ")) << ui::ToUtf8(boxes[0]);
  const auto ms = [&](Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(t - pressed).count();
  };
  const char* const names[2] = {"the export window", "the progress window"};
  enum class State { kHidden, kOpening, kWhole };
  State state[2] = {State::kHidden, State::kHidden};
  std::optional<Clock::time_point> progressWhole;
  size_t during = 0;
  size_t progressShown = 0;
  int faults = 0;
  const auto fault = [&](const Frame& f, const std::string& what) {
    if (++faults <= 20) ADD_FAILURE() << "at " << ms(f.at) << " ms: " << what;
  };
  // The frames of a window's opening that may show it black: the X server puts a window on the
  // screen black an instant before its first paint arrives, which a busy machine can stretch over a
  // frame or two; a control left black until the run's first progress is seen in tens of frames.
  constexpr int kBlackFramesOfAnOpening = 3;
  int openingBlack[2] = {0, 0};
  for (const Frame& f : frames) {
    const bool judged = f.at >= pressed;  // the frames before only settle the windows' states
    during += judged && f.at < ended;
    for (int w : {0, 1}) {
      const Seen& seen = f.window[w];
      if (judged && !seen.black.empty()) {
        const bool opening = state[w] != State::kWhole && ++openingBlack[w] <= kBlackFramesOfAnOpening;
        if (!opening) {
          for (const std::string& part : seen.black) fault(f, part + " is black");
        }
      }
      if (!seen.shown) {
        if (seen.black.empty()) {
          state[w] = State::kHidden;
          openingBlack[w] = 0;
        }
        continue;
      }
      if (state[w] == State::kHidden) state[w] = State::kOpening;
      if (seen.black.empty() && seen.unpainted.empty()) {
        state[w] = State::kWhole;
        if (w == 1 && judged && !progressWhole) progressWhole = f.at;
      } else if (judged && state[w] == State::kWhole) {
        for (const std::string& part : seen.unpainted)
          fault(f, part + " is not painted, after " + names[w] + " was whole");
      }
      progressShown += w == 1 && judged && f.at < ended;
    }
  }
  EXPECT_EQ(state[0], State::kWhole) << "the export window is back after the run, painted whole";
  ASSERT_GT(progressShown, 0u) << "no frame caught the progress window (" << during
                               << " frames during the run)";
  ASSERT_TRUE(progressWhole.has_value()) << "the progress window was never seen painted whole";
  std::cout << "[          ] the progress window painted whole " << ms(*progressWhole)
            << " ms after the press; " << during << " frames in the run of " << ms(ended) << " ms\n";
}

// A window shown by the system alone and painted by PaintNow, no message let through: what PaintNow
// painted is on the screen at once, not only in the window's own pixels.
TEST_F(PaintCaptureTest, WhatPaintNowPaintsIsOnTheScreenAtOnce) {
  TForm3& progress = reporter->Form3();
  const std::vector<Part> parts = PartsOf("progress window", progress);
  RECT area = parts.front().at;
  InflateRect(&area, ui::Scale(16), ui::Scale(16));
  const Backdrop backdrop(area);
  ScreenCapture capture(area);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ShowWindow(progress.hwnd(), SW_SHOWNOACTIVATE);
    progress.PaintNow();
    ASSERT_TRUE(capture.Take());
    for (const Part& p : parts)
      EXPECT_FALSE(capture.HasSquareOf(0, p.at, ui::Scale(12))) << p.name << " is black";
    ShowWindow(progress.hwnd(), SW_HIDE);
    Pump(app, std::chrono::milliseconds(100));
  }
}

}  // namespace
}  // namespace tq8
