#include "toolkit/bar_strip.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "toolkit/text.h"

namespace tq8::ui {
namespace {

constexpr wchar_t kBarStripClass[] = L"tq8.BarStrip";

}  // namespace

void BarStrip::Create(Container& parent, const BarStripArgs& args) {
  RegisterClassOnce(kBarStripClass);
  background_ = args.background;
  font_ = Font(args.font);
  CreateOwn(kBarStripClass, 0, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, L"", ScaleRect(args.bounds),
            parent.ContainerHandle());
  Attach(parent, font_.get());
}

void BarStrip::SetBars(std::vector<Bar> bars) {
  bars_ = std::move(bars);
  if (hwnd()) InvalidateRect(hwnd(), nullptr, FALSE);
}

void BarStrip::SetScaleText(std::string text) {
  scale_ = std::move(text);
  if (hwnd()) InvalidateRect(hwnd(), nullptr, FALSE);
}

void BarStrip::SetLegend(std::vector<LegendEntry> legend) {
  legend_ = std::move(legend);
  if (hwnd()) InvalidateRect(hwnd(), nullptr, FALSE);
}

void BarStrip::SetTipSource(std::function<std::wstring(int bar)> source) {
  tipSource_ = std::move(source);
  if (!tip_.hwnd()) tip_.Create(hwnd());
}

int BarStrip::BarAt(POINT client) const {
  RECT r{};
  GetClientRect(hwnd(), &r);
  if (!PtInRect(&r, client)) return -1;
  const Layout l = ComputeLayout(r);
  for (size_t i = 0; i < l.bars.size(); ++i) {
    const LONG next = i + 1 < l.bars.size() ? l.bars[i + 1].left : l.area.right;
    if (client.x >= l.bars[i].left && client.x < next) return static_cast<int>(i);
  }
  return -1;
}

BarStrip::Layout BarStrip::ComputeLayout(const RECT& client) const {
  Layout l{};
  const int margin = ui::Scale(2);
  const int labelBand = ui::Scale(font_.desc().height + 4);
  LONG scaleWidth = 0;
  if (!scale_.empty() && hwnd()) {
    const std::wstring text = FromUtf8(scale_);
    HDC dc = GetDC(hwnd());
    const HGDIOBJ old = SelectObject(dc, font_.get());
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(hwnd(), dc);
    scaleWidth = size.cx + ui::Scale(4);
  }
  const LONG legendBand = legend_.empty() ? 0 : labelBand;
  l.legend = RECT{client.left + margin, client.bottom - legendBand, client.right - margin, client.bottom};
  l.labels = RECT{client.left + margin + scaleWidth, l.legend.top - labelBand, client.right - margin, l.legend.top};
  l.scale = RECT{client.left + margin, client.top + margin, client.left + margin + scaleWidth, l.labels.top};
  l.area = RECT{l.scale.right, client.top + margin, client.right - margin, l.labels.top};
  const LONG width = std::max<LONG>(0, l.area.right - l.area.left);
  const size_t n = bars_.size();
  l.bars.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    // Edges spread the width evenly; a gap between bars once they are wide enough to keep one.
    const LONG left = l.area.left + static_cast<LONG>(width * static_cast<LONG>(i) / static_cast<LONG>(n));
    LONG right = l.area.left + static_cast<LONG>(width * static_cast<LONG>(i + 1) / static_cast<LONG>(n));
    if (right - left >= 3) --right;
    l.bars.push_back(RECT{left, l.area.top, std::max(right, left + 1), l.area.bottom});
  }
  return l;
}

void BarStrip::PaintContent(HDC dc) {
  RECT client{};
  GetClientRect(hwnd(), &client);
  const Layout l = ComputeLayout(client);
  FillSolid(dc, client, background_);
  const LONG areaHeight = l.area.bottom - l.area.top;
  const HGDIOBJ oldFont = SelectObject(dc, font_.get());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, font_.desc().colour);
  LONG labelsEnd = l.labels.left;  // where the last label drawn ends: a label never covers another
  for (size_t i = 0; i < bars_.size(); ++i) {
    const Bar& bar = bars_[i];
    RECT r = l.bars[i];
    if (bar.height > 0) {
      const LONG h = std::max<LONG>(1, std::lround(std::min(1.0, bar.height) * areaHeight));
      r.top = r.bottom - h;
      FillSolid(dc, r, bar.colour);
    }
    if (!bar.label.empty()) {
      // A tick from the bar's foot down to its label; a label that would run past the strip's right
      // edge ends there instead.
      const std::wstring label = FromUtf8(bar.label);
      SIZE size{};
      GetTextExtentPoint32W(dc, label.c_str(), static_cast<int>(label.size()), &size);
      const LONG left = std::min<LONG>(r.left + Scale(2), l.labels.right - size.cx);
      if (left < labelsEnd) continue;
      FillSolid(dc, RECT{r.left, l.area.bottom, r.left + 1, l.labels.top + Scale(3)}, font_.desc().colour);
      RECT text{left, l.labels.top, left + size.cx, l.labels.bottom};
      DrawTextW(dc, label.c_str(), static_cast<int>(label.size()), &text, DT_LEFT | DT_BOTTOM | DT_SINGLELINE);
      labelsEnd = text.right + Scale(6);
    }
  }
  // The legend: a swatch and its words for each colour, from the left.
  LONG x = l.legend.left;
  for (const LegendEntry& entry : legend_) {
    const LONG swatch = l.legend.bottom - l.legend.top - Scale(6);
    FillSolid(dc, RECT{x, l.legend.top + Scale(3), x + swatch, l.legend.bottom - Scale(3)}, entry.colour);
    x += swatch + Scale(4);
    const std::wstring text = FromUtf8(entry.text);
    RECT box{x, l.legend.top, l.legend.right, l.legend.bottom};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    x += size.cx + Scale(16);
  }
  FillSolid(dc, RECT{l.area.left, l.area.bottom - 1, l.area.right, l.area.bottom}, font_.desc().colour);
  if (!scale_.empty()) {
    // The number level with the top of a full bar, a tick beside it.
    const std::wstring text = FromUtf8(scale_);
    RECT box = l.scale;
    box.right -= ui::Scale(3);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, DT_RIGHT | DT_TOP | DT_SINGLELINE);
    FillSolid(dc, RECT{l.scale.right - ui::Scale(2), l.area.top, l.scale.right, l.area.top + 1}, font_.desc().colour);
  }
  SelectObject(dc, oldFont);
}

LRESULT BarStrip::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT painted = 0;
  if (HandlePaintMessage(msg, wp, [this](HDC dc) { PaintContent(dc); }, &painted, true)) return painted;
  const POINT at{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
  if (msg == WM_MOUSEMOVE && tipSource_) {
    const int bar = BarAt(at);
    tip_.Over(bar, bar < 0 ? std::wstring() : tipSource_(bar));
  } else if (msg == WM_LBUTTONDOWN && OnBarClick) {
    if (const int bar = BarAt(at); bar >= 0) Raise([this, bar] { OnBarClick(bar); });
  }
  return Default(msg, wp, lp);
}

}  // namespace tq8::ui
