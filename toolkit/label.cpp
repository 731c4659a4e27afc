#include "toolkit/label.h"

#include <algorithm>

#include "toolkit/text.h"

namespace tq8::ui {
namespace {

constexpr wchar_t kLabelClass[] = L"tq8.Label";

UINT DrawFlags(Align align, bool wordWrap) {
  UINT flags = DT_NOPREFIX | DT_EXPANDTABS;
  if (wordWrap) flags |= DT_WORDBREAK;
  switch (align) {
    case Align::kLeft:
      flags |= DT_LEFT;
      break;
    case Align::kCenter:
      flags |= DT_CENTER;
      break;
    case Align::kRight:
      flags |= DT_RIGHT;
      break;
  }
  return flags;
}

}  // namespace

void Label::Create(Container& parent, const LabelArgs& args) {
  RegisterClassOnce(kLabelClass);
  font_ = Font(args.font ? *args.font : parent.ChildFont());
  colour_ = font_.desc().colour;
  text_ = FromUtf8(args.text);
  background_ = args.transparent ? std::nullopt
                                 : std::optional<COLORREF>(args.background.value_or(parent.Background()));
  align_ = args.align;
  autoSize_ = args.autoSize;
  wordWrap_ = args.wordWrap;
  handCursor_ = args.handCursor;
  CreateOwn(kLabelClass, 0, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, text_, ScaleRect(args.bounds),
            parent.ContainerHandle());
  Attach(parent, font_.get());
  if (autoSize_) {
    FitToText();
  } else if (!wordWrap_) {
    GrowToText();
  }
}

SIZE Label::TextExtent() const {
  HDC dc = GetDC(hwnd());
  const HGDIOBJ old = SelectObject(dc, font_.get());
  RECT r{0, 0, 0, 0};
  DrawTextW(dc, text_.empty() ? L" " : text_.c_str(), -1, &r, DrawFlags(Align::kLeft, false) | DT_CALCRECT);
  SelectObject(dc, old);
  ReleaseDC(hwnd(), dc);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

// Fonts do not scale quite as the layout does (a face's widths at 144 dpi are not those at 96 times
// 1.5): a text is never cut for want of a few pixels.
void Label::GrowToText() {
  if (text_.empty()) return;
  const SIZE text = TextExtent();
  RECT box = BoundsPx();
  const LONG missing = text.cx - (box.right - box.left);
  if (missing <= 0 && text.cy <= box.bottom - box.top) return;
  if (missing > 0) {
    switch (align_) {
      case Align::kRight:
        box.left -= missing;
        break;
      case Align::kCenter:
        box.left -= missing / 2;
        box.right += missing - missing / 2;
        break;
      case Align::kLeft:
        box.right += missing;
        break;
    }
  }
  box.bottom = std::max<LONG>(box.bottom, box.top + text.cy);
  SetWindowPos(hwnd(), nullptr, box.left, box.top, box.right - box.left, box.bottom - box.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void Label::SetText(std::string_view utf8) {
  SetTextWide(FromUtf8(utf8));
}

void Label::SetTextAnsi(std::string_view ansi) {
  SetTextWide(FromAnsi(ansi));
}

void Label::SetTextWide(std::wstring text) {
  text_ = std::move(text);
  SetWindowTextW(hwnd(), text_.c_str());
  if (autoSize_) FitToText();
  InvalidateRect(hwnd(), nullptr, TRUE);
}

void Label::SetTextColour(COLORREF colour) {
  colour_ = colour;
  InvalidateRect(hwnd(), nullptr, TRUE);
}

void Label::FitToText() {
  const SIZE text = TextExtent();
  // The parent repaints the old box, which matters when the label shrinks.
  const RECT now = BoundsPx();
  SetWindowPos(hwnd(), nullptr, 0, 0, text.cx, text.cy,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(GetParent(hwnd()), &now, TRUE);
}

void Label::PaintContent(HDC dc) {
  RECT client{};
  GetClientRect(hwnd(), &client);
  FillSolid(dc, client, background_.value_or(parent().Background()));
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColour = SetTextColor(dc, colour_);
  const HGDIOBJ oldFont = SelectObject(dc, font_.get());
  DrawTextW(dc, text_.c_str(), -1, &client, DrawFlags(align_, wordWrap_));
  SelectObject(dc, oldFont);
  SetTextColor(dc, oldColour);
  SetBkMode(dc, oldMode);
}

LRESULT Label::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT painted = 0;
  const auto paint = [this](HDC dc) { PaintContent(dc); };
  if (HandlePaintMessage(msg, wp, paint, &painted)) return painted;
  switch (msg) {
    case WM_SETCURSOR:
      if (handCursor_ && SetHandCursor(lp)) return TRUE;
      break;
    case WM_LBUTTONDOWN:
      pressed_ = true;
      SetCapture(hwnd());
      return 0;
    case WM_LBUTTONUP: {
      const bool wasPressed = pressed_;
      pressed_ = false;
      if (GetCapture() == hwnd()) ReleaseCapture();
      RECT client{};
      GetClientRect(hwnd(), &client);
      const POINT p{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
      if (wasPressed && PtInRect(&client, p)) Raise(OnClick);
      return 0;
    }
    case WM_CAPTURECHANGED:
      pressed_ = false;
      return 0;
    default:
      break;
  }
  return Default(msg, wp, lp);
}

}  // namespace tq8::ui
