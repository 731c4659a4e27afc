#include "toolkit/progress_bar.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

namespace tq8::ui {

void ProgressBar::Create(Container& parent, const ProgressBarArgs& args) {
  CreateSystem(PROGRESS_CLASSW, 0, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, L"", ScaleRect(args.bounds),
               parent.ContainerHandle());
  Attach(parent, nullptr);
  SetRange(args.min, args.max);
  SetPosition(args.position);
}

void ProgressBar::SetRange(int min, int max) {
  if (max < min)
    throw RangeError("Progress bar maximum " + std::to_string(max) + " is below its minimum " +
                     std::to_string(min));
  min_ = min;
  max_ = max;
  SendMessageW(hwnd(), PBM_SETRANGE32, static_cast<WPARAM>(min_), static_cast<LPARAM>(max_));
  SetPosition(position_);
}

void ProgressBar::SetMax(int max) {
  SetRange(min_, max);
}

void ProgressBar::SetPosition(int position) {
  position_ = std::clamp(position, min_, max_);
  SendMessageW(hwnd(), PBM_SETPOS, static_cast<WPARAM>(position_), 0);
}

}  // namespace tq8::ui
