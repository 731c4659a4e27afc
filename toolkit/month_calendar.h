// A month calendar holding one date and a time of day. Setting the date keeps the time of day;
// OnClick runs after every mouse click that ends on the calendar (a day, the month arrows, the today
// link, the month and year of its title), once the calendar has moved; not on keyboard moves or sets.
#pragma once

#include <optional>

#include "playlog/calendar.h"
#include "toolkit/graphics.h"
#include "toolkit/window.h"

namespace tq8::ui {

struct MonthCalendarArgs {
  Rect bounds{};
  std::optional<FontDesc> font{};  // default: the parent's font
  // When a whole month does not fit the box in that font (Wine lays out wider cells than Windows),
  // the font is made narrower, then lower, until it does; one month then stands at the top of the
  // box, the rest of the box below it in the calendar's background.
  bool shrinkFontToFit = true;
};

class MonthCalendar : public Control {
 public:
  void Create(Container& parent, const MonthCalendarArgs& args);

  // The selected date with the kept time of day.
  tq8::DateTime DateTimeValue() const { return value_; }
  tq8::Date DateValue() const { return value_.date; }
  // Changes the date only; the time of day stays.
  void SetDate(const tq8::Date& date);
  // Changes both.
  void SetDateTime(const tq8::DateTime& value);

  Handler OnClick;

  const FontDesc& FontDescOf() const { return font_.desc(); }

  LRESULT OnNotify(NMHDR* header) override;

 private:
  // Whether the next-month button, the whole last day column and the month's height lie inside the
  // client area.
  bool WholeMonthInside() const;
  void ShrinkFontToFit();
  bool FitsWith(const FontDesc& desc);
  int AverageCharWidth() const;
  void MoveMonthToTop();
  void PaintBottomStrip() const;
  void PaintFocusMark() const;
  static LRESULT CALLBACK SubclassProcedure(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id,
                                            DWORD_PTR data);
  void ShowValue();
  void AfterButtonDown();
  void AfterButtonUp(LPARAM lp);

  tq8::DateTime value_;
  Font font_;
  int bottomStrip_ = 0;     // device pixels below the client area: the part of the box the month leaves
  bool mouseDown_ = false;  // a button press inside the calendar whose release is still to come
};

}  // namespace tq8::ui
