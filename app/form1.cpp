#include "app/form1.h"

#include <algorithm>

#include "app/pictures.h"
#include "daily/play_texts.h"

namespace tq8 {
namespace {

using ui::palette::kBlue;
using ui::palette::kOrange;
using ui::palette::kRed;
using ui::palette::kWhite;
using ui::palette::kWindowBackground;

// The frame and header at 96 dpi.
constexpr int kClientWidth = 901;
constexpr int kClientHeight = 742;
constexpr ui::Rect kLogo{57, 56, 152, 33};
constexpr ui::Rect kLabel1{276, 56, 447, 34};
constexpr ui::Rect kImage2{744, 16, 105, 105};
constexpr ui::Rect kExportButton{32, 629, 286, 36};
constexpr ui::Rect kEndButton{736, 637, 142, 52};
// In the free room between the CSV button and "Konec!".
constexpr ui::Rect kSearchButton{470, 629, 190, 36};
constexpr ui::Rect kNotice{8, 702, 362, 18};
constexpr int kStartTimerMs = 10;

// Shown until the first day load puts the day log's path in the caption.
constexpr const char* kStartCaption = "Reporter for Talvora 8. built 3.";
constexpr const char* kNoticeText = "© Reporter for Talvora 8 — reporter.example.org";

}  // namespace

TForm1::TForm1(ui::Application& app, const StartOptions& options, Station& station,
               ui::Navigation& navigation)
    : ui::Form(app), dayList(station), options_(options), station_(station), navigation_(navigation) {
  dir1.currentSource = [this] { return options_.currentDirectory(); };
  dir1.desktopSource = [this] { return options_.desktopDirectory(); };
}

void TForm1::Create() {
  windowIcon_ = MakeWindowIcon(GetSystemMetrics(SM_CXICON));
  CreateForm(ui::FormArgs{.caption = kStartCaption,
                          .border = ui::BorderStyle::kDialog,
                          .icons = ui::BorderIcons{.systemMenu = true, .minimize = false, .maximize = false},
                          .width = kClientWidth,
                          .height = kClientHeight,
                          .clientSize = true,
                          .background = kWindowBackground,
                          .icon = windowIcon_});

  CreateHeader();
  dayList.Create(*this);
  FitIntoWorkArea();
  // Tab goes as the eye does: the calendar and the list, then the buttons below from left to right.
  ui::SetTabOrder({&dayList.GroupBox1, &SRColorButton2, &dayList.SRColorButton1, &HledatBut, &KonecBut});

  Timer1.Create(application(), kStartTimerMs, true);
  Timer1.OnTimer = [this] { Timer1Timer(); };

  application().Dispatch([this] { FormCreate(); });
}

TForm1::~TForm1() {
  if (!windowIcon_) return;
  if (hwnd()) {
    SendMessageW(hwnd(), WM_SETICON, ICON_BIG, 0);
    SendMessageW(hwnd(), WM_SETICON, ICON_SMALL, 0);
  }
  DestroyIcon(windowIcon_);
}

void TForm1::CreateHeader() {
  // A click on the logo does nothing, so it shows the arrow.
  logo.Create(*this, ui::PictureArgs{.bounds = kLogo});
  logo.SetBitmap(DrawLogo(ui::Scale(kLogo.width), ui::Scale(kLogo.height)));

  Label1.Create(*this, ui::LabelArgs{.bounds = kLabel1,
                                     .text = "Reporter for Talvora 8",
                                     .align = ui::Align::kRight,
                                     .font = ui::Arial(29, kWhite)});

  Image2.Create(*this, ui::PictureArgs{.bounds = kImage2});
  Image2.SetBitmap(DrawBadge(ui::Scale(kImage2.width)));

  SRColorButton2.Create(*this, ui::ColorButtonArgs{.bounds = kExportButton,
                                                   .caption = "Export do formátu OSA/Intergram",
                                                   .colour = kOrange,
                                                   .font = ui::Arial(16, ui::WindowTextColour())});
  SRColorButton2.OnClick = [this] { SRColorButton2Click(); };

  KonecBut.Create(*this, ui::ColorButtonArgs{.bounds = kEndButton,
                                             .caption = "Konec!",
                                             .colour = kRed,
                                             .font = ui::Arial(16, ui::WindowTextColour())});
  KonecBut.OnClick = [this] { KonecButClick(); };

  HledatBut.Create(*this, ui::ColorButtonArgs{.bounds = kSearchButton,
                                              .caption = std::string(PlayWords(Language::kCzech, PlayText::kSearchButton)),
                                              .colour = kOrange,
                                              .font = ui::Arial(16, ui::WindowTextColour())});
  HledatBut.OnClick = [this] { HledatButClick(); };

  ui::FontDesc link = ui::Arial(15, kBlue);
  link.underline = true;
  Label2.Create(*this, ui::LabelArgs{.bounds = kNotice,
                                     .text = kNoticeText,
                                     .align = ui::Align::kCenter,
                                     .font = link,
                                     .handCursor = true});
  Label2.OnClick = [this] { Label2Click(); };
}

// A work area lower than the window at the system's scale (150% on a screen of 1080 lines): the list,
// which scrolls, gives up the height that is missing, as far as the controls beside it leave it, and
// what lies under its group box moves up with the group box's bottom. Nothing else shrinks, so no
// text is cut and the calendar keeps its size. The height wanted is the layout's: the system has
// already cut a window taller than the screen to the screen's height.
void TForm1::FitIntoWorkArea() {
  RECT window{};
  GetWindowRect(hwnd(), &window);
  RECT client{};
  GetClientRect(hwnd(), &client);
  const int wanted = ui::Scale(kClientHeight) + (window.bottom - window.top) - client.bottom;
  const RECT work = WorkArea();
  const int shortened = std::clamp<int>(wanted - (work.bottom - work.top), 0, dayList.ListSpare());
  if (shortened > 0) {
    const LONG groupBottom = dayList.GroupBox1.BoundsPx().bottom;
    for (HWND child = GetWindow(hwnd(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      RECT r{};
      GetWindowRect(child, &r);
      MapWindowPoints(HWND_DESKTOP, hwnd(), reinterpret_cast<POINT*>(&r), 2);
      if (r.top < groupBottom) continue;
      SetWindowPos(child, nullptr, r.left, r.top - shortened, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    dayList.ShortenList(shortened);
    SetWindowPos(hwnd(), nullptr, 0, 0, window.right - window.left, wanted - shortened,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  PlaceInWorkArea();
}

void TForm1::FormCreate() {
  const std::vector<std::string>& args = options_.args;
  if (!args.empty() && args.front() == "C") options_.setCurrentDirectory("C:\\TQ8");
  station_.baseDir = dir1.CurrentDirectory();
  dayList.SaveDialog1.SetInitialDirAnsi(dir1.DesktopDirectory());
  RunState = "START";
}

void TForm1::Timer1Timer() {
  if (RunState != "START") return;
  RunState = "RUN";
  // Its work is done: nothing else needs its ticks.
  Timer1.SetEnabled(false);
  dayList.datumek.SetDate(station_.Now().date);
  dayList.datumekClick();
}

void TForm1::SRColorButton2Click() {
  navigation_.ShowExport();
  Hide();
}

void TForm1::KonecButClick() {
  Close();
}

void TForm1::HledatButClick() {
  navigation_.ShowSearch();
}

void TForm1::Label2Click() {
  options_.openWebPage(kWebAddress);
}

}  // namespace tq8
