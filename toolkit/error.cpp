#include "toolkit/error.h"

#include <windows.h>

#include <string_view>

#include "playlog/win32_text.h"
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
  const std::string text =
      win32::Narrow(CP_ACP, win32::SystemMessage(code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)));
  return text.empty() ? "unknown error" : text;
}

std::string SystemReasonText(unsigned long code) {
  const std::wstring text = win32::SystemMessage(code, 0);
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
