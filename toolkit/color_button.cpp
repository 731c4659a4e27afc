#include "toolkit/color_button.h"

#include "toolkit/text.h"

namespace tq8::ui {
namespace {

COLORREF Greyed(COLORREF c) {
  const int luma = (GetRValue(c) * 30 + GetGValue(c) * 59 + GetBValue(c) * 11) / 100;
  const int grey = 160 + luma / 4;  // light, so the greyed caption stands out
  return RGB(grey, grey, grey);
}

}  // namespace

void ColorButton::Create(Container& parent, const ColorButtonArgs& args) {
  font_ = Font(args.font ? *args.font : parent.ChildFont());
  colour_ = args.colour;
  borderColour_ = args.borderColour;
  bevel_ = args.bevelWidth;
  CreateSystem(L"BUTTON", 0, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | BS_OWNERDRAW,
               FromUtf8(args.caption), ScaleRect(args.bounds), parent.ContainerHandle());
  Attach(parent, font_.get());
  if (!args.enabled) SetEnabled(false);
}

void ColorButton::SetCaption(std::string_view utf8) {
  SetWindowTextW(hwnd(), FromUtf8(utf8).c_str());
  InvalidateRect(hwnd(), nullptr, FALSE);
}

std::wstring ColorButton::Caption() const {
  return WindowText(hwnd());
}

void ColorButton::Click() {
  if (Enabled()) Raise(OnClick);
}

void ColorButton::OnCommand(WORD code) {
  // A disabled button can still be sent BM_CLICK; it must not act.
  if ((code == BN_CLICKED || code == BN_DOUBLECLICKED) && Enabled()) Raise(OnClick);
}

bool ColorButton::OnEnterKey() {
  Click();
  return true;
}

ColorButton::Layout ColorButton::ComputeLayout(const RECT& client, bool pressed) const {
  Layout l{};
  l.border = client;
  l.face = client;
  InflateRect(&l.face, -1, -1);
  l.caption = l.face;
  InflateRect(&l.caption, -Scale(bevel_), -Scale(bevel_));
  if (pressed) OffsetRect(&l.caption, 1, 1);
  return l;
}

void ColorButton::PaintContent(HDC dc, const RECT& client, bool pressed, bool focused) {
  const Layout l = ComputeLayout(client, pressed);
  const bool enabled = Enabled();
  const COLORREF base = enabled ? colour_ : Greyed(colour_);
  const COLORREF light = Shade(base, 0.55);
  const COLORREF dark = Shade(base, -0.25);

  FillGradient(dc, l.face, pressed ? base : light, pressed ? light : base, true);
  // The lower part runs on into a darker shade, which gives the button its rounded look.
  RECT lower = l.face;
  lower.top = l.face.top + (l.face.bottom - l.face.top) * 2 / 3;
  FillGradient(dc, lower, pressed ? light : base, pressed ? base : dark, true);

  // Bevel: light top and left edges, dark bottom and right edges; swapped while pressed.
  const int bevel = Scale(bevel_);
  const COLORREF top = pressed ? Shade(base, -0.45) : Shade(base, 0.75);
  const COLORREF bottom = pressed ? Shade(base, 0.75) : Shade(base, -0.45);
  for (int i = 0; i < bevel; ++i) {
    FillSolid(dc, RECT{l.face.left + i, l.face.top + i, l.face.right - i, l.face.top + i + 1}, top);
    FillSolid(dc, RECT{l.face.left + i, l.face.top + i, l.face.left + i + 1, l.face.bottom - i}, top);
    FillSolid(dc, RECT{l.face.left + i, l.face.bottom - i - 1, l.face.right - i, l.face.bottom - i}, bottom);
    FillSolid(dc, RECT{l.face.right - i - 1, l.face.top + i, l.face.right - i, l.face.bottom - i}, bottom);
  }

  const HBRUSH border = CreateSolidBrush(borderColour_);
  if (border) {
    FrameRect(dc, &l.border, border);
    DeleteObject(border);
  }

  std::wstring caption = Caption();
  const HGDIOBJ oldFont = SelectObject(dc, font_.get());
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  RECT text = l.caption;
  if (!enabled) {
    // Embossed like a disabled system button: a white copy one pixel down and right.
    OffsetRect(&text, 1, 1);
    SetTextColor(dc, RGB(255, 255, 255));
    DrawTextW(dc, caption.c_str(), -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    OffsetRect(&text, -1, -1);
  }
  SetTextColor(dc, enabled ? font_.desc().colour : GetSysColor(COLOR_GRAYTEXT));
  DrawTextW(dc, caption.c_str(), -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SetBkMode(dc, oldMode);
  SelectObject(dc, oldFont);

  if (focused) {
    // Two dotted frames: one alone is hard to see on the gradient.
    RECT focus = l.caption;
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
    for (int i = 0; i < 2; ++i) {
      InflateRect(&focus, -1, -1);
      DrawFocusRect(dc, &focus);
    }
  }
}

bool ColorButton::OnDrawItem(DRAWITEMSTRUCT* item) {
  if (item->CtlType != ODT_BUTTON) return false;
  const bool pressed = (item->itemState & ODS_SELECTED) != 0;
  const bool focused = (item->itemState & ODS_FOCUS) != 0 && (item->itemState & ODS_NOFOCUSRECT) == 0;
  // Painted off screen first so the gradient does not flicker.
  PaintBuffered(item->hDC, item->rcItem,
                [&](HDC dc, const RECT& r) { PaintContent(dc, r, pressed, focused); });
  return true;
}

}  // namespace tq8::ui
