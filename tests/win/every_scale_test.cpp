// Every window at the system's dpi: controls overlap only where the layout at 96 dpi has them
// overlap (scaled), every text fits its control, calendars get the size they ask for, and every
// control lies inside its window. The suite runs at each dpi the tests' prefixes are made with.
// clang-format off
#include <windows.h>
#include <commctrl.h>
// clang-format on
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <map>
#include <string>
#include <vector>

#include "app/form1.h"
#include "app/reporter.h"
#include "playlog/file_system.h"
#include "playlog/playout.h"
#include "rights/check_window.h"
#include "rights/export_window.h"
#include "rights/progress_window.h"
#include "rights/search_window.h"
#include "toolkit/color_button.h"
#include "toolkit/group_box.h"
#include "toolkit/label.h"
#include "toolkit/text.h"
#include "tests/win/win_test_support.h"

namespace tq8 {
namespace {

constexpr DateTime kNow{{2024, 3, 12}, 10, 30, 0};

std::wstring ClassOf(HWND hwnd) {
  wchar_t name[64] = {};
  GetClassNameW(hwnd, name, 64);
  return name;
}

// A control's text as it is drawn: a label's, a button's caption, a group box's caption.
std::wstring TextOf(HWND hwnd) {
  const ui::Control* c = ui::Control::FromHandle(hwnd);
  if (const auto* label = dynamic_cast<const ui::Label*>(c)) return label->Text();
  if (const auto* button = dynamic_cast<const ui::ColorButton*>(c)) return button->Caption();
  if (const auto* box = dynamic_cast<const ui::GroupBox*>(c)) return box->Caption();
  return ui::WindowText(hwnd);
}

struct Placed {
  HWND hwnd;
  std::string name;  // class and text, unique within its window
  RECT at;           // in its parent's client area
};

std::string Utf8(const std::wstring& w) {
  if (w.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.c_str(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}

// The children of parent, in z-order, each named by its class and first words; a name met again gets
// its count.
std::vector<Placed> ChildrenOf(HWND parent, std::map<std::string, int>& seen) {
  std::vector<Placed> children;
  for (HWND h = GetWindow(parent, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
    std::string name = Utf8(ClassOf(h)) + " \"" + Utf8(TextOf(h).substr(0, 24)) + "\"";
    if (const int n = seen[name]++; n > 0) name += " #" + std::to_string(n + 1);
    RECT r{};
    GetWindowRect(h, &r);
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
    children.push_back({h, name, r});
  }
  return children;
}

// The extent of text in font, on one line or wrapped at width.
SIZE Extent(HFONT font, const std::wstring& text, bool wrap, int width) {
  HDC dc = GetDC(nullptr);
  const HGDIOBJ old = SelectObject(dc, font);
  RECT r{0, 0, wrap ? width : 0, 0};
  DrawTextW(dc, text.c_str(), -1, &r, DT_CALCRECT | DT_NOPREFIX | (wrap ? DT_WORDBREAK : DT_SINGLELINE));
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

int Unscale(LONG px) {
  return MulDiv(px, 96, ui::Dpi());
}

// Two controls that overlap in the layout at 96 dpi, and their common rectangle there.
struct Overlap {
  const char* window;
  const char* first;
  const char* second;
  ui::Rect common;
  // The first lies wholly over the second (a text shown in its place): it may grow with its text as
  // long as it stays within.
  bool within = false;
  // Both lie under the main window's list: they move up with a window shortened to fit its screen.
  bool underTheList = false;
};

// The main window's client height at 96 dpi.
constexpr int kMainClientHeight = 742;

// The overlaps of the layout itself: the main window's picture reaches a pixel into the group box,
// its calendar over the list's first pixels, the text shown while a day loads lies in the list's
// place, and the two export buttons share a few pixels.
const Overlap kLayoutOverlaps[] = {
    {"Form1", "tq8.Picture \"\" #2", "tq8.GroupBox \" Denní report odehraných\"", {744, 120, 105, 1}},
    {"Form1", "SysMonthCal32 \"\"", "SysListView32 \"\"", {184, 39, 9, 203}},
    {"Form1", "tq8.Label \"Čekejte prosím, zpracová\"", "SysListView32 \"\"", {280, 232, 438, 29}, true},
    {"Form1", "Button \"Export do formátu OSA/In\"", "Button \"Export do CSV\"", {312, 629, 6, 36}, false, true},
};

class EveryScaleTest : public ::testing::Test {
 protected:
  EveryScaleTest() {
    app.SetMessageBox([](HWND, const std::wstring&, const std::wstring&, UINT) { return IDOK; });
    char buffer[MAX_PATH];
    start_.assign(buffer, GetCurrentDirectoryA(MAX_PATH, buffer));
  }
  ~EveryScaleTest() override {
    reporter.reset();
    SetCurrentDirectoryA(start_.c_str());
  }

  Reporter& Start() {
    // A day of plays, so that the main window shows its list and count.
    const Date d = kNow.date;
    const std::string base = folder_.base();
    CreateDirectoryA((base + "Logs").c_str(), nullptr);
    CreateDirectoryA((base + "Logs\\" + std::to_string(d.year)).c_str(), nullptr);
    CreateDirectoryA(MonthDirectory(base, d).c_str(), nullptr);
    FileSystem().Replace(DayLogPath(base, d),
                         "[Global]\r\nItems=1\r\n[Data]\r\nFileName_1=D:\\a.mp3\r\nInterpret_1=Interpret\r\n"
                         "Song_1=Song\r\nLength_1=225999\r\nPlayedTime_1=12.3.2024 8:00:00\r\n");
    EXPECT_TRUE(SetCurrentDirectoryA(folder_.dir().c_str()));
    StartOptions o;
    o.now = [] { return kNow; };
    o.openWebPage = [](const std::string&) {};
    o.regional = RegionalSettings{};
    reporter = std::make_unique<Reporter>(app, std::move(o));
    reporter->Create();
    reporter->Form1().Timer1Timer();
    return *reporter;
  }

  ui::Application app{"test"};
  std::unique_ptr<Reporter> reporter;

 private:
  std::string start_;
  test::WinTempFolder folder_{"tq8-scale"};
};

// Checks one container's children, and the children of those that hold controls themselves: each
// text's extent against its control (a list's column titles against their columns).
void CheckChildren(const std::string& window, HWND parent, std::map<std::string, int>& seen) {
  RECT client{};
  GetClientRect(parent, &client);
  const std::vector<Placed> children = ChildrenOf(parent, seen);
  for (size_t i = 0; i < children.size(); ++i) {
    const Placed& a = children[i];
    SCOPED_TRACE(window + ": " + a.name);
    const RECT& r = a.at;
    EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= client.right && r.bottom <= client.bottom)
        << "outside its window: " << r.left << "," << r.top << "-" << r.right << "," << r.bottom << " in "
        << client.right << "x" << client.bottom;

    for (size_t j = i + 1; j < children.size(); ++j) {
      const Placed& b = children[j];
      RECT common{};
      if (!IntersectRect(&common, &a.at, &b.at)) continue;
      const Overlap* known = nullptr;
      for (const Overlap& o : kLayoutOverlaps) {
        if (window == o.window && ((a.name == o.first && b.name == o.second) ||
                                   (a.name == o.second && b.name == o.first)))
          known = &o;
      }
      const auto at96 = [&common] {
        return std::to_string(Unscale(common.left)) + ", " + std::to_string(Unscale(common.top)) + ", " +
               std::to_string(Unscale(common.right - common.left)) + ", " +
               std::to_string(Unscale(common.bottom - common.top));
      };
      if (!known) {
        ADD_FAILURE() << "overlaps " << b.name << " at {" << at96() << "}";
        continue;
      }
      if (known->within) {
        const Placed& over = a.name == known->first ? a : b;
        EXPECT_TRUE(EqualRect(&common, &over.at)) << "reaches out of " << (&over == &a ? b.name : a.name);
        continue;
      }
      // Edges scaled one by one may round a pixel apart from the scaled rectangle.
      RECT allowed = ui::ScaleRect(known->common);
      InflateRect(&allowed, 1, 1);
      if (known->underTheList) OffsetRect(&allowed, 0, client.bottom - ui::Scale(kMainClientHeight));
      EXPECT_TRUE(common.left >= allowed.left && common.top >= allowed.top && common.right <= allowed.right &&
                  common.bottom <= allowed.bottom)
          << "overlaps " << b.name << " beyond the layout's overlap: {" << at96() << "}";
    }

    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    const std::wstring cls = ClassOf(a.hwnd);
    ui::Control* control = ui::Control::FromHandle(a.hwnd);
    if (auto* label = dynamic_cast<ui::Label*>(control); label && !label->Text().empty()) {
      const ui::Font font(label->FontDescOf());
      const SIZE text = Extent(font.get(), label->Text(), label->WordWrap(), width);
      EXPECT_LE(text.cx, width) << "the text is cut";
      EXPECT_LE(text.cy, height) << "the text is cut";
    } else if (auto* button = dynamic_cast<ui::ColorButton*>(control)) {
      const ui::Font font(button->FontDescOf());
      const SIZE text = Extent(font.get(), button->Caption(), false, 0);
      EXPECT_LE(text.cx, width) << "the caption is cut";
      EXPECT_LE(text.cy, height) << "the caption is cut";
    } else if (auto* box = dynamic_cast<ui::GroupBox*>(control)) {
      const SIZE text = Extent(box->ChildFontHandle(), box->Caption(), false, 0);
      EXPECT_LE(text.cx, width - 2 * ui::Scale(8)) << "the caption is cut";
      CheckChildren(window, a.hwnd, seen);
    } else if (cls == L"Button") {
      const auto font = reinterpret_cast<HFONT>(SendMessageW(a.hwnd, WM_GETFONT, 0, 0));
      const SIZE text = Extent(font, ui::WindowText(a.hwnd), false, 0);
      EXPECT_LE(text.cx, width - 2 * GetSystemMetrics(SM_CXEDGE)) << "the caption is cut";
      EXPECT_LE(text.cy, height - 2 * GetSystemMetrics(SM_CYEDGE)) << "the caption is cut";
    } else if (cls == L"Edit") {
      const auto font = reinterpret_cast<HFONT>(SendMessageW(a.hwnd, WM_GETFONT, 0, 0));
      EXPECT_LE(Extent(font, L"Ág", false, 0).cy, height) << "the line is cut";
    } else if (cls == WC_LISTVIEWW) {
      const HWND header = reinterpret_cast<HWND>(SendMessageW(a.hwnd, LVM_GETHEADER, 0, 0));
      const auto font = reinterpret_cast<HFONT>(SendMessageW(header, WM_GETFONT, 0, 0));
      const int columns = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
      for (int c = 0; c < columns; ++c) {
        wchar_t title[128] = {};
        HDITEMW item{};
        item.mask = HDI_TEXT | HDI_WIDTH;
        item.pszText = title;
        item.cchTextMax = 128;
        SendMessageW(header, HDM_GETITEMW, c, reinterpret_cast<LPARAM>(&item));
        // The header keeps a margin of three edges on either side of a column's title.
        if (title[0] != 0) {
          EXPECT_LE(Extent(font, title, false, 0).cx + 6 * GetSystemMetrics(SM_CXEDGE), item.cxy)
              << "the column title \"" << Utf8(title) << "\" is cut";
        }
      }
    } else if (cls == MONTHCAL_CLASSW) {
      RECT month{};
      ASSERT_TRUE(SendMessageW(a.hwnd, MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(&month)));
      RECT inner{};
      GetClientRect(a.hwnd, &inner);
      EXPECT_GE(inner.right, month.right - month.left) << "narrower than the calendar asks";
      EXPECT_GE(inner.bottom, month.bottom - month.top) << "lower than the calendar asks";
    }
  }
}

void CheckWindows(Reporter& r) {
  SCOPED_TRACE("at " + std::to_string(ui::Dpi()) + " dpi");
  const std::pair<const char*, ui::Form*> windows[] = {{"Form1", &r.Form1()},
                                                        {"Form2", &r.Form2()},
                                                        {"Form3", &r.Form3()},
                                                        {"CheckForm", &r.CheckForm()},
                                                        {"SearchForm", &r.SearchForm()}};
  for (const auto& [name, form] : windows) {
    std::map<std::string, int> seen;
    CheckChildren(name, form->hwnd(), seen);
  }
}

TEST_F(EveryScaleTest, NoControlOverlapsBeyondTheLayoutAndNoTextIsCut) {
  CheckWindows(Start());
}

// Every window lies within the work area of its monitor, also where the screen is lower than the main
// window's layout at this scale (150% on 1920 × 1080): there the list, which scrolls, is shorter by
// what the screen lacks and keeps the height of the calendar and the labels beside it.
TEST_F(EveryScaleTest, EveryWindowLiesWithinTheWorkArea) {
  Reporter& r = Start();
  SCOPED_TRACE("at " + std::to_string(ui::Dpi()) + " dpi");
  const std::pair<const char*, ui::Form*> windows[] = {{"Form1", &r.Form1()},
                                                        {"Form2", &r.Form2()},
                                                        {"Form3", &r.Form3()},
                                                        {"CheckForm", &r.CheckForm()},
                                                        {"SearchForm", &r.SearchForm()}};
  for (const auto& [name, form] : windows) {
    SCOPED_TRACE(name);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(form->hwnd(), MONITOR_DEFAULTTONEAREST), &monitor));
    const RECT& work = monitor.rcWork;
    RECT at{};
    GetWindowRect(form->hwnd(), &at);
    EXPECT_TRUE(at.left >= work.left && at.top >= work.top && at.right <= work.right && at.bottom <= work.bottom)
        << at.left << "," << at.top << "-" << at.right << "," << at.bottom << " in the work area " << work.left
        << "," << work.top << "-" << work.right << "," << work.bottom;
  }

  // The list's height: the layout's scaled, less what the window was shortened by.
  RECT client{};
  GetClientRect(r.Form1().hwnd(), &client);
  const int shortened = ui::Scale(kMainClientHeight) - client.bottom;
  const RECT list = r.Form1().dayList.report.BoundsPx();
  const RECT layout = ui::ScaleRect(ui::Rect{184, 24, 673, 473});
  EXPECT_GE(shortened, 0);
  EXPECT_EQ(list.bottom - list.top, layout.bottom - layout.top - shortened);
  const RECT work = r.Form1().WorkArea();
  std::cout << "[          ] " << ui::Dpi() << " dpi, work area " << work.right - work.left << "x"
            << work.bottom - work.top << ": the main window's client area " << client.right << "x"
            << client.bottom << ", its list " << shortened << " px shorter\n";
}

// The texts a check and a run put into their windows fit as well.
TEST_F(EveryScaleTest, TheTextsOfACheckAndARunFitTheirControls) {
  Reporter& r = Start();
  r.Form1().Show();
  r.Form1().SRColorButton2Click();
  r.Form2().datumod.SetDate(Date{2024, 3, 1});
  r.Form2().datumdo.SetDate(kNow.date);
  SendMessageW(r.Form2().KontrolaBut.hwnd(), BM_CLICK, 0, 0);
  ASSERT_TRUE(r.CheckForm().Visible());
  ASSERT_FALSE(r.CheckForm().souhrn.Text().empty());
  r.CheckForm().ZavriButClick();
  SendMessageW(r.Form2().RepBut.hwnd(), BM_CLICK, 0, 0);
  ASSERT_NE(r.Form3().pocet.Text(), L"");
  CheckWindows(r);
}

}  // namespace
}  // namespace tq8
