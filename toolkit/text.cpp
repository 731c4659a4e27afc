#include "toolkit/text.h"

#include <windows.h>

#include "playlog/messages.h"
#include "playlog/win32_text.h"
#include "toolkit/error.h"

namespace tq8::ui {

std::wstring FromUtf8(std::string_view utf8) {
  return win32::Widen(CP_UTF8, utf8);
}
std::wstring FromAnsi(std::string_view ansi) {
  return win32::Widen(CP_ACP, ansi);
}
std::string ToUtf8(std::wstring_view text) {
  return win32::Narrow(CP_UTF8, text);
}
std::string ToAnsi(std::wstring_view name) {
  bool lacking = false;
  std::string ansi = win32::Narrow(CP_ACP, name, &lacking);
  // A look-alike or a "?" would name another file than the one chosen.
  if (lacking) throw WordedError(Say(Language::kCzech, Message::kNameNotInCodePage, {ToUtf8(name)}));
  return ansi;
}

}  // namespace tq8::ui
