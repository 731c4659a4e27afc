// A strip of bars side by side, one per value, each with its own colour and height and an optional
// label under it: a figure that shows a range at a glance.
#pragma once

#include <string>
#include <vector>

#include "toolkit/graphics.h"
#include "toolkit/window.h"

namespace tq8::ui {

struct Bar {
  double height = 0;  // 0 to 1 of the bar area; a bar above 0 is at least one pixel high
  COLORREF colour = RGB(0, 0, 0);
  std::string label;  // UTF-8, drawn under the bar from its left edge; empty for none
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

  struct Layout {
    RECT area;               // where the bars stand, on its bottom edge
    RECT labels;             // the band under it
    std::vector<RECT> bars;  // one per bar, its full height in the area
  };
  Layout ComputeLayout(const RECT& client) const;

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  void PaintContent(HDC dc);

  std::vector<Bar> bars_;
  COLORREF background_ = 0;
  Font font_;
};

}  // namespace tq8::ui
