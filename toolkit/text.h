// Text at the Win32 boundary: the program's own texts are UTF-8, texts from the playout files are
// 8-bit bytes in the ANSI code page; the windows take UTF-16.
#pragma once

#include <string>
#include <string_view>

namespace tq8::ui {

std::wstring FromUtf8(std::string_view utf8);  // invalid sequences become U+FFFD
std::wstring FromAnsi(std::string_view ansi);  // CP_ACP
std::string ToUtf8(std::wstring_view text);
// A file name in the ANSI code page; a name with a character the code page lacks is refused
// (WordedError), since no ANSI call could reach that file.
std::string ToAnsi(std::wstring_view name);

}  // namespace tq8::ui
