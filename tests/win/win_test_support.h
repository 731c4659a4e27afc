// What the window tests share: a folder of their own under the Windows temporary folder, and points
// of a month calendar found by its hit test.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <functional>
#include <string>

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

}  // namespace tq8::test
