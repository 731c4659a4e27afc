// A picture: a bitmap stretched to its box.
#pragma once

#include "toolkit/graphics.h"
#include "toolkit/window.h"

namespace tq8::ui {

struct PictureArgs {
  Rect bounds{};
};

class Picture : public Control {
 public:
  void Create(Container& parent, const PictureArgs& args);
  void SetBitmap(Bitmap bitmap);

  Handler OnClick;

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  void PaintContent(HDC dc);
  Bitmap bitmap_;
};

}  // namespace tq8::ui
