// The waiting bar: a gradient block moving to and fro over a ground colour while it runs, driven by
// a UI timer on the bar's own window.
#pragma once

#include "toolkit/graphics.h"
#include "toolkit/window.h"

namespace tq8::ui {

struct WaitingBarArgs {
  Rect bounds{};
  COLORREF ground = RGB(202, 101, 0);
  COLORREF blockFrom = RGB(255, 255, 128);
  COLORREF blockTo = RGB(0, 0, 0);
  int blockWidth = 50;  // 96-dpi pixels
  int stepPx = 2;       // 96-dpi pixels per tick
  int tickMs = 30;
  bool running = false;
};

class WaitingBar : public Control {
 public:
  void Create(Container& parent, const WaitingBarArgs& args);

  void SetRunning(bool running);
  bool Running() const { return running_; }

  // One animation step: the block moves by a step and turns at either end.
  void Step();

  struct Layout {
    RECT ground;
    RECT block;
  };
  Layout ComputeLayout(const RECT& client) const;
  int BlockOffset() const { return offset_; }  // device pixels from the left

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  void PaintContent(HDC dc);

  COLORREF ground_ = 0;
  COLORREF from_ = 0;
  COLORREF to_ = 0;
  int blockWidth_ = 50;
  int step_ = 2;
  int tickMs_ = 30;
  int offset_ = 0;
  int direction_ = 1;
  bool running_ = false;
};

}  // namespace tq8::ui
