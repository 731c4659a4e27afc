// A strip of bars side by side, one per value, each with its own colour and height and an optional
// label under it: a figure that shows a range at a glance.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "toolkit/graphics.h"
#include "toolkit/hover_tip.h"
#include "toolkit/window.h"

namespace tq8::ui {

struct Bar {
  double height = 0;  // 0 to 1 of the bar area; a bar above 0 is at least one pixel high
  COLORREF colour = RGB(0, 0, 0);
  std::string label;  // UTF-8, drawn under the bar from its left edge; empty for none
};

// One colour of the strip and what it stands for, drawn in a band under the labels.
struct LegendEntry {
  COLORREF colour = RGB(0, 0, 0);
  std::string text;  // UTF-8
};

struct BarStripArgs {
  Rect bounds{};
  COLORREF background = RGB(255, 255, 255);
  FontDesc font = Arial(11, RGB(0, 0, 0), false);  // the labels'
};

class BarStrip : public Control {
 public:
  void Create(Container& parent, const BarStripArgs& args);

  void SetBars(std::vector<Bar> bars);
  const std::vector<Bar>& Bars() const { return bars_; }
  // What a full bar stands for, written at the strip's left edge beside the tops of the bars (UTF-8;
  // empty: nothing, and the bars take the whole width).
  void SetScaleText(std::string text);
  const std::string& ScaleText() const { return scale_; }
  // The colours' meanings, side by side under the labels (none: no band for them).
  void SetLegend(std::vector<LegendEntry> legend);
  const std::vector<LegendEntry>& Legend() const { return legend_; }

  // The text of the tip over a hovered bar; none without a source, or for an empty text.
  void SetTipSource(std::function<std::wstring(int bar)> source);
  const HoverTip& Tip() const { return tip_; }
  // A click on a bar.
  std::function<void(int bar)> OnBarClick;
  // The bar whose column holds a point of the client area (the space up to the next bar included);
  // -1 outside every column.
  int BarAt(POINT client) const;

  struct Layout {
    RECT scale;              // the band at the left edge that holds the scale's text
    RECT area;               // where the bars stand, on its bottom edge
    RECT labels;             // the band under it
    RECT legend;             // the band under the labels; empty without a legend
    std::vector<RECT> bars;  // one per bar, its full height in the area
  };
  Layout ComputeLayout(const RECT& client) const;

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  void PaintContent(HDC dc);

  std::vector<Bar> bars_;
  std::string scale_;
  std::vector<LegendEntry> legend_;
  COLORREF background_ = 0;
  Font font_;
  std::function<std::wstring(int)> tipSource_;
  HoverTip tip_;
};

}  // namespace tq8::ui
