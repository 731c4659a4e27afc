// Errors of the window layer itself: a failed Create*/Register* call, a bad control value.
// Their texts are plain ASCII, so the error box can show them as ANSI like any other error.
#pragma once

#include <stdexcept>
#include <string>

namespace tq8::ui {

class Win32Error : public std::runtime_error {
 public:
  Win32Error(const std::string& what, unsigned long code, const char* file, int line);
  unsigned long code() const { return code_; }

 private:
  unsigned long code_;
};

// An error the program words itself for the error box: its text is UTF-8 (Czech).
class WordedError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "CreateWindowExW failed (error 1407: Cannot find window class) at toolkit/window.cpp:42"
[[noreturn]] void ThrowLastError(const char* what, const char* file, int line);

// The system's text for an error code, without trailing line breaks or full stop: in English, and
// (UTF-8) in the system's own language.
std::string SystemErrorText(unsigned long code);
std::string SystemReasonText(unsigned long code);

}  // namespace tq8::ui

// Throws Win32Error with GetLastError() when expr is false or null.
#define TQ8_CHECK_WIN32(expr, what)                                   \
  do {                                                                \
    if (!(expr)) ::tq8::ui::ThrowLastError(what, __FILE__, __LINE__); \
  } while (false)
