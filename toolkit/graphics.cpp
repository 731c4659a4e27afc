#include "toolkit/graphics.h"

#include <algorithm>
#include <utility>

#include "toolkit/error.h"

namespace tq8::ui {

int Dpi() {
  static const int dpi = [] {
    HDC dc = GetDC(nullptr);
    const int d = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
    if (dc) ReleaseDC(nullptr, dc);
    return d > 0 ? d : 96;
  }();
  return dpi;
}

int Scale(int px96) {
  return MulDiv(px96, Dpi(), 96);
}

RECT ScaleRect(const Rect& r) {
  const int left = Scale(r.left);
  const int top = Scale(r.top);
  return RECT{left, top, left + Scale(r.width), top + Scale(r.height)};
}

COLORREF WindowTextColour() {
  return GetSysColor(COLOR_WINDOWTEXT);
}

COLORREF Shade(COLORREF c, double amount) {
  amount = std::clamp(amount, -1.0, 1.0);
  auto mix = [amount](int v) {
    const double target = amount > 0 ? 255.0 : 0.0;
    const double a = amount > 0 ? amount : -amount;
    return static_cast<int>(v + (target - v) * a + 0.5);
  };
  return RGB(mix(GetRValue(c)), mix(GetGValue(c)), mix(GetBValue(c)));
}

FontDesc Arial(int height, COLORREF colour, bool bold) {
  FontDesc f;
  f.face = L"Arial";
  f.height = height;
  f.bold = bold;
  f.colour = colour;
  return f;
}

Font::Font(const FontDesc& desc) : desc_(desc) {
  font_ = CreateFontW(-Scale(desc.height), desc.width ? Scale(desc.width) : 0, 0, 0,
                      desc.bold ? FW_BOLD : FW_NORMAL, desc.italic, desc.underline, FALSE, desc.charset,
                      OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                      desc.face.c_str());
  TQ8_CHECK_WIN32(font_, "CreateFontW");
}

Font::~Font() {
  if (font_) DeleteObject(font_);
}

Font::Font(Font&& other) noexcept
    : desc_(std::move(other.desc_)), font_(std::exchange(other.font_, nullptr)) {}

Font& Font::operator=(Font&& other) noexcept {
  if (this != &other) {
    if (font_) DeleteObject(font_);
    desc_ = std::move(other.desc_);
    font_ = std::exchange(other.font_, nullptr);
  }
  return *this;
}

Brush::Brush(COLORREF colour) : brush_(CreateSolidBrush(colour)), colour_(colour) {
  TQ8_CHECK_WIN32(brush_, "CreateSolidBrush");
}

Brush::~Brush() {
  if (brush_) DeleteObject(brush_);
}

Brush::Brush(Brush&& other) noexcept : brush_(std::exchange(other.brush_, nullptr)), colour_(other.colour_) {}

Brush& Brush::operator=(Brush&& other) noexcept {
  if (this != &other) {
    if (brush_) DeleteObject(brush_);
    brush_ = std::exchange(other.brush_, nullptr);
    colour_ = other.colour_;
  }
  return *this;
}

Bitmap::~Bitmap() {
  if (bitmap_) DeleteObject(bitmap_);
}

Bitmap::Bitmap(Bitmap&& other) noexcept : bitmap_(std::exchange(other.bitmap_, nullptr)) {}

Bitmap& Bitmap::operator=(Bitmap&& other) noexcept {
  if (this != &other) {
    if (bitmap_) DeleteObject(bitmap_);
    bitmap_ = std::exchange(other.bitmap_, nullptr);
  }
  return *this;
}

SIZE Bitmap::size() const {
  BITMAP info{};
  if (!bitmap_ || !GetObjectW(bitmap_, sizeof info, &info)) return SIZE{0, 0};
  return SIZE{info.bmWidth, info.bmHeight};
}

void FillSolid(HDC dc, const RECT& r, COLORREF colour) {
  const COLORREF old = SetBkColor(dc, colour);
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
  SetBkColor(dc, old);
}

void PaintBuffered(HDC dc, const RECT& r, const std::function<void(HDC dc, const RECT& r)>& paint) {
  const int w = r.right - r.left;
  const int h = r.bottom - r.top;
  // Released however the painting ends, also when it throws.
  struct Buffer {
    HDC memory = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    ~Buffer() {
      if (old) SelectObject(memory, old);
      if (bitmap) DeleteObject(bitmap);
      if (memory) DeleteDC(memory);
    }
  } buffer;
  buffer.memory = CreateCompatibleDC(dc);
  buffer.bitmap = buffer.memory ? CreateCompatibleBitmap(dc, w, h) : nullptr;
  if (!buffer.bitmap) {
    paint(dc, r);
    return;
  }
  buffer.old = SelectObject(buffer.memory, buffer.bitmap);
  paint(buffer.memory, RECT{0, 0, w, h});
  BitBlt(dc, r.left, r.top, w, h, buffer.memory, 0, 0, SRCCOPY);
}

PaintScope::PaintScope(HWND hwnd) : hwnd_(hwnd), dc_(BeginPaint(hwnd, &ps_)) {}

PaintScope::~PaintScope() {
  EndPaint(hwnd_, &ps_);
}

void FillGradient(HDC dc, const RECT& r, COLORREF from, COLORREF to, bool vertical) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  auto channel = [](BYTE v) { return static_cast<COLOR16>(v << 8); };
  TRIVERTEX v[2] = {};
  v[0].x = r.left;
  v[0].y = r.top;
  v[0].Red = channel(GetRValue(from));
  v[0].Green = channel(GetGValue(from));
  v[0].Blue = channel(GetBValue(from));
  v[1].x = r.right;
  v[1].y = r.bottom;
  v[1].Red = channel(GetRValue(to));
  v[1].Green = channel(GetGValue(to));
  v[1].Blue = channel(GetBValue(to));
  GRADIENT_RECT g{0, 1};
  if (!GradientFill(dc, v, 2, &g, 1, vertical ? GRADIENT_FILL_RECT_V : GRADIENT_FILL_RECT_H))
    FillSolid(dc, r, from);
}

}  // namespace tq8::ui
