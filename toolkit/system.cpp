#include "toolkit/system.h"

#include <shellapi.h>

#include <vector>

namespace tq8::ui {

std::string WithTrailingBackslash(std::string text) {
  if (!text.empty() && text.back() != '\\') text += '\\';
  return text;
}

std::string CurrentDirectory() {
  char buffer[250];
  DWORD n = GetCurrentDirectoryA(sizeof buffer, buffer);
  if (n == 0) return {};
  if (n < sizeof buffer) return std::string(buffer, n);
  // Longer than the lookup's buffer: n is the size needed, terminator included. The directory can
  // change in between, so ask until it fits.
  for (int attempt = 0; attempt < 4; ++attempt) {
    std::vector<char> large(n);
    const DWORD got = GetCurrentDirectoryA(n, large.data());
    if (got == 0) return {};
    if (got < n) return std::string(large.data(), got);
    n = got;
  }
  return {};
}

bool SetCurrentDirectory(const std::string& dir) {
  return SetCurrentDirectoryA(dir.c_str()) != FALSE;
}

std::string FullPath(const std::string& name) {
  const DWORD size = GetFullPathNameA(name.c_str(), 0, nullptr, nullptr);
  if (size == 0) return name;
  std::string path(size, '\0');
  const DWORD length = GetFullPathNameA(name.c_str(), size, path.data(), nullptr);
  if (length == 0 || length >= size) return name;
  path.resize(length);
  return path;
}

std::string ReadRegistryString(HKEY root, const std::string& subKey, const std::string& value) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, subKey.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return {};
  std::string result;
  DWORD type = 0;
  DWORD size = 0;
  if (RegQueryValueExA(key, value.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
      (type == REG_SZ || type == REG_EXPAND_SZ)) {
    std::vector<char> data(size + 1, '\0');
    DWORD got = size;
    if (RegQueryValueExA(key, value.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &got) ==
            ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ))
      result.assign(data.data());  // up to the first NUL; stored values may or may not carry one
  }
  RegCloseKey(key);
  return result;
}

std::string DesktopDirectory() {
  return WithTrailingBackslash(ReadRegistryString(
      HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", "Desktop"));
}

void OpenWebPage(const std::string& url) {
  ShellExecuteA(nullptr, nullptr, url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace tq8::ui
