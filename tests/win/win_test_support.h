// What the window tests share: a folder of their own under the Windows temporary folder.
#pragma once

#include <shellapi.h>
#include <windows.h>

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

}  // namespace tq8::test
