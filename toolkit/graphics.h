// Geometry at 96 dpi, fonts, colours and the GDI objects the controls own.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace tq8::ui {

// Left, top, width, height in pixels at 96 dpi: the values the window layouts are written in.
struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// The system dpi (the program is dpi-aware) and a 96-dpi length scaled to it.
int Dpi();
int Scale(int px96);
RECT ScaleRect(const Rect& r);

COLORREF WindowTextColour();  // GetSysColor(COLOR_WINDOWTEXT)
// Mixes c toward white (amount > 0) or black (amount < 0); amount in -1..1.
COLORREF Shade(COLORREF c, double amount);

// A font as the layouts give it. height is the character height in pixels at 96 dpi (the font is
// created with the negative height, so cell padding is not counted); width, when not 0, the average
// character width in pixels at 96 dpi, which narrows or widens the face's own.
struct FontDesc {
  std::wstring face = L"MS Sans Serif";
  int height = 11;
  int width = 0;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  BYTE charset = EASTEUROPE_CHARSET;
  COLORREF colour = RGB(0, 0, 0);  // text colour of the control that uses the font
};

// Arial in the given pixel height, Central European, bold unless told otherwise.
FontDesc Arial(int height, COLORREF colour, bool bold = true);

// Owns one HFONT made from a FontDesc at the system dpi.
class Font {
 public:
  Font() = default;
  explicit Font(const FontDesc& desc);
  ~Font();
  Font(Font&& other) noexcept;
  Font& operator=(Font&& other) noexcept;
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  HFONT get() const { return font_; }
  const FontDesc& desc() const { return desc_; }

 private:
  FontDesc desc_;
  HFONT font_ = nullptr;
};

// Owns one solid HBRUSH.
class Brush {
 public:
  Brush() = default;
  explicit Brush(COLORREF colour);
  ~Brush();
  Brush(Brush&& other) noexcept;
  Brush& operator=(Brush&& other) noexcept;
  Brush(const Brush&) = delete;
  Brush& operator=(const Brush&) = delete;

  HBRUSH get() const { return brush_; }
  COLORREF colour() const { return colour_; }

 private:
  HBRUSH brush_ = nullptr;
  COLORREF colour_ = 0;
};

// Owns one HBITMAP.
class Bitmap {
 public:
  Bitmap() = default;
  explicit Bitmap(HBITMAP bitmap) : bitmap_(bitmap) {}
  ~Bitmap();
  Bitmap(Bitmap&& other) noexcept;
  Bitmap& operator=(Bitmap&& other) noexcept;
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;

  HBITMAP get() const { return bitmap_; }
  SIZE size() const;

 private:
  HBITMAP bitmap_ = nullptr;
};

// Fills r with a gradient from `from` to `to`, top to bottom (vertical) or left to right.
void FillGradient(HDC dc, const RECT& r, COLORREF from, COLORREF to, bool vertical);
void FillSolid(HDC dc, const RECT& r, COLORREF colour);

// Runs paint on an off-screen bitmap the size of r and copies it to r of dc, so that what paint draws
// in layers does not flicker; paint gets the bitmap's DC and r moved to its origin. Without memory
// for the bitmap it paints on dc itself.
void PaintBuffered(HDC dc, const RECT& r, const std::function<void(HDC dc, const RECT& r)>& paint);

// BeginPaint for WM_PAINT, and EndPaint however the painting ends, also when it throws.
class PaintScope {
 public:
  explicit PaintScope(HWND hwnd);
  ~PaintScope();
  PaintScope(const PaintScope&) = delete;
  PaintScope& operator=(const PaintScope&) = delete;
  HDC dc() const { return dc_; }

 private:
  HWND hwnd_;
  PAINTSTRUCT ps_{};
  HDC dc_;
};

}  // namespace tq8::ui
