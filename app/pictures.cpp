#include "app/pictures.h"

#include <algorithm>

#include "toolkit/error.h"

namespace tq8 {
namespace {

// A device-independent 32-bit bitmap with a memory DC selected into it for drawing.
class Canvas {
 public:
  Canvas(int w, int h) : w_(w), h_(h) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    dc_ = CreateCompatibleDC(nullptr);
    TQ8_CHECK_WIN32(dc_, "CreateCompatibleDC");
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
    TQ8_CHECK_WIN32(bitmap_, "CreateDIBSection");
    old_ = SelectObject(dc_, bitmap_);
  }
  ~Canvas() {
    SelectObject(dc_, old_);
    if (bitmap_) DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }
  int width() const { return w_; }
  int height() const { return h_; }
  ui::Bitmap Release() {
    SelectObject(dc_, old_);
    old_ = nullptr;
    HBITMAP b = bitmap_;
    bitmap_ = nullptr;
    return ui::Bitmap(b);
  }

 private:
  int w_;
  int h_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  void* bits_ = nullptr;
};

void Ellipse(HDC dc, int l, int t, int r, int b, COLORREF fill, COLORREF pen, int penWidth) {
  HBRUSH brush = CreateSolidBrush(fill);
  HPEN p = CreatePen(PS_SOLID, penWidth, pen);
  const HGDIOBJ ob = SelectObject(dc, brush);
  const HGDIOBJ op = SelectObject(dc, p);
  ::Ellipse(dc, l, t, r, b);
  SelectObject(dc, ob);
  SelectObject(dc, op);
  DeleteObject(brush);
  DeleteObject(p);
}

// Vertical bars of a level meter, centred on the middle line, heights from a fixed pattern.
void LevelBars(HDC dc, int left, int mid, int width, int height, COLORREF colour) {
  static const double kLevels[] = {0.35, 0.6, 0.9, 0.55, 1.0, 0.7, 0.4, 0.8, 0.5, 0.3};
  const int n = sizeof kLevels / sizeof kLevels[0];
  const int step = width / n;
  const int bar = step > 2 ? step - step / 3 : 1;
  for (int i = 0; i < n; ++i) {
    const int h = static_cast<int>(height * kLevels[i] / 2);
    ui::FillSolid(dc, RECT{left + i * step, mid - h, left + i * step + bar, mid + h}, colour);
  }
}

}  // namespace

ui::Bitmap DrawLogo(int width, int height) {
  Canvas c(width, height);
  const RECT all{0, 0, width, height};
  ui::FillGradient(c.dc(), all, RGB(40, 24, 70), RGB(10, 10, 30), true);
  ui::FillSolid(c.dc(), RECT{0, height - 2, width, height}, RGB(255, 128, 0));
  // A level meter at the left, the name at the right in the largest font that fits.
  LevelBars(c.dc(), height / 5, height / 2 - 1, height * 4 / 5, height - height / 3, RGB(255, 160, 40));
  const wchar_t kName[] = L"TQ8 Reporter";
  RECT text{height + height / 6, 0, width - height / 6, height - 2};
  HFONT font = nullptr;
  for (int size = height * 3 / 5; size >= 6; --size) {
    if (font) DeleteObject(font);
    font = CreateFontW(-size, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, L"Arial");
    const HGDIOBJ old = SelectObject(c.dc(), font);
    RECT need = text;
    DrawTextW(c.dc(), kName, -1, &need, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
    SelectObject(c.dc(), old);
    if (need.right - need.left <= text.right - text.left) break;
  }
  const HGDIOBJ old = SelectObject(c.dc(), font);
  SetBkMode(c.dc(), TRANSPARENT);
  SetTextColor(c.dc(), RGB(255, 255, 255));
  DrawTextW(c.dc(), kName, -1, &text, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
  SelectObject(c.dc(), old);
  if (font) DeleteObject(font);
  return c.Release();
}

ui::Bitmap DrawBadge(int size) {
  Canvas c(size, size);
  ui::FillSolid(c.dc(), RECT{0, 0, size, size}, RGB(208, 79, 19));
  const int pad = size / 16;
  // An "on air" disc: dark ring, orange face, a level meter and a small light on top.
  Ellipse(c.dc(), pad, pad, size - pad, size - pad, RGB(30, 20, 50), RGB(255, 255, 255),
          std::max(1, size / 40));
  Ellipse(c.dc(), pad * 3, pad * 3, size - pad * 3, size - pad * 3, RGB(255, 128, 0), RGB(255, 200, 120),
          std::max(1, size / 50));
  LevelBars(c.dc(), size / 4, size / 2, size / 2, size / 3, RGB(40, 24, 70));
  Ellipse(c.dc(), size / 2 - pad, pad * 4, size / 2 + pad, pad * 6, RGB(255, 40, 40), RGB(255, 255, 255), 1);
  return c.Release();
}

HICON MakeWindowIcon(int size) {
  ui::Bitmap colour = DrawBadge(size);
  // Monochrome mask: everything opaque (the badge fills its square).
  HBITMAP mask = CreateBitmap(size, size, 1, 1, nullptr);
  TQ8_CHECK_WIN32(mask, "CreateBitmap");
  HDC dc = CreateCompatibleDC(nullptr);
  const HGDIOBJ old = SelectObject(dc, mask);
  PatBlt(dc, 0, 0, size, size, BLACKNESS);
  SelectObject(dc, old);
  DeleteDC(dc);
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmColor = colour.get();
  info.hbmMask = mask;
  HICON icon = CreateIconIndirect(&info);
  DeleteObject(mask);
  TQ8_CHECK_WIN32(icon, "CreateIconIndirect");
  return icon;
}

}  // namespace tq8
