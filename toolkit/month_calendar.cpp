#include "toolkit/month_calendar.h"

#include <commctrl.h>

#include <algorithm>
#include <optional>
#include <utility>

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

constexpr int kSmallestFont = 8;
constexpr UINT kHitPart = 0x000F0000;  // of a hit code: title, calendar or today link

}  // namespace

void MonthCalendar::Create(Container& parent, const MonthCalendarArgs& args) {
  font_ = Font(args.font ? *args.font : parent.ChildFont());
  value_ = tq8::Now();
  CreateSystem(MONTHCAL_CLASSW, 0, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS, L"",
               ScaleRect(args.bounds), parent.ContainerHandle());
  Attach(parent, font_.get());
  TQ8_CHECK_WIN32(
      SetWindowSubclass(hwnd(), &MonthCalendar::SubclassProcedure, 1, reinterpret_cast<DWORD_PTR>(this)),
      "SetWindowSubclass");
  if (args.shrinkFontToFit) {
    ShrinkFontToFit();
    MoveMonthToTop();
  }
  ShowValue();
}

// The calendar's layout differs between Windows and Wine, so its parts are found through its own hit
// test (a slow message under Wine, hence few points): a column down the middle finds the title and
// a row of days, and those rows, walked in from the right edge, meet the next-month button and the
// rightmost day cell first.
bool MonthCalendar::WholeMonthInside() const {
  RECT box{};
  GetClientRect(hwnd(), &box);
  RECT month{};
  if (!SendMessageW(hwnd(), MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(&month)) ||
      month.right - month.left > box.right || month.bottom - month.top > box.bottom)
    return false;

  const auto hitTest = [this](int x, int y) {
    MCHITTESTINFO hit{};
    hit.cbSize = sizeof hit;
    hit.pt = POINT{x, y};
    SendMessageW(hwnd(), MCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    return hit;
  };
  const auto isDay = [](UINT hit) { return (hit & ~(MCHT_NEXT | MCHT_PREV)) == MCHT_CALENDARDATE; };
  int titleTop = -1;
  int titleBottom = -1;
  int dayRow = -1;
  for (int y = 0; y < box.bottom && dayRow < 0; y += 3) {
    const UINT hit = hitTest(box.right / 2, y).uHit;
    if ((hit & kHitPart) == MCHT_TITLE) {
      if (titleTop < 0) titleTop = y;
      titleBottom = y;
    } else if (isDay(hit)) {
      dayRow = y;
    }
  }
  if (titleTop < 0 || dayRow < 0) return false;

  const auto inside = [&box](const RECT& r) {
    return r.left >= 0 && r.top >= 0 && r.right <= box.right && r.bottom <= box.bottom;
  };
  bool nextButton = false;
  for (int x = box.right - 1, y = (titleTop + titleBottom) / 2; x > box.right / 2; --x) {
    const MCHITTESTINFO hit = hitTest(x, y);
    if (hit.uHit == MCHT_TITLEBTNNEXT) {
      nextButton = inside(hit.rc);
      break;
    }
  }
  bool lastColumn = false;
  for (int x = box.right - 1; x > box.right / 2; --x) {
    const MCHITTESTINFO hit = hitTest(x, dayRow);
    if (isDay(hit.uHit)) {
      lastColumn = hit.iCol == 6 && inside(hit.rc);
      break;
    }
  }
  return nextButton && lastColumn;
}

// Wine gives every day column room for four digits, so a month in the font its neighbours share is
// wider than a box laid out for Windows. Narrower glyphs, down to half the face's own width, are
// tried before a lower font: the month keeps the height of its neighbours' text where it can.
void MonthCalendar::ShrinkFontToFit() {
  for (FontDesc desc = font_.desc(); desc.height >= kSmallestFont; --desc.height) {
    desc.width = 0;
    if (FitsWith(desc)) return;
    const int own = AverageCharWidth();
    for (desc.width = own - 1; desc.width > 0 && 2 * desc.width >= own; --desc.width)
      if (FitsWith(desc)) return;
  }
}

bool MonthCalendar::FitsWith(const FontDesc& desc) {
  Font next(desc);
  SendMessageW(hwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(next.get()), TRUE);
  font_ = std::move(next);
  return WholeMonthInside();
}

int MonthCalendar::AverageCharWidth() const {
  HDC dc = GetDC(hwnd());
  const HGDIOBJ old = SelectObject(dc, font_.get());
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(hwnd(), dc);
  return MulDiv(metrics.tmAveCharWidth, 96, Scale(96));
}

// Wine centres a month that is smaller than the box, and shows a second one below it once the box
// is tall enough. The box stays as laid out; the rows one month does not need become a strip below
// the client area, so one month stands at the top of the box, right under what names it.
void MonthCalendar::MoveMonthToTop() {
  RECT box{};
  GetClientRect(hwnd(), &box);
  RECT month{};
  if (!SendMessageW(hwnd(), MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(&month))) return;
  const int spare = box.bottom - (month.bottom - month.top);
  if (spare <= 0) return;
  bottomStrip_ = spare;
  const UINT frameChanged = SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
  SetWindowPos(hwnd(), nullptr, 0, 0, 0, 0, frameChanged);
  if (!WholeMonthInside()) {  // a layout that needs more than it states
    bottomStrip_ = 0;
    SetWindowPos(hwnd(), nullptr, 0, 0, 0, 0, frameChanged);
  }
}

void MonthCalendar::PaintBottomStrip() const {
  RECT window{};
  GetWindowRect(hwnd(), &window);
  const RECT strip{0, window.bottom - window.top - bottomStrip_, window.right - window.left,
                   window.bottom - window.top};
  HDC dc = GetWindowDC(hwnd());
  FillSolid(dc, strip, static_cast<COLORREF>(SendMessageW(hwnd(), MCM_GETCOLOR, MCSC_BACKGROUND, 0)));
  ReleaseDC(hwnd(), dc);
}

void MonthCalendar::PaintFocusMark() const {
  RECT frame{};
  GetClientRect(hwnd(), &frame);
  HDC dc = GetDC(hwnd());
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkColor(dc, RGB(255, 255, 255));
  for (int i = 0; i < 2; ++i) {
    InflateRect(&frame, -1, -1);
    DrawFocusRect(dc, &frame);
  }
  ReleaseDC(hwnd(), dc);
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
  }
  return 0;
}

