// A picture: a bitmap stretched to its box, optionally with a hand cursor.
#pragma once

#include "toolkit/graphics.h"
#include "toolkit/window.h"

namespace tq8::ui {

struct PictureArgs {
  Rect bounds{};
  bool handCursor = false;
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
  bool handCursor_ = false;
};

}  // namespace tq8::ui
