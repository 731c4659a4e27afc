#include "toolkit/group_box.h"

#include "toolkit/text.h"

namespace tq8::ui {
namespace {

constexpr wchar_t kGroupBoxClass[] = L"tq8.GroupBox";

}  // namespace

void GroupBox::Create(Container& parent, const GroupBoxArgs& args) {
  RegisterClassOnce(kGroupBoxClass);
  SetBackground(args.background);
  SetChildFont(args.font ? *args.font : parent.ChildFont());
  caption_ = FromUtf8(args.caption);
  CreateOwn(kGroupBoxClass, WS_EX_CONTROLPARENT, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
            caption_, ScaleRect(args.bounds), parent.ContainerHandle());
  Attach(parent, ChildFontHandle());
}

void GroupBox::PaintContent(HDC dc) {
  RECT client{};
  GetClientRect(hwnd(), &client);
  FillSolid(dc, client, Background());
  const HGDIOBJ oldFont = SelectObject(dc, ChildFontHandle());
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  // The frame runs through the middle of the caption line; the caption sits on the background.
  RECT frame = client;
  frame.top = tm.tmHeight / 2;
  DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
  if (!caption_.empty()) {
    RECT text{Scale(8), 0, client.right - Scale(8), tm.tmHeight};
    DrawTextW(dc, caption_.c_str(), -1, &text, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
    FillSolid(dc, text, Background());
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColour = SetTextColor(dc, ChildFont().colour);
    DrawTextW(dc, caption_.c_str(), -1, &text, DT_SINGLELINE | DT_NOPREFIX);
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
  }
  SelectObject(dc, oldFont);
}

LRESULT GroupBox::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT result = 0;
  if (RouteChildMessage(msg, wp, lp, &result)) return result;
  const auto paint = [this](HDC dc) { PaintContent(dc); };
  if (HandlePaintMessage(msg, wp, paint, &result)) return result;
  return Default(msg, wp, lp);
}

}  // namespace tq8::ui
