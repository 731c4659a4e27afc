// Text at the Win32 boundary: the program's own texts are UTF-8, texts from the playout files are
// 8-bit bytes in the ANSI code page; the windows take UTF-16.
#pragma once

#include <string>
#include <string_view>

namespace tq8::ui {

std::wstring FromUtf8(std::string_view utf8);  // invalid sequences become U+FFFD
std::wstring FromAnsi(std::string_view ansi);  // CP_ACP
std::string ToUtf8(std::wstring_view text);
std::string ToAnsi(std::wstring_view text);  // characters the code page lacks become '?'

}  // namespace tq8::ui
