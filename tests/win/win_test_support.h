// What the window tests share: a folder of their own under the Windows temporary folder, points of a
// month calendar found by its hit test, and the system's mouse.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <chrono>
#include <functional>
#include <string>

#include "toolkit/application.h"

namespace tq8::test {

// A new folder under the temporary folder, removed with everything in it at the end.
class WinTempFolder {
 public:
  explicit WinTempFolder(const std::string& prefix) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    dir_ = std::string(temp) + prefix + "-" + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(next_++);
    CreateDirectoryA(dir_.c_str(), nullptr);
  }
  ~WinTempFolder() {
    std::string from = dir_ + std::string(2, '\0');  // the list ends with two NULs
    SHFILEOPSTRUCTA op{};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_NO_UI;
    SHFileOperationA(&op);
  }
  WinTempFolder(const WinTempFolder&) = delete;
  WinTempFolder& operator=(const WinTempFolder&) = delete;

  const std::string& dir() const { return dir_; }
  std::string base() const { return dir_ + "\\"; }

 private:
  static inline int next_ = 0;
  std::string dir_;
};

// The first point of the calendar's client area (every second pixel) whose hit test satisfies
// wanted, or -1, -1.
inline POINT FindCalendarPoint(HWND calendar, const std::function<bool(const MCHITTESTINFO&)>& wanted) {
  RECT r{};
  GetClientRect(calendar, &r);
  for (int y = 0; y < r.bottom; y += 2) {
    for (int x = 0; x < r.right; x += 2) {
      MCHITTESTINFO hit{};
      hit.cbSize = sizeof hit;
      hit.pt = POINT{x, y};
      SendMessageW(calendar, MCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
      if (wanted(hit)) return hit.pt;
    }
  }
  return POINT{-1, -1};
}

// Messages handled until done() or two seconds have passed.
inline bool PumpUntil(ui::Application& app, const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!done() && std::chrono::steady_clock::now() < end) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    app.ProcessMessages();
  }
  return done();
}

// A left click of the system's mouse at a point of a window's client area: the input goes through
// the system's queue to whatever window lies there, as the operator's would (none to a disabled
// window). Each step is handled before the next is sent, or Wine may merge them.
inline bool MouseClick(ui::Application& app, HWND window, POINT p) {
  ClientToScreen(window, &p);
  const int w = GetSystemMetrics(SM_CXSCREEN);
  const int h = GetSystemMetrics(SM_CYSCREEN);
  for (const DWORD step : {MOUSEEVENTF_MOVE, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP}) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = MulDiv(p.x, 65535, w - 1);
    input.mi.dy = MulDiv(p.y, 65535, h - 1);
    input.mi.dwFlags = step | MOUSEEVENTF_ABSOLUTE;
    if (SendInput(1, &input, sizeof input) != 1) return false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    PumpUntil(app, [until] { return std::chrono::steady_clock::now() >= until; });
  }
  return true;
}

}  // namespace tq8::test
