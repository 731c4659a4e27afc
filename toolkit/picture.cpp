#include "toolkit/picture.h"

namespace tq8::ui {
namespace {

constexpr wchar_t kPictureClass[] = L"tq8.Picture";

}  // namespace

void Picture::Create(Container& parent, const PictureArgs& args) {
  RegisterClassOnce(kPictureClass);
  CreateOwn(kPictureClass, 0, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, L"", ScaleRect(args.bounds),
            parent.ContainerHandle());
  Attach(parent, nullptr);
}

void Picture::SetBitmap(Bitmap bitmap) {
  bitmap_ = std::move(bitmap);
  InvalidateRect(hwnd(), nullptr, TRUE);
}

void Picture::PaintContent(HDC dc) {
  RECT client{};
  GetClientRect(hwnd(), &client);
  const SIZE size = bitmap_.size();
  if (!bitmap_.get() || size.cx <= 0 || size.cy <= 0) {
    FillSolid(dc, client, parent().Background());
    return;
  }
  HDC memory = CreateCompatibleDC(dc);
  if (!memory) return;
  const HGDIOBJ old = SelectObject(memory, bitmap_.get());
  const int oldMode = SetStretchBltMode(dc, HALFTONE);
  SetBrushOrgEx(dc, 0, 0, nullptr);
  StretchBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, size.cx, size.cy, SRCCOPY);
  SetStretchBltMode(dc, oldMode);
  SelectObject(memory, old);
  DeleteDC(memory);
}

LRESULT Picture::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT painted = 0;
  const auto paint = [this](HDC dc) { PaintContent(dc); };
  if (HandlePaintMessage(msg, wp, paint, &painted)) return painted;
  switch (msg) {
    case WM_LBUTTONUP:
      Raise(OnClick);
      return 0;
    default:
      break;
  }
  return Default(msg, wp, lp);
}

}  // namespace tq8::ui
