// The window toolkit under Wine: real windows, driven through their Win32 messages.
// windows.h first: the other system headers need its types.
// clang-format off
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
// clang-format on
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "playlog/file_error.h"
#include "tests/win/win_test_support.h"
#include "toolkit/toolkit.h"

namespace tq8::ui {
namespace {

// One application and one form for a test; the message box only records what it would show.
class ToolkitTest : public ::testing::Test {
 protected:
  struct Shown {
    std::wstring text;
    std::wstring caption;
    UINT type;
  };

  ToolkitTest() : app("Tester ěščř") {
    app.SetMessageBox([this](HWND, const std::wstring& text, const std::wstring& caption, UINT type) {
      boxes.push_back({text, caption, type});
      return IDOK;
    });
    form.CreateForm(FormArgs{.caption = "Main", .width = 400, .height = 300, .background = RGB(10, 20, 30)});
  }

  Application app;
  Form form{app};
  std::vector<Shown> boxes;
};

TEST_F(ToolkitTest, ErrorEscapingAHandlerIsShownInTheErrorBoxWithAFullStop) {
  struct Case {
    const char* what;
    const wchar_t* shown;
  };
  const Case cases[] = {
      {"Cannot create file \"C:\\x\\report.dat\". Access denied",
       L"Cannot create file \"C:\\x\\report.dat\". Access denied."},
      {"Already ends with a full stop.", L"Already ends with a full stop."},
      {"\xC8"
       "esk\xE1 chyba",
       L"Česká chyba."},  // ANSI (code page 1250) text from a file name
  };
  for (const Case& c : cases) {
    boxes.clear();
    bool after = false;
    app.Dispatch([&] { throw std::runtime_error(c.what); });
    app.Dispatch([&] { after = true; });
    ASSERT_EQ(boxes.size(), 1u) << c.what;
    EXPECT_EQ(boxes[0].text, c.shown);
    EXPECT_EQ(boxes[0].caption, L"Tester ěščř");
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONSTOP));
    EXPECT_TRUE(after) << "the program goes on after the error box";
  }
}

TEST_F(ToolkitTest, FileErrorFromAButtonHandlerReachesTheErrorBox) {
  ColorButton button;
  button.Create(form, ColorButtonArgs{.bounds = {10, 10, 100, 30}, .caption = "Go"});
  button.OnClick = [] { throw tq8::FileError("C:\\out\\a.csv", tq8::FileProblem::kAccessDenied); };
  // A real click: the button sends BN_CLICKED to the form, which routes it to the control object.
  SendMessageW(button.hwnd(), BM_CLICK, 0, 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Soubor „C:\\out\\a.csv“ nelze uložit: přístup byl odepřen.");
}

// A cause the program has no words of its own for is told in the system's words, in the system's
// language, never in the English text the command line shows.
TEST_F(ToolkitTest, AFileErrorOfTheSystemIsToldInTheSystemsWords) {
  app.Dispatch(
      [] { throw tq8::FileError("C:\\out\\a.csv", tq8::FileReason("English words", ERROR_NOT_READY)); });
  ASSERT_EQ(boxes.size(), 1u);
  const std::wstring reason = FromUtf8(SystemReasonText(ERROR_NOT_READY));
  EXPECT_FALSE(reason.empty());
  EXPECT_EQ(boxes[0].text, L"Soubor „C:\\out\\a.csv“ nelze uložit: " + reason + L".");
  EXPECT_EQ(boxes[0].text.find(L"English words"), std::wstring::npos);
}

// What escapes a window's own message handling, of any type, ends in the error box and never crosses
// the system's window procedure.
TEST_F(ToolkitTest, AnyErrorEscapingAMessageReachesTheErrorBox) {
  class Throwing : public Form {
   public:
    using Form::Form;
    std::function<void()> onApp;

   protected:
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override {
      if (msg == WM_APP) onApp();
      return Form::HandleMessage(msg, wp, lp);
    }
  };
  struct Case {
    const char* name;
    std::function<void()> raise;
    const wchar_t* shown;
  };
  const Case cases[] = {
      {"standard", [] { throw std::runtime_error("Out of paper"); }, L"Out of paper."},
      {"file", [] { throw tq8::FileError("C:\\out\\a.csv", tq8::FileProblem::kAccessDenied); },
       L"Soubor „C:\\out\\a.csv“ nelze uložit: přístup byl odepřen."},
      {"other type", [] { throw 42; }, L"Neočekávaná chyba."},
  };
  Throwing window(app);
  window.CreateForm(FormArgs{.caption = "Thrower"});
  for (const Case& c : cases) {
    boxes.clear();
    window.onApp = c.raise;
    SendMessageW(window.hwnd(), WM_APP, 0, 0);
    ASSERT_EQ(boxes.size(), 1u) << c.name;
    EXPECT_EQ(boxes[0].text, c.shown) << c.name;
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONSTOP)) << c.name;
  }
}

