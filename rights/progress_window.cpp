// The progress window's frame.
#include "rights/progress_window.h"

#include "app/reporter.h"

namespace tq8 {
namespace {

// The frame at 96 dpi: the outer size, not the client area.
constexpr int kOuterWidth = 515;
constexpr int kOuterHeight = 299;
constexpr COLORREF kBackground = RGB(208, 79, 19);

}  // namespace

TForm3::TForm3(Reporter& reporter) : ui::Form(reporter.application()), reporter_(reporter) {}

void TForm3::Create() {
  ui::FormArgs args;
  args.caption = "Creating Report, please wait..";
  args.border = ui::BorderStyle::kSizeable;
  args.icons = ui::BorderIcons{.systemMenu = false, .minimize = false, .maximize = false};
  args.width = kOuterWidth;
  args.height = kOuterHeight;
  args.clientSize = false;
  args.background = kBackground;
  CreateForm(args);
  CreateControls();
}

void TForm3::CreateControls() {}

}  // namespace tq8
