// The coloured push button: an owner-drawn button with a vertical gradient from its colour, a bevel,
// a border, its caption in its own font and colour, greyed when disabled, and a click event.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "toolkit/graphics.h"
#include "toolkit/window.h"

namespace tq8::ui {

struct ColorButtonArgs {
  Rect bounds{};
  std::string caption{};  // UTF-8
  COLORREF colour = RGB(212, 208, 200);
  COLORREF borderColour = RGB(0, 0, 0);
  int bevelWidth = 2;
  std::optional<FontDesc> font{};  // default: the parent's font
  bool enabled = true;
};

class ColorButton : public Control {
 public:
  void Create(Container& parent, const ColorButtonArgs& args);

  void SetCaption(std::string_view utf8);
  std::wstring Caption() const;
  COLORREF Colour() const { return colour_; }
  const FontDesc& FontDescOf() const { return font_.desc(); }

  // What a click does: the same as the user pressing the button (runs OnClick when enabled).
  void Click();

  Handler OnClick;

  void OnCommand(WORD code) override;
  // Enter clicks the focused button, as it does a standard push button.
  bool OnEnterKey() override;
  bool OnDrawItem(DRAWITEMSTRUCT* item) override;

  // The rectangles a paint uses, computed apart from painting.
  struct Layout {
    RECT border;
    RECT face;     // inside the border
    RECT caption;  // where the caption is centred (moved by one pixel while pressed)
  };
  Layout ComputeLayout(const RECT& client, bool pressed) const;

 private:
  void PaintContent(HDC dc, const RECT& client, bool pressed, bool focused);

  Font font_;
  COLORREF colour_ = 0;
  COLORREF borderColour_ = 0;
  int bevel_ = 2;
};

}  // namespace tq8::ui
