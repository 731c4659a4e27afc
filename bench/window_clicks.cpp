// Day loads as the operator starts them in the main window, timed: clicks that go back and forth
// between two days (the first load of each reads its sidecars, later ones find them kept), and 30
// calendar clicks 100 ms apart, from the last click until the list shows its day.
//
//   window_clicks DAY1 DAY2 [REPEATS]     (in the station's base folder; days YYYY-MM-DD, one month)
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "app/form1.h"
#include "app/reporter.h"
#include "playlog/playout.h"
#include "tests/win/win_test_support.h"

using namespace tq8;

namespace {

std::optional<Date> ParseDate(const std::string& text) {
  Date d;
  if (std::sscanf(text.c_str(), "%d-%d-%d", &d.year, &d.month, &d.day) != 3 || !d.IsValid()) return std::nullopt;
  return d;
}

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// A point of the calendar that shows day, by the calendar's own hit test; -1, -1 when none does.
POINT DayPoint(HWND calendar, const Date& day) {
  return test::FindCalendarPoint(calendar, [&day](const MCHITTESTINFO& hit) {
    return hit.uHit == MCHT_CALENDARDATE && hit.st.wYear == day.year && hit.st.wMonth == day.month &&
           hit.st.wDay == day.day;
  });
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Date> first = argc >= 3 ? ParseDate(argv[1]) : std::nullopt;
  const std::optional<Date> second = argc >= 3 ? ParseDate(argv[2]) : std::nullopt;
  if (!first || !second || first->month != second->month || first->year != second->year) {
    std::fprintf(stderr, "usage: window_clicks DAY1 DAY2 [REPEATS]   (two days of one month)\n");
    return 2;
  }
  const int repeats = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;

  ui::Application app(kApplicationTitle);
  Reporter reporter(app, StartOptions{});
  reporter.Create();
  TForm1& form = reporter.Form1();
  form.Show();
  const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  while (std::chrono::steady_clock::now() < settle) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    app.ProcessMessages();
  }
  DayList& list = form.dayList;

  const Date days[] = {*first, *second};
  for (int k = 0; k < 2 * repeats; ++k) {
    const Date& day = days[k % 2];
    list.datumek.SetDate(day);
    const auto start = std::chrono::steady_clock::now();
    list.datumekClick();
    std::printf("load %d of %d-%02d-%02d (%zu rows): %.3f s\n", k + 1, day.year, day.month, day.day,
                list.LastLoad().rows.size(), Seconds(std::chrono::steady_clock::now() - start));
  }

  // 30 clicks 100 ms apart, alternating, posted as the mouse's would be while the window is busy.
  const HWND calendar = list.datumek.hwnd();
  const POINT points[] = {DayPoint(calendar, days[0]), DayPoint(calendar, days[1])};
  if (points[0].x < 0 || points[1].x < 0) {
    std::fprintf(stderr, "window_clicks: the days are not both on the calendar\n");
    return 1;
  }
  constexpr int kClicks = 30;
  std::atomic<bool> posted{false};
  std::chrono::steady_clock::time_point lastClick;
  std::thread clicker([&] {
    for (int k = 0; k < kClicks; ++k) {
      const POINT p = points[k % 2];
      PostMessageW(calendar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
      PostMessageW(calendar, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
      if (k + 1 < kClicks) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    lastClick = std::chrono::steady_clock::now();
    posted = true;
  });
  char folder[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, folder);  // the base folder, as the program settles it
  const std::wstring lastLog = ui::FromAnsi(DayLogPath(std::string(folder) + "\\", days[(kClicks - 1) % 2]));
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    app.ProcessMessages();
    if (posted && GetQueueStatus(QS_ALLINPUT) == 0 && form.Caption() == lastLog) break;
    if (Seconds(std::chrono::steady_clock::now() - start) > 120) {
      std::fprintf(stderr, "window_clicks: the clicks did not end on the last day\n");
      clicker.join();
      return 1;
    }
  }
  const auto done = std::chrono::steady_clock::now();
  clicker.join();
  std::printf("%d clicks 100 ms apart: the list shows the last day clicked %.3f s after the last click (%.3f s "
              "in all)\n",
              kClicks, Seconds(done - lastClick), Seconds(done - start));
  return 0;
}
