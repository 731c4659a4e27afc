#include "toolkit/error.h"

#include <windows.h>

#include <string_view>

#include "toolkit/text.h"

namespace tq8::ui {
namespace {

// The last two parts of a source path: "toolkit/window.cpp".
std::string_view ShortFile(std::string_view file) {
  std::size_t cut = file.find_last_of("/\\");
  if (cut != std::string_view::npos && cut > 0) cut = file.find_last_of("/\\", cut - 1);
  return cut == std::string_view::npos ? file : file.substr(cut + 1);
}

}  // namespace

std::string SystemErrorText(unsigned long code) {
  char* buffer = nullptr;
  const DWORD n = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), reinterpret_cast<char*>(&buffer), 0, nullptr);
  std::string text = n ? std::string(buffer, n) : std::string();
  if (buffer) LocalFree(buffer);
  while (!text.empty() &&
         (text.back() == '\r' || text.back() == '\n' || text.back() == '.' || text.back() == ' '))
    text.pop_back();
  return text.empty() ? "unknown error" : text;
}

std::string SystemReasonText(unsigned long code) {
  wchar_t* buffer = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = n ? std::wstring(buffer, n) : std::wstring();
  if (buffer) LocalFree(buffer);
  while (!text.empty() &&
         (text.back() == L'\r' || text.back() == L'\n' || text.back() == L'.' || text.back() == L' '))
    text.pop_back();
  return text.empty() ? SystemErrorText(code) : ToUtf8(text);
}

Win32Error::Win32Error(const std::string& what, unsigned long code, const char* file, int line)
    : std::runtime_error(what + " failed (error " + std::to_string(code) + ": " + SystemErrorText(code) +
                         ") at " + std::string(ShortFile(file)) + ":" + std::to_string(line)),
      code_(code) {}

void ThrowLastError(const char* what, const char* file, int line) {
  throw Win32Error(what, GetLastError(), file, line);
}

}  // namespace tq8::ui