TEST_F(ToolkitTest, PlainMessageBoxHasOneOkButtonAndTheTitle) {
  app.ShowMessage("Zadané datum DO je menší, než datum OD.");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Zadané datum DO je menší, než datum OD.");
  EXPECT_EQ(boxes[0].caption, L"Tester ěščř");
  EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK));
}

TEST_F(ToolkitTest, ProgressBarRefusesAMaximumBelowItsMinimum) {
  ProgressBar bar;
  bar.Create(form, ProgressBarArgs{.bounds = {8, 136, 200, 25}});
  bar.SetMax(5);
  bar.SetPosition(4);
  EXPECT_THROW(bar.SetMax(-1), RangeError);
  EXPECT_EQ(bar.Max(), 5) << "a refused maximum changes nothing";
  EXPECT_EQ(SendMessageW(bar.hwnd(), PBM_GETRANGE, FALSE, 0), 5);
  EXPECT_EQ(bar.Position(), 4);
  bar.SetMax(0);  // equal to the minimum is allowed
  EXPECT_EQ(bar.Position(), 0) << "the position stays within the range";
  EXPECT_EQ(SendMessageW(bar.hwnd(), PBM_GETPOS, 0, 0), 0);
  bar.SetMax(91);
  bar.SetPosition(90);
  EXPECT_EQ(SendMessageW(bar.hwnd(), PBM_GETPOS, 0, 0), 90);

  // Raised inside a handler it becomes the error box, and the handler ends there.
  bool reachedEnd = false;
  app.Dispatch([&] {
    bar.SetMax(-3);
    reachedEnd = true;
  });
  EXPECT_FALSE(reachedEnd);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text.back(), L'.');
}