// A press the calendar keeps the capture for (days, arrows, the today link, the year) ends with its
// release; one it handled whole (Wine's month menu runs inside the press) has ended already.
void MonthCalendar::AfterButtonDown() {
  if (GetCapture() == hwnd())
    mouseDown_ = true;
  else
    Raise(OnClick);
}

void MonthCalendar::AfterButtonUp(LPARAM lp) {
  if (!std::exchange(mouseDown_, false)) return;
  RECT client{};
  GetClientRect(hwnd(), &client);
  const POINT p{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
  if (PtInRect(&client, p)) Raise(OnClick);
}

LRESULT CALLBACK MonthCalendar::SubclassProcedure(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id,
                                                  DWORD_PTR data) {
  auto* self = reinterpret_cast<MonthCalendar*>(data);
  switch (msg) {
    // OnClick runs once the calendar has moved: after its own handling of the mouse message.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      self->mouseDown_ = false;
      const LRESULT result = DefSubclassProc(hwnd, msg, wp, lp);
      self->AfterButtonDown();
      return result;
    }
    case WM_LBUTTONUP: {
      const LRESULT result = DefSubclassProc(hwnd, msg, wp, lp);
      self->AfterButtonUp(lp);
      return result;
    }
    // Wine's year box: its up-down arrows report the release of a mouse press this way.
    case WM_VSCROLL: {
      const LRESULT result = DefSubclassProc(hwnd, msg, wp, lp);
      if (LOWORD(wp) == SB_ENDSCROLL && lp) self->Raise(self->OnClick);
      return result;
    }
    case WM_KEYDOWN:
      self->mouseDown_ = false;
      break;
    // The system draws no mark of the keyboard focus on the calendar; a dotted frame inside its box
    // is ours.
    case WM_PAINT: {
      const LRESULT result = DefSubclassProc(hwnd, msg, wp, lp);
      if (GetFocus() == hwnd) self->PaintFocusMark();
      return result;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      const LRESULT result = DefSubclassProc(hwnd, msg, wp, lp);
      InvalidateRect(hwnd, nullptr, FALSE);
      return result;
    }
    case WM_NCCALCSIZE: {
      const LRESULT result = DefSubclassProc(hwnd, msg, wp, lp);
      RECT& client = wp ? reinterpret_cast<NCCALCSIZE_PARAMS*>(lp)->rgrc[0] : *reinterpret_cast<RECT*>(lp);
      client.bottom = std::max(client.top, client.bottom - self->bottomStrip_);
      return result;
    }
    case WM_NCPAINT: {
      const LRESULT result = DefSubclassProc(hwnd, msg, wp, lp);
      if (self->bottomStrip_ > 0) self->PaintBottomStrip();
      return result;
    }
    case WM_NCDESTROY:
      RemoveWindowSubclass(hwnd, &MonthCalendar::SubclassProcedure, id);
      break;
    default:
      break;
  }
  return DefSubclassProc(hwnd, msg, wp, lp);
}

}  // namespace tq8::ui
