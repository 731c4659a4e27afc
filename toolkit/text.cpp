#include "toolkit/text.h"

#include <windows.h>

namespace tq8::ui {
namespace {

std::wstring Widen(UINT codePage, std::string_view text) {
  if (text.empty()) return {};
  const int n = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

std::string Narrow(UINT codePage, std::wstring_view text) {
  if (text.empty()) return {};
  const int n = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr,
                      nullptr);
  return out;
}

}  // namespace

std::wstring FromUtf8(std::string_view utf8) {
  return Widen(CP_UTF8, utf8);
}
std::wstring FromAnsi(std::string_view ansi) {
  return Widen(CP_ACP, ansi);
}
std::string ToUtf8(std::wstring_view text) {
  return Narrow(CP_UTF8, text);
}
std::string ToAnsi(std::wstring_view text) {
  return Narrow(CP_ACP, text);
}

}  // namespace tq8::ui