TEST_F(ToolkitTest, FormsOtherThanTheMainOneOnlyHideWhenClosed) {
  Form second(app);
  second.CreateForm(FormArgs{.caption = "Second"});
  int shows = 0;
  second.OnShow = [&] { ++shows; };

  second.Show();
  second.Show();  // already visible: no new showing
  EXPECT_EQ(shows, 1);
  SendMessageW(second.hwnd(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(second.Visible());
  EXPECT_TRUE(IsWindow(second.hwnd())) << "closing a second form must not destroy it";
  second.Show();
  EXPECT_EQ(shows, 2) << "OnShow runs on every showing";
  app.ProcessMessages();
  EXPECT_FALSE(app.Terminated());

  // The main form's close ends the loop.
  form.Show();
  SendMessageW(form.hwnd(), WM_CLOSE, 0, 0);
  EXPECT_EQ(form.hwnd(), nullptr);
  app.ProcessMessages();
  EXPECT_TRUE(app.Terminated());
}

TEST_F(ToolkitTest, FrameStylesAndSizes) {
  struct Case {
    BorderStyle border;
    BorderIcons icons;
    bool clientSize;
    bool systemMenu;
    bool thickFrame;
  };
  const Case cases[] = {
      {BorderStyle::kDialog, {true, false, false}, true, true, false},
      {BorderStyle::kSingle, {false, false, false}, true, false, false},
      {BorderStyle::kSizeable, {false, false, false}, false, false, true},
  };
  for (const Case& c : cases) {
    Form f(app);
    f.CreateForm(FormArgs{
        .border = c.border, .icons = c.icons, .width = 515, .height = 299, .clientSize = c.clientSize});
    const LONG_PTR style = GetWindowLongPtrW(f.hwnd(), GWL_STYLE);
    EXPECT_EQ((style & WS_SYSMENU) != 0, c.systemMenu);
    EXPECT_EQ((style & WS_THICKFRAME) != 0, c.thickFrame);
    EXPECT_EQ(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0);
    EXPECT_FALSE(f.Visible()) << "forms are created hidden";
    RECT r{};
    if (c.clientSize)
      GetClientRect(f.hwnd(), &r);
    else
      GetWindowRect(f.hwnd(), &r);
    EXPECT_EQ(r.right - r.left, Scale(515));
    EXPECT_EQ(r.bottom - r.top, Scale(299));
    // Centred in the work area.
    GetWindowRect(f.hwnd(), &r);
    const RECT work = f.WorkArea();
    EXPECT_NEAR((r.left + r.right) / 2, (work.left + work.right) / 2, 1);
    EXPECT_NEAR((r.top + r.bottom) / 2, (work.top + work.bottom) / 2, 1);
  }
}

TEST_F(ToolkitTest, ColorButtonClicksOnlyWhileEnabled) {
  ColorButton button;
  button.Create(form,
                ColorButtonArgs{.bounds = {10, 10, 121, 57}, .caption = "Zavřít", .colour = RGB(255, 0, 0)});
  int clicks = 0;
  button.OnClick = [&] { ++clicks; };
  EXPECT_EQ(button.Caption(), L"Zavřít");
  button.Click();
  SendMessageW(button.hwnd(), BM_CLICK, 0, 0);
  EXPECT_EQ(clicks, 2);
  button.SetEnabled(false);
  button.Click();
  SendMessageW(button.hwnd(), BM_CLICK, 0, 0);
  EXPECT_EQ(clicks, 2);

  // Pressing moves only the caption; the face stays inside the one-pixel border.
  RECT client{0, 0, 121, 57};
  const ColorButton::Layout up = button.ComputeLayout(client, false);
  const ColorButton::Layout down = button.ComputeLayout(client, true);
  EXPECT_EQ(up.face.left, 1);
  EXPECT_EQ(up.face.bottom, 56);
  EXPECT_EQ(down.caption.left, up.caption.left + 1);
  EXPECT_EQ(down.caption.top, up.caption.top + 1);
}

TEST_F(ToolkitTest, ColorButtonPaintsItsGradientBorderAndGreysWhenDisabled) {
  form.Show();
  ColorButton button;
  button.Create(
      form,
      ColorButtonArgs{.bounds = {10, 10, 120, 60}, .caption = "", .colour = RGB(255, 0, 0), .bevelWidth = 3});
  auto paint = [&] {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, Scale(120), Scale(60));
    SelectObject(dc, bitmap);
    SendMessageW(button.hwnd(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_BUTTON;
    item.hwndItem = button.hwnd();
    item.hDC = dc;
    item.rcItem = RECT{0, 0, Scale(120), Scale(60)};
    button.OnDrawItem(&item);
    struct Pixels {
      COLORREF border, top, bottom;
    } p{GetPixel(dc, 0, 0), GetPixel(dc, Scale(60), Scale(8)), GetPixel(dc, Scale(60), Scale(50))};
    DeleteDC(dc);
    DeleteObject(bitmap);
    ReleaseDC(nullptr, screen);
    return p;
  };
  const auto enabled = paint();
  EXPECT_EQ(enabled.border, RGB(0, 0, 0));
  EXPECT_EQ(GetRValue(enabled.top), 255);
  EXPECT_GT(GetGValue(enabled.top), GetGValue(enabled.bottom)) << "lighter at the top than at the bottom";
  button.SetEnabled(false);
  const auto disabled = paint();
  EXPECT_EQ(GetRValue(disabled.top), GetGValue(disabled.top)) << "a disabled button is grey";
  EXPECT_EQ(GetGValue(disabled.top), GetBValue(disabled.top));
}

TEST_F(ToolkitTest, LabelAutoSizesToItsTextAndKeepsItsColour) {
  Label label;
  label.Create(form, LabelArgs{.bounds = {24, 272, 0, 0},
                               .text = "0 záznamů",
                               .autoSize = true,
                               .font = Arial(15, RGB(255, 255, 255))});
  const RECT before = label.BoundsPx();
  EXPECT_GT(before.right - before.left, 0);
  label.SetText("12345 záznamů");
  const RECT after = label.BoundsPx();
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.top, before.top);
  EXPECT_GT(after.right - after.left, before.right - before.left);
  label.SetText("?");
  EXPECT_LT(label.BoundsPx().right - label.BoundsPx().left, before.right - before.left);
  label.SetTextColour(RGB(0, 128, 0));
  EXPECT_EQ(label.TextColour(), RGB(0, 128, 0));
  EXPECT_EQ(label.Text(), L"?");
  // The window text follows, so accessibility tools and tests see it.
  wchar_t text[16] = {};
  GetWindowTextW(label.hwnd(), text, 16);
  EXPECT_STREQ(text, L"?");

  Label fixed;
  fixed.Create(form,
               LabelArgs{.bounds = {104, 24, 393, 41}, .text = std::string(300, 'x'), .wordWrap = true});
  const RECT box = fixed.BoundsPx();
  EXPECT_EQ(box.right - box.left, Scale(393)) << "a word-wrapped label keeps its box";
  EXPECT_EQ(box.bottom - box.top, Scale(41));
}

// A one-line box too small for its text grows to fit it from the edge its alignment keeps, so that no
// text is cut; a box large enough keeps its size.
TEST_F(ToolkitTest, ALabelTooSmallForItsTextGrowsFromTheEdgeItsAlignmentKeeps) {
  const Rect small{200, 40, 20, 6};
  for (const Align align : {Align::kLeft, Align::kCenter, Align::kRight}) {
    Label label;
    label.Create(form, LabelArgs{.bounds = small, .text = "Výstupní soubor:", .align = align,
                                 .font = Arial(15, RGB(255, 255, 255))});
    HDC dc = GetDC(label.hwnd());
    const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(label.hwnd(), WM_GETFONT, 0, 0)));
    RECT text{0, 0, 0, 0};
    DrawTextW(dc, L"Výstupní soubor:", -1, &text, DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE);
    SelectObject(dc, old);
    ReleaseDC(label.hwnd(), dc);
    const RECT box = label.BoundsPx();
    EXPECT_GE(box.right - box.left, text.right) << static_cast<int>(align);
    EXPECT_GE(box.bottom - box.top, text.bottom) << static_cast<int>(align);
    EXPECT_EQ(box.top, Scale(small.top));
    const int left = Scale(small.left), right = Scale(small.left + small.width);
    if (align == Align::kLeft) {
      EXPECT_EQ(box.left, left);
    } else if (align == Align::kRight) {
      EXPECT_EQ(box.right, right);
    } else {
      EXPECT_LE(std::abs((box.left + box.right) - (left + right)), 1);
    }
  }
  Label roomy;
  roomy.Create(form, LabelArgs{.bounds = {8, 100, 300, 30}, .text = "ok", .align = Align::kRight});
  EXPECT_EQ(roomy.BoundsPx().right - roomy.BoundsPx().left, Scale(300));
  EXPECT_EQ(roomy.BoundsPx().bottom - roomy.BoundsPx().top, Scale(30));
}

