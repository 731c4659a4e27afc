// A tooltip over one window whose text follows the part of it under the mouse: at every mouse move
// the window says which part the mouse is over and what that part's text is.
#pragma once

#include <windows.h>

#include <string>

namespace tq8::ui {

class HoverTip {
 public:
  HoverTip() = default;
  ~HoverTip();
  HoverTip(const HoverTip&) = delete;
  HoverTip& operator=(const HoverTip&) = delete;

  // A tip for the window over, which it watches for the mouse itself.
  void Create(HWND over);
  // The mouse is over part (any number the window chooses; -1 for none) whose text is text: a new
  // part puts its text in the tip, which the system shows after its delay; an empty text shows none.
  void Over(long long part, const std::wstring& text);
  // The text the tip holds, read back from the tooltip control.
  std::wstring Text() const;
  HWND hwnd() const { return tip_; }

 private:
  HWND tip_ = nullptr;
  HWND over_ = nullptr;
  long long part_ = -2;
  std::wstring text_;
};

}  // namespace tq8::ui
