// A text label painted by the toolkit: alignment, a transparent background (the parent's colour shows
// through), auto-size to the text, word wrap inside a fixed box, an optional hand cursor and click.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "toolkit/graphics.h"
#include "toolkit/window.h"

namespace tq8::ui {

enum class Align { kLeft, kCenter, kRight };

struct LabelArgs {
  // With autoSize only left and top count. A one-line box too small for its text at the system's dpi
  // grows to fit it at creation, from the edge its alignment keeps: a right-aligned label leftwards, a
  // centred one on both sides, a left-aligned one rightwards, and downwards where it is too low.
  Rect bounds{};
  std::string text{};  // UTF-8
  Align align = Align::kLeft;
  bool transparent = true;
  std::optional<COLORREF> background{};  // used when not transparent; default the parent's colour
  bool autoSize = false;                 // the box follows the text (one line)
  bool wordWrap = false;                 // long text wraps inside the box; what does not fit is cut
  std::optional<FontDesc> font{};        // default: the parent's font
  bool handCursor = false;
};

class Label : public Control {
 public:
  void Create(Container& parent, const LabelArgs& args);

  void SetText(std::string_view utf8);
  void SetTextAnsi(std::string_view ansi);
  void SetTextWide(std::wstring text);
  const std::wstring& Text() const { return text_; }

  void SetTextColour(COLORREF colour);
  COLORREF TextColour() const { return colour_; }
  const FontDesc& FontDescOf() const { return font_.desc(); }
  bool WordWrap() const { return wordWrap_; }

  Handler OnClick;

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  void FitToText();
  void GrowToText();
  SIZE TextExtent() const;
  void PaintContent(HDC dc);

  std::wstring text_;
  Font font_;
  COLORREF colour_ = 0;
  std::optional<COLORREF> background_;
  Align align_ = Align::kLeft;
  bool autoSize_ = false;
  bool wordWrap_ = false;
  bool handCursor_ = false;
  bool pressed_ = false;
};

}  // namespace tq8::ui
