// Text at the Win32 boundary, for the Windows halves of every layer (the file-system layer, the
// toolkit, the command line): code-page conversions and the system's error texts.
#pragma once

#include <string>
#include <string_view>

namespace tq8::win32 {

std::wstring Widen(unsigned codePage, std::string_view text);
// Characters codePage lacks become its default character; *lacking, when given, tells whether any
// did (a look-alike is never put in their place then).
std::string Narrow(unsigned codePage, std::wstring_view text, bool* lacking = nullptr);

// The system's text for an error code in language (a LANGID; 0: the system's own), without its
// trailing line breaks and full stop; empty when the system has none.
std::wstring SystemMessage(unsigned long code, unsigned short language);

}  // namespace tq8::win32
