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

// A count with its Czech noun: one for 1, few for 2 to 4, many for 0 and from 5 on ("1 skladba",
// "3 skladby", "5 skladeb"). UTF-8.
std::string CzechCount(long long n, std::string_view one, std::string_view few, std::string_view many);

}  // namespace tq8::ui