TEST_F(ToolkitTest, LabelClickRunsOnMouseUpInsideOnly) {
  form.Show();
  Label label;
  label.Create(form, LabelArgs{.bounds = {8, 100, 200, 18}, .text = "link", .handCursor = true});
  int clicks = 0;
  label.OnClick = [&] { ++clicks; };
  SendMessageW(label.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  SendMessageW(label.hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(clicks, 1);
  SendMessageW(label.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  SendMessageW(label.hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(500, 5));  // released outside
  EXPECT_EQ(clicks, 1);
}

// A window the toolkit did not make is no control, whatever its user data slot holds; the messages
// it sends its parent go to the system's handling.
TEST_F(ToolkitTest, AForeignWindowIsNoControl) {
  form.Show();
  const HWND foreign = CreateWindowExW(0, L"BUTTON", L"foreign", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20,
                                       form.hwnd(), nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_TRUE(foreign);
  int notAControl = 0x5A5A5A5A;
  SetWindowLongPtrW(foreign, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&notAControl));
  EXPECT_EQ(Control::FromHandle(foreign), nullptr);
  SendMessageW(form.hwnd(), WM_COMMAND, MAKEWPARAM(0, BN_CLICKED), reinterpret_cast<LPARAM>(foreign));
  SendMessageW(foreign, BM_CLICK, 0, 0);
  EXPECT_TRUE(boxes.empty());
  DestroyWindow(foreign);

  Label label;
  label.Create(form, LabelArgs{.bounds = {8, 100, 200, 18}, .text = "ours"});
  EXPECT_EQ(Control::FromHandle(label.hwnd()), &label);
  ColorButton button;
  button.Create(form, ColorButtonArgs{.bounds = {8, 130, 80, 24}, .caption = "ours"});
  EXPECT_EQ(Control::FromHandle(button.hwnd()), &button);
}

// The buffer's DC and bitmap are released also when the painting throws.
TEST_F(ToolkitTest, BufferedPaintReleasesItsBufferWhenPaintingThrows) {
  HDC screen = GetDC(nullptr);
  HDC memory = nullptr;
  HGDIOBJ bitmap = nullptr;
  EXPECT_THROW(PaintBuffered(screen, RECT{0, 0, 40, 30},
                             [&](HDC dc, const RECT&) {
                               memory = dc;
                               bitmap = GetCurrentObject(dc, OBJ_BITMAP);
                               throw std::runtime_error("painting failed");
                             }),
               std::runtime_error);
  ReleaseDC(nullptr, screen);
  ASSERT_NE(memory, nullptr);
  EXPECT_NE(memory, screen) << "painted into a buffer";
  EXPECT_EQ(GetObjectType(memory), 0u) << "the buffer's DC is deleted";
  EXPECT_EQ(GetObjectType(bitmap), 0u) << "the buffer's bitmap is deleted";
}

TEST_F(ToolkitTest, ReportListAsksForTheCellsItShows) {
  ReportList list;
  list.Create(form, ReportListArgs{.bounds = {0, 0, 380, 280},
                                   .columns = {{"", 1}, {"Čas:", 70}, {"Album:", 110, Align::kCenter}}});
  int asked = 0;
  list.SetCellSource([&](int row, int column) {
    ++asked;
    return std::to_wstring(row) + L":" + std::to_wstring(column);
  });
  list.SetRowCount(20000);
  EXPECT_EQ(list.RowCount(), 20000);
  EXPECT_EQ(list.ColumnCount(), 3);
  EXPECT_EQ(list.ColumnHeader(1), L"Čas:");
  EXPECT_EQ(list.ColumnWidthPx(0), Scale(1));
  EXPECT_EQ(list.ColumnWidthPx(2), Scale(110));
  LVCOLUMNW c{};
  c.mask = LVCF_FMT;
  SendMessageW(list.hwnd(), LVM_GETCOLUMNW, 2, reinterpret_cast<LPARAM>(&c));
  EXPECT_EQ(c.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_CENTER);
  EXPECT_EQ(list.CellText(19999, 2), L"19999:2");
  EXPECT_EQ(list.CellText(0, 0), L"0:0");
  EXPECT_LT(asked, 1000) << "rows are not all fetched";
  const LRESULT ex = SendMessageW(list.hwnd(), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0);
  EXPECT_TRUE(ex & LVS_EX_GRIDLINES);
  EXPECT_TRUE(ex & LVS_EX_FULLROWSELECT);
  list.Clear();
  EXPECT_EQ(list.RowCount(), 0);
}

// A point of the calendar's client area that shows the given day of the shown month.
POINT FindDay(HWND calendar, const tq8::Date& day) {
  return tq8::test::FindCalendarPoint(calendar, [&day](const MCHITTESTINFO& hit) {
    return hit.uHit == MCHT_CALENDARDATE && hit.st.wYear == day.year && hit.st.wMonth == day.month &&
           hit.st.wDay == day.day;
  });
}

TEST_F(ToolkitTest, MonthCalendarKeepsTheTimeAndClicksOnlyForTheMouse) {
  form.Show();
  MonthCalendar calendar;
  calendar.Create(form, MonthCalendarArgs{.bounds = {2, 39, 191, 203}});
  int clicks = 0;
  tq8::Date clicked;
  calendar.OnClick = [&] {
    ++clicks;
    clicked = calendar.DateValue();
  };
  calendar.SetDateTime(tq8::DateTime{{2024, 3, 12}, 14, 5, 6});
  calendar.SetDate(tq8::Date{2024, 3, 20});
  EXPECT_EQ(calendar.DateTimeValue(), (tq8::DateTime{{2024, 3, 20}, 14, 5, 6}));
  SYSTEMTIME shown{};
  SendMessageW(calendar.hwnd(), MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&shown));
  EXPECT_EQ(shown.wDay, 20);
  EXPECT_EQ(clicks, 0) << "setting the date is no click";

  // Keyboard moves change the date but are no click.
  SetFocus(calendar.hwnd());
  SendMessageW(calendar.hwnd(), WM_KEYDOWN, VK_RIGHT, 0);
  SendMessageW(calendar.hwnd(), WM_KEYUP, VK_RIGHT, 0);
  app.ProcessMessages();
  EXPECT_EQ(clicks, 0);

  const POINT p = FindDay(calendar.hwnd(), tq8::Date{2024, 3, 14});
  ASSERT_GE(p.x, 0) << "the 14th is not on the calendar";
  SendMessageW(calendar.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
  SendMessageW(calendar.hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  app.ProcessMessages();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(clicked, (tq8::Date{2024, 3, 14}));
  EXPECT_EQ(calendar.DateTimeValue().hour, 14) << "a click keeps the time of day";
}

// In every box, in the font its neighbours share, one whole month: the next-month button and the whole
// last day column inside, at the top of the box, filling most of it; the box keeps its place and
// size, and what the month leaves below it is in the calendar's background.
TEST_F(ToolkitTest, MonthCalendarShowsOneWholeMonthAtTheTopOfItsBox) {
  form.Show();
  struct Case {
    const char* name;
    Rect bounds;
  };
  const Case cases[] = {
      {"the main window's", {2, 39, 191, 203}},
      {"the export window's", {16, 64, 185, 203}},
      {"roomy", {10, 10, 300, 240}},
      {"small", {10, 10, 150, 150}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MonthCalendar calendar;
    calendar.Create(form, MonthCalendarArgs{.bounds = c.bounds, .font = Arial(15, 0)});
    const RECT want = ScaleRect(c.bounds);
    const RECT got = calendar.BoundsPx();
    EXPECT_TRUE(EqualRect(&want, &got));
    EXPECT_EQ(SendMessageW(calendar.hwnd(), MCM_GETCALENDARCOUNT, 0, 0), 1);

    RECT client{};
    GetClientRect(calendar.hwnd(), &client);
    std::optional<RECT> nextButton;
    std::vector<int> columns;
    LONG cellsRight = 0;
    int top = client.bottom;
    for (int y = 0; y < client.bottom; y += 3) {
      for (int x = 0; x < client.right; x += 3) {
        MCHITTESTINFO hit{};
        hit.cbSize = sizeof hit;
        hit.pt = POINT{x, y};
        SendMessageW(calendar.hwnd(), MCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
        if (hit.uHit == MCHT_NOWHERE || hit.uHit == MCHT_CALENDARBK) continue;
        top = std::min(top, y);
        if (hit.uHit == MCHT_TITLEBTNNEXT) nextButton = hit.rc;
        if ((hit.uHit & ~(MCHT_NEXT | MCHT_PREV)) != MCHT_CALENDARDATE) continue;
        columns.push_back(hit.iCol);
        cellsRight = std::max(cellsRight, hit.rc.right);
      }
    }
    ASSERT_TRUE(nextButton) << "no next-month button";
    EXPECT_GE(nextButton->left, 0);
    EXPECT_LE(nextButton->right, client.right) << "the next-month button is cut";
    EXPECT_NE(std::find(columns.begin(), columns.end(), 6), columns.end()) << "no last day column";
    EXPECT_LE(cellsRight, client.right) << "the last day column is cut";
    EXPECT_LT(top, 3) << "the month starts at the top of the box";
    EXPECT_GE(3 * client.bottom, 2 * (want.bottom - want.top)) << "the month fills most of the box";

    if (client.bottom < want.bottom - want.top) {
      // Blacken the strip, then let the calendar paint its frame again.
      const POINT below{(want.right - want.left) / 2, want.bottom - want.top - 2};
      HDC dc = GetWindowDC(calendar.hwnd());
      SetPixel(dc, below.x, below.y, RGB(0, 0, 0));
      ReleaseDC(calendar.hwnd(), dc);
      RedrawWindow(calendar.hwnd(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
      dc = GetWindowDC(calendar.hwnd());
      const COLORREF shown = GetPixel(dc, below.x, below.y);
      ReleaseDC(calendar.hwnd(), dc);
      EXPECT_EQ(shown,
                static_cast<COLORREF>(SendMessageW(calendar.hwnd(), MCM_GETCOLOR, MCSC_BACKGROUND, 0)));
    }
  }
}

TEST_F(ToolkitTest, TimerTicksThroughTheLoopAndTakesANewInterval) {
  Timer timer;
  int ticks = 0;
  timer.Create(app, 10, true);
  timer.OnTimer = [&] { ++ticks; };
  const DWORD start = GetTickCount();
  while (ticks < 3 && GetTickCount() - start < 3000) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    app.ProcessMessages();
  }
  EXPECT_GE(ticks, 3);
  timer.SetInterval(100000);
  EXPECT_EQ(timer.Interval(), 100000);
  const int before = ticks;
  const DWORD later = GetTickCount();
  while (GetTickCount() - later < 200) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    app.ProcessMessages();
  }
  EXPECT_EQ(ticks, before) << "the long interval replaced the short one";
}

TEST_F(ToolkitTest, WaitingBarBlockGoesToAndFroWhileRunning) {
  WaitingBar bar;
  bar.Create(form, WaitingBarArgs{.bounds = {24, 16, 81, 33}, .stepPx = 1});
  EXPECT_FALSE(bar.Running());
  const int travel = Scale(81) - Scale(50);
  int most = 0;
  bool cameBack = false;
  for (int i = 0; i < 3 * travel; ++i) {
    bar.Step();
    most = std::max(most, bar.BlockOffset());
    if (most == travel && bar.BlockOffset() == 0) cameBack = true;
    const RECT client{0, 0, Scale(81), Scale(33)};
    const WaitingBar::Layout l = bar.ComputeLayout(client);
    ASSERT_GE(l.block.left, 0);
    ASSERT_LE(l.block.right, client.right);
    ASSERT_EQ(l.block.right - l.block.left, Scale(50));
  }
  EXPECT_EQ(most, travel);
  EXPECT_TRUE(cameBack);

  // Running, its own timer moves it.
  bar.SetRunning(true);
  const int at = bar.BlockOffset();
  const DWORD start = GetTickCount();
  while (bar.BlockOffset() == at && GetTickCount() - start < 2000) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    app.ProcessMessages();
  }
  EXPECT_NE(bar.BlockOffset(), at);
  bar.SetRunning(false);
}

TEST_F(ToolkitTest, FileNameBoxTakesTheChosenPathAndKeepsItsTextOnCancel) {
  FileNameBox box;
  box.Create(form, FileNameBoxArgs{.bounds = {152, 360, 289, 20}, .text = "selector.prn"});
  box.dialog.title = "Select Output";
  box.dialog.defaultExt = "prn";
  box.dialog.filters = {{"TXT", "*.txt"}, {"PRN", "*.prn"}, {"ALL", "*.*"}};
  std::wstring proposed;
  std::optional<std::wstring> answer = L"C:\\reports\\march.prn";
  box.dialog.runner = [&](const FileDialog& d) {
    proposed = d.fileName;
    return answer;
  };
  EXPECT_EQ(box.Text(), L"selector.prn");
  box.browseButton.Click();
  EXPECT_EQ(proposed, L"selector.prn");
  EXPECT_EQ(box.Text(), L"C:\\reports\\march.prn");
  answer.reset();
  box.Browse();
  EXPECT_EQ(box.Text(), L"C:\\reports\\march.prn");
  EXPECT_EQ(box.dialog.FilterString(), std::wstring(L"TXT\0*.txt\0PRN\0*.prn\0ALL\0*.*\0\0", 29));
}

TEST_F(ToolkitTest, TabMovesBetweenControlsThroughTheLoop) {
  ColorButton first;
  ColorButton second;
  first.Create(form, ColorButtonArgs{.bounds = {10, 10, 100, 30}, .caption = "1"});
  second.Create(form, ColorButtonArgs{.bounds = {10, 50, 100, 30}, .caption = "2"});
  form.Show();
  app.ProcessMessages();
  SetFocus(first.hwnd());
  PostMessageW(first.hwnd(), WM_KEYDOWN, VK_TAB, 0);
  app.ProcessMessages();
  EXPECT_EQ(GetFocus(), second.hwnd());
}

// The fonts are made with the negative height, so the character height is the layout's pixels; Arial
// and MS Sans Serif must resolve to themselves or, for Arial, its metric twin.
TEST(FontTest, FacesAndCharacterHeightsResolveAsOnWindows) {
  struct Case {
    FontDesc desc;
    std::vector<std::wstring> faces;
  };
  FontDesc sans;
  sans.charset = DEFAULT_CHARSET;
  const Case cases[] = {
      {Arial(29, 0), {L"Arial", L"Liberation Sans"}},
      {Arial(15, 0, false), {L"Arial", L"Liberation Sans"}},
      {sans, {L"MS Sans Serif"}},
  };
  HDC dc = GetDC(nullptr);
  for (const Case& c : cases) {
    Font font(c.desc);
    const HGDIOBJ old = SelectObject(dc, font.get());
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, face);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    EXPECT_NE(std::find(c.faces.begin(), c.faces.end(), std::wstring(face)), c.faces.end()) << face;
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, Scale(c.desc.height)) << face;
    EXPECT_EQ(tm.tmWeight >= FW_BOLD, c.desc.bold) << face;
  }
  // A width narrows the glyphs and keeps the height.
  FontDesc narrow = Arial(15, 0);
  narrow.width = 5;
  Font font(narrow);
  const HGDIOBJ old = SelectObject(dc, font.get());
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  EXPECT_EQ(tm.tmAveCharWidth, Scale(5));
  EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, Scale(15));
  ReleaseDC(nullptr, dc);
}

TEST(FileDialogTest, OptionsBecomeTheDialogFlags) {
  FileDialog save(FileDialog::Kind::kSave);
  save.options.overwritePrompt = true;
  save.options.noChangeDir = true;
  const DWORD flags = save.Flags();
  EXPECT_TRUE(flags & OFN_OVERWRITEPROMPT);
  EXPECT_TRUE(flags & OFN_NOCHANGEDIR);
  EXPECT_TRUE(flags & OFN_HIDEREADONLY);
  EXPECT_TRUE(flags & OFN_ENABLESIZING);
  FileDialog open(FileDialog::Kind::kOpen);
  EXPECT_FALSE(open.Flags() & (OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR));
}

// What a window shows of its client area, pixel by pixel.
std::vector<uint32_t> Pixels(HWND hwnd) {
  UpdateWindow(hwnd);
  RECT r{};
  GetClientRect(hwnd, &r);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = r.right;
  info.bmiHeader.biHeight = -r.bottom;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC dc = GetDC(hwnd);
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, r.right, r.bottom, dc, 0, 0, SRCCOPY);
  GdiFlush();
  const auto* first = static_cast<const uint32_t*>(bits);
  std::vector<uint32_t> pixels(first, first + static_cast<size_t>(r.right) * static_cast<size_t>(r.bottom));
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(hwnd, dc);
  return pixels;
}

// Once the keyboard is in use, the focused coloured button and calendar look different from when
// the focus is elsewhere.
TEST_F(ToolkitTest, FocusedButtonAndCalendarShowAMark) {
  form.Show();
  ColorButton button;
  button.Create(form,
                ColorButtonArgs{.bounds = {10, 10, 120, 40}, .caption = "Go", .colour = RGB(0, 255, 0)});
  ColorButton other;
  other.Create(form, ColorButtonArgs{.bounds = {10, 60, 120, 40}, .caption = "Other"});
  MonthCalendar calendar;
  calendar.Create(form, MonthCalendarArgs{.bounds = {150, 10, 191, 203}});
  const auto tab = [this] {
    const HWND focus = GetFocus();
    PostMessageW(focus, WM_KEYDOWN, VK_TAB, 0);
    PostMessageW(focus, WM_KEYUP, VK_TAB, 0);
    app.ProcessMessages();
  };
  SetFocus(other.hwnd());
  tab();
  ASSERT_EQ(GetFocus(), calendar.hwnd());
  const std::vector<uint32_t> calendarFocused = Pixels(calendar.hwnd());
  tab();
  ASSERT_EQ(GetFocus(), button.hwnd());
  const std::vector<uint32_t> buttonFocused = Pixels(button.hwnd());
  EXPECT_NE(Pixels(calendar.hwnd()), calendarFocused) << "the calendar's mark goes with the focus";
  tab();
  ASSERT_EQ(GetFocus(), other.hwnd());
  EXPECT_NE(Pixels(button.hwnd()), buttonFocused) << "the button's mark goes with the focus";
}

}  // namespace
}  // namespace tq8::ui
