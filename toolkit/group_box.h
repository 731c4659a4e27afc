// A group box painted by the toolkit: a frame with its caption in the box's font and colour over a
// background colour. Its controls are its children, placed relative to its top-left corner, and take
// its font unless given their own.
#pragma once

#include <optional>
#include <string>

#include "toolkit/graphics.h"
#include "toolkit/window.h"

namespace tq8::ui {

struct GroupBoxArgs {
  Rect bounds{};
  std::string caption{};  // UTF-8
  COLORREF background = RGB(212, 208, 200);
  std::optional<FontDesc> font{};  // caption font and colour; default the parent's font
};

class GroupBox : public Control, public Container {
 public:
  void Create(Container& parent, const GroupBoxArgs& args);

  const std::wstring& Caption() const { return caption_; }

  HWND ContainerHandle() const override { return hwnd(); }
  Application& application() const override { return Control::application(); }

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  void PaintContent(HDC dc);
  std::wstring caption_;
};

}  // namespace tq8::ui
