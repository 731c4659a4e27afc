// A progress bar with a range and a position. A maximum below the minimum raises an error.
#pragma once

#include <stdexcept>

#include "toolkit/graphics.h"
#include "toolkit/window.h"

namespace tq8::ui {

class RangeError : public std::range_error {
 public:
  using std::range_error::range_error;
};

struct ProgressBarArgs {
  Rect bounds{};
  int min = 0;
  int max = 100;
  int position = 0;
};

class ProgressBar : public Control {
 public:
  void Create(Container& parent, const ProgressBarArgs& args);

  int Min() const { return min_; }
  int Max() const { return max_; }
  int Position() const { return position_; }

  // Throw RangeError (and change nothing) when the maximum would fall below the minimum.
  void SetMax(int max);
  void SetRange(int min, int max);
  // Kept within the range.
  void SetPosition(int position);

 private:
  int min_ = 0;
  int max_ = 100;
  int position_ = 0;
};

}  // namespace tq8::ui
