#include "app/form1.h"

#include "app/palette.h"
#include "app/pictures.h"
#include "app/reporter.h"
#include "rights/export_window.h"

namespace tq8 {
namespace {

using palette::kBlue;
using palette::kOrange;
using palette::kRed;
using palette::kWhite;
using palette::kWindowBackground;

// The frame and header at 96 dpi.
constexpr int kClientWidth = 901;
constexpr int kClientHeight = 742;
constexpr ui::Rect kLogo{57, 56, 152, 33};
constexpr ui::Rect kLabel1{276, 56, 447, 34};
constexpr ui::Rect kImage2{744, 16, 105, 105};
constexpr ui::Rect kExportButton{32, 629, 286, 36};
constexpr ui::Rect kEndButton{736, 637, 142, 52};
constexpr ui::Rect kNotice{8, 702, 362, 18};
constexpr int kStartTimerMs = 10;
constexpr int kRunTimerMs = 1000;

// Shown until the first day load puts the day log's path in the caption.
constexpr const char* kStartCaption = "Reporter for Talvora 8. built 3.";
constexpr const char* kNoticeText = "© Reporter for Talvora 8 — reporter.example.org";

}  // namespace

TForm1::TForm1(Reporter& reporter) : ui::Form(reporter.application()), reporter_(reporter) {
  dir1.currentSource = [this] { return reporter_.options().currentDirectory(); };
  dir1.desktopSource = [this] { return reporter_.options().desktopDirectory(); };
}

void TForm1::Create() {
  windowIcon_ = MakeWindowIcon(GetSystemMetrics(SM_CXICON));
  ui::FormArgs args;
  args.caption = kStartCaption;
  args.border = ui::BorderStyle::kDialog;
  args.icons = ui::BorderIcons{.systemMenu = true, .minimize = false, .maximize = false};
  args.width = kClientWidth;
  args.height = kClientHeight;
  args.clientSize = true;
  args.background = kWindowBackground;
  args.icon = windowIcon_;
  CreateForm(args);

  CreateHeader();
  CreateDayList();

  Timer1.Create(application(), kStartTimerMs, true);
  Timer1.OnTimer = [this](ui::Component& s) { Timer1Timer(s); };

  application().Dispatch([this] { FormCreate(*this); });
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
  logo.Create(*this, ui::PictureArgs{.bounds = kLogo, .handCursor = true});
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
  SRColorButton2.OnClick = [this](ui::Component& s) { SRColorButton2Click(s); };

  KonecBut.Create(*this, ui::ColorButtonArgs{.bounds = kEndButton,
                                             .caption = "Konec!",
                                             .colour = kRed,
                                             .font = ui::Arial(16, ui::WindowTextColour())});
  KonecBut.OnClick = [this](ui::Component& s) { KonecButClick(s); };

  ui::FontDesc link = ui::Arial(15, kBlue);
  link.underline = true;
  Label2.Create(*this, ui::LabelArgs{.bounds = kNotice,
                                     .text = kNoticeText,
                                     .align = ui::Align::kCenter,
                                     .font = link,
                                     .handCursor = true});
  Label2.OnClick = [this](ui::Component& s) { Label2Click(s); };
}

void TForm1::FormCreate(ui::Component&) {
  const std::vector<std::string>& args = reporter_.options().args;
  if (!args.empty() && args.front() == "C") reporter_.options().setCurrentDirectory("C:\\TQ8");
  BaseDir = dir1.CurrentDirectory();
  SaveDialog1.SetInitialDirAnsi(dir1.DesktopDirectory());
  RunState = "START";
}

void TForm1::Timer1Timer(ui::Component&) {
  if (RunState != "START") return;
  RunState = "RUN";
  Timer1.SetInterval(kRunTimerMs);
  datumek.SetDate(reporter_.Now().date);
  datumekClick(datumek);
}

void TForm1::SRColorButton2Click(ui::Component&) {
  reporter_.Form2().Show();
  Hide();
}

void TForm1::KonecButClick(ui::Component&) {
  Close();
}

void TForm1::Label2Click(ui::Component&) {
  reporter_.options().openWebPage(kWebAddress);
}

}  // namespace tq8
