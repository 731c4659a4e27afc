#include "toolkit/month_calendar.h"

#include <commctrl.h>

#include "toolkit/error.h"

namespace tq8::ui {
namespace {

SYSTEMTIME ToSystemTime(const tq8::DateTime& t) {
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(t.date.year);
  st.wMonth = static_cast<WORD>(t.date.month);
  st.wDay = static_cast<WORD>(t.date.day);
  st.wHour = static_cast<WORD>(t.hour);
  st.wMinute = static_cast<WORD>(t.minute);
  st.wSecond = static_cast<WORD>(t.second);
  return st;
}

tq8::Date ToDate(const SYSTEMTIME& st) {
  return tq8::Date{st.wYear, st.wMonth, st.wDay};
}

}  // namespace

void MonthCalendar::Create(Container& parent, const MonthCalendarArgs& args) {
  font_ = Font(args.font ? *args.font : parent.ChildFont());
  value_ = tq8::Now();
  CreateSystem(MONTHCAL_CLASSW, 0, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS, L"",
               ScaleRect(args.bounds), parent.ContainerHandle());
  Attach(parent, font_.get());
  if (args.shrinkFontToFit) ShrinkFontToFit();
  TQ8_CHECK_WIN32(
      SetWindowSubclass(hwnd(), &MonthCalendar::SubclassProcedure, 1, reinterpret_cast<DWORD_PTR>(this)),
      "SetWindowSubclass");
  ShowValue();
}

// The whole month is in the box when the next-month button, the right end of the title, is inside it.
// (The calendar's own minimum size is no guide: Wine states more than it needs.)
bool MonthCalendar::NextButtonVisible() const {
  RECT box{};
  GetClientRect(hwnd(), &box);
  MCHITTESTINFO hit{};
  hit.cbSize = sizeof hit;
  for (int y = 0; y < box.bottom; y += 2) {
    for (int x = box.right - 1; x > box.right / 2; x -= 2) {
      hit.pt = POINT{x, y};
      SendMessageW(hwnd(), MCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
      if (hit.uHit == MCHT_TITLEBTNNEXT) return true;
    }
  }
  return false;
}

void MonthCalendar::ShrinkFontToFit() {
  while (!NextButtonVisible() && font_.spec().height > 8) {
    FontSpec smaller = font_.spec();
    --smaller.height;
    Font next(smaller);
    SendMessageW(hwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(next.get()), TRUE);
    font_ = std::move(next);
  }
}

void MonthCalendar::SetDate(const tq8::Date& date) {
  value_.date = date;
  ShowValue();
}

void MonthCalendar::SetDateTime(const tq8::DateTime& value) {
  value_ = value;
  ShowValue();
}

void MonthCalendar::ShowValue() {
  if (!hwnd()) return;
  SYSTEMTIME st = ToSystemTime(value_);
  SendMessageW(hwnd(), MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&st));
}

LRESULT MonthCalendar::OnNotify(NMHDR* header) {
  if (header->code == MCN_SELCHANGE || header->code == MCN_SELECT) {
    const auto* change = reinterpret_cast<NMSELCHANGE*>(header);
    value_.date = ToDate(change->stSelStart);
    if (header->code == MCN_SELECT && mouseDown_) {
      mouseDown_ = false;
      Raise(OnClick);
    }
  }
  return 0;
}

LRESULT CALLBACK MonthCalendar::SubclassProcedure(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id,
                                                  DWORD_PTR data) {
  auto* self = reinterpret_cast<MonthCalendar*>(data);
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      self->mouseDown_ = true;
      break;
    case WM_KEYDOWN:
      self->mouseDown_ = false;
      break;
    case WM_NCDESTROY:
      RemoveWindowSubclass(hwnd, &MonthCalendar::SubclassProcedure, id);
      break;
    default:
      break;
  }
  return DefSubclassProc(hwnd, msg, wp, lp);
}

}  // namespace tq8::ui
