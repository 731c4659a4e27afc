#include "playlog/win32_text.h"

#include <windows.h>

namespace tq8::win32 {

std::wstring Widen(unsigned codePage, std::string_view text) {
  if (text.empty()) return {};
  const int n = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

std::string Narrow(unsigned codePage, std::wstring_view text, bool* lacking) {
  if (lacking) *lacking = false;
  if (text.empty()) return {};
  // UTF-8 and UTF-7 take neither the flag nor the question; every character has bytes there.
  const bool checked = lacking && codePage != CP_UTF8 && codePage != CP_UTF7;
  const DWORD flags = checked ? WC_NO_BEST_FIT_CHARS : 0;
  BOOL usedDefault = FALSE;
  BOOL* used = checked ? &usedDefault : nullptr;
  const int size = static_cast<int>(text.size());
  const int n = WideCharToMultiByte(codePage, flags, text.data(), size, nullptr, 0, nullptr, used);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(codePage, flags, text.data(), size, out.data(), n, nullptr, used);
  if (checked) *lacking = usedDefault != FALSE;
  return out;
}

std::wstring SystemMessage(unsigned long code, unsigned short language) {
  wchar_t* buffer = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      code, language, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = n && buffer ? std::wstring(buffer, n) : std::wstring();
  if (buffer) LocalFree(buffer);
  // A box or a message adds its own full stop.
  while (!text.empty() &&
         (text.back() == L'\r' || text.back() == L'\n' || text.back() == L'.' || text.back() == L' '))
    text.pop_back();
  return text;
}

}  // namespace tq8::win32
