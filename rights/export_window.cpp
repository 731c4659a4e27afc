// The export window's frame and its way back to the main window.
#include "rights/export_window.h"

#include "app/form1.h"
#include "app/reporter.h"

namespace tq8 {
namespace {

// The frame at 96 dpi.
constexpr int kClientWidth = 464;
constexpr int kClientHeight = 476;
constexpr COLORREF kBackground = RGB(208, 79, 19);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr ui::Rect kCloseButton{200, 400, 121, 57};

}  // namespace

TForm2::TForm2(Reporter& reporter) : ui::Form(reporter.application()), reporter_(reporter) {}

void TForm2::Create() {
  ui::FormArgs args;
  args.caption = "Export do formátu OSA / Intergram";
  args.border = ui::BorderStyle::kSingle;
  args.icons = ui::BorderIcons{.systemMenu = false, .minimize = false, .maximize = false};
  args.width = kClientWidth;
  args.height = kClientHeight;
  args.clientSize = true;
  args.background = kBackground;
  CreateForm(args);
  OnShow = [this](ui::Component& s) { FormShow(s); };
  CreateControls();
}

void TForm2::CreateControls() {
  ZavriBut.Create(*this, ui::ColorButtonArgs{.bounds = kCloseButton,
                                             .caption = "Zavřít",
                                             .colour = kRed,
                                             .font = ui::Arial(19, ui::WindowTextColour())});
  ZavriBut.OnClick = [this](ui::Component& s) { ZavriButClick(s); };
}

// Every showing offers the default range again; the calendars join this window with its content.
void TForm2::FormShow(ui::Component&) {}

void TForm2::ZavriButClick(ui::Component&) {
  reporter_.Form1().Show();
  Close();
}

}  // namespace tq8
