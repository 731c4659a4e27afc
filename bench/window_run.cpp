// The report run as the operator starts it in the export window, timed: the real windows, the
// progress window shown (or hidden by "Skrýt" at the first pump), "Reportovat" pressed, and the
// wall time until the run's closing box, and until the progress window was last painted before the
// run's first post (its first full paint: the run lets no message through before that post). Also the
// cost of one pass of the message pump with an empty queue. tools/window-bench.sh runs it under Wine
// next to tq8report.exe osa.
//
//   window_run FROM TO [shown|hidden] [REPEATS]     (in the station's base folder; dates YYYY-MM-DD)
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "app/form1.h"
#include "app/reporter.h"
#include "rights/export_window.h"
#include "rights/progress_window.h"

using namespace tq8;

namespace {

std::optional<Date> ParseDate(const std::string& text) {
  int y = 0;
  int m = 0;
  int d = 0;
  if (std::sscanf(text.c_str(), "%d-%d-%d", &y, &m, &d) != 3) return std::nullopt;
  return Date{y, m, d};
}

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// The last paint of the progress window or one of its controls before the run's first post.
struct FirstPaint {
  HWND form = nullptr;
  HWND firstPost = nullptr;  // the bar the run posts to first
  bool posted = false;
  std::chrono::steady_clock::time_point lastPaint{};
};
FirstPaint* watched = nullptr;

LRESULT CALLBACK AfterSentMessage(int code, WPARAM wp, LPARAM lp) {
  if (code == HC_ACTION && watched && !watched->posted) {
    const auto& m = *reinterpret_cast<const CWPRETSTRUCT*>(lp);
    if (m.hwnd == watched->firstPost && m.message == PBM_SETRANGE32) {
      watched->posted = true;
    } else if (m.message == WM_PAINT && (m.hwnd == watched->form || IsChild(watched->form, m.hwnd))) {
      watched->lastPaint = std::chrono::steady_clock::now();
    }
  }
  return CallNextHookEx(nullptr, code, wp, lp);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 5) {
    std::fprintf(stderr, "usage: window_run FROM TO [shown|hidden] [REPEATS]\n");
    return 2;
  }
  const auto from = ParseDate(argv[1]);
  const auto to = ParseDate(argv[2]);
  const bool hidden = argc > 3 && std::string(argv[3]) == "hidden";
  const int repeats = argc > 4 ? std::max(1, std::atoi(argv[4])) : 1;
  if (!from || !to || *to < *from) {
    std::fprintf(stderr, "window_run: bad range\n");
    return 2;
  }

  ui::Application app(kApplicationTitle);
  std::wstring box;
  app.SetMessageBox([&box](HWND, const std::wstring& text, const std::wstring&, UINT) {
    box = text;
    return IDOK;
  });
  Reporter reporter(app, StartOptions{});
  reporter.Create();
  reporter.Form1().Show();
  reporter.Form1().SRColorButton2Click();
  TForm2& form2 = reporter.Form2();

  // The pump with nothing waiting: what letting messages through costs by itself.
  app.ProcessMessages();
  constexpr int kPumps = 20000;
  const auto pumpStart = std::chrono::steady_clock::now();
  for (int i = 0; i < kPumps; ++i) app.ProcessMessages();
  const double pumpMicros = Seconds(std::chrono::steady_clock::now() - pumpStart) * 1e6 / kPumps;
  const auto checkStart = std::chrono::steady_clock::now();
  for (int i = 0; i < kPumps; ++i) ui::Application::InputWaiting();
  const double checkMicros = Seconds(std::chrono::steady_clock::now() - checkStart) * 1e6 / kPumps;

  double best = 1e9;
  double bestPaint = 1e9;
  FirstPaint paint;
  watched = &paint;
  const HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROCRET, &AfterSentMessage, nullptr, GetCurrentThreadId());
  for (int r = 0; r < repeats; ++r) {
    paint = FirstPaint{reporter.Form3().hwnd(), reporter.Form3().celek.hwnd()};
    form2.datumod.SetDate(*from);
    form2.datumdo.SetDate(*to);
    box.clear();
    if (hidden) PostMessageW(reporter.Form3().ZavriBut.hwnd(), BM_CLICK, 0, 0);
    const auto start = std::chrono::steady_clock::now();
    SendMessageW(form2.RepBut.hwnd(), BM_CLICK, 0, 0);
    const double seconds = Seconds(std::chrono::steady_clock::now() - start);
    best = std::min(best, seconds);
    const double painted = paint.lastPaint > start ? Seconds(paint.lastPaint - start) * 1e3 : -1;
    if (painted >= 0) bestPaint = std::min(bestPaint, painted);
    std::printf("run %d: %.3f s, progress window painted whole %.1f ms after the press\n", r + 1, seconds, painted);
    if (box.rfind(L"Report za ", 0) != 0) {
      std::fprintf(stderr, "window_run: the run did not finish: %ls\n", box.c_str());
      return 1;
    }
  }
  if (hook) UnhookWindowsHookEx(hook);
  std::printf("first full paint of the progress window: best %.1f ms after the press\n", bestPaint);
  std::printf(
      "windowed run (%s progress window): best %.3f s; with an empty queue one pump takes %.1f us, one "
      "check for input %.1f us\n",
      hidden ? "hidden" : "shown", best, pumpMicros, checkMicros);
  return 0;
}
