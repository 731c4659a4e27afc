// The progress window: the day, the file last found reportable, the entry count and two bars.
#include "rights/progress_window.h"

#include <utility>

#include "app/palette.h"
#include "app/reporter.h"
#include "rights/export_window.h"

namespace tq8 {
namespace {

using palette::kBlack;
using palette::kRed;
using palette::kWhite;
using palette::kWindowBackground;

// The frame at 96 dpi: the outer size, not the client area.
constexpr int kOuterWidth = 515;
constexpr int kOuterHeight = 299;

constexpr ui::Rect kLabel1{4, 24, 95, 19};
constexpr ui::Rect kFile{104, 24, 393, 41};
constexpr ui::Rect kLabel2{45, 72, 110, 19};
constexpr ui::Rect kCount{164, 72, 0, 0};
constexpr ui::Rect kLabel3{21, 96, 134, 19};
constexpr ui::Rect kDays{164, 96, 0, 0};
constexpr ui::Rect kWholeBar{8, 136, 489, 25};
constexpr ui::Rect kCurrentBar{8, 168, 489, 17};
constexpr ui::Rect kHideButton{16, 199, 121, 57};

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
  args.background = kWindowBackground;
  CreateForm(args);
  CreateControls();
}

void TForm3::CreateControls() {
  Label1.Create(*this, ui::LabelArgs{.bounds = kLabel1,
                                     .text = "Current File:",
                                     .align = ui::Align::kRight,
                                     .font = ui::Arial(16, kWhite)});
  soubor.Create(*this,
                ui::LabelArgs{.bounds = kFile, .text = "?", .wordWrap = true, .font = ui::Arial(13, kWhite)});
  Label2.Create(*this, ui::LabelArgs{.bounds = kLabel2,
                                     .text = "Files in report:",
                                     .align = ui::Align::kRight,
                                     .font = ui::Arial(16, kWhite)});
  pocet.Create(*this,
               ui::LabelArgs{.bounds = kCount, .text = "?", .autoSize = true, .font = ui::Arial(16, kWhite)});
  Label3.Create(*this, ui::LabelArgs{.bounds = kLabel3,
                                     .text = "Processing days:",
                                     .align = ui::Align::kRight,
                                     .font = ui::Arial(16, kWhite)});
  dny.Create(*this,
             ui::LabelArgs{.bounds = kDays, .text = "?", .autoSize = true, .font = ui::Arial(16, kWhite)});
  celek.Create(*this, ui::ProgressBarArgs{.bounds = kWholeBar});
  aktualni.Create(*this, ui::ProgressBarArgs{.bounds = kCurrentBar});
  ZavriBut.Create(*this, ui::ColorButtonArgs{.bounds = kHideButton,
                                             .caption = "Skrýt",
                                             .colour = kRed,
                                             .borderColour = kBlack,
                                             .bevelWidth = 3,
                                             .font = ui::Arial(19, ui::WindowTextColour())});
  ZavriBut.OnClick = [this](ui::Component& s) { ZavriButClick(s); };
}

void TForm3::ZavriButClick(ui::Component&) {
  Hide();
  reporter_.Form2().Show();
}

ProgressPosts::ProgressPosts(TForm3& form) : form_(form), celek_(form.celek), aktualni_(form.aktualni) {}

// A run that ended on an error leaves the bars where its last posts put them.
ProgressPosts::~ProgressPosts() {
  celek_.SetWaiting();
  aktualni_.SetWaiting();
}

void ProgressPosts::DaysTotal(int n) {
  celek_.SetMax(n);
}

void ProgressPosts::DayStarted(int d, int n) {
  celek_.Post(d - 1, d == n, form_);
  form_.dny.SetText(std::to_string(d) + " from " + std::to_string(n));
}

void ProgressPosts::RecordsTotal(int32_t items) {
  aktualni_.SetMax(items);
}

void ProgressPosts::RecordStarted(int32_t i) {
  aktualni_.Post(i, i >= form_.aktualni.Max(), form_);
}

void ProgressPosts::FileReportable(const std::string& path) {
  form_.soubor.SetTextAnsi(path);
}

void ProgressPosts::EntryCreated(int32_t e) {
  form_.pocet.SetText(std::to_string(e));
}

void ProgressPosts::OutputStarted(int32_t entries) {
  aktualni_.SetMax(entries);
}

void ProgressPosts::OutputLine(int32_t k) {
  aktualni_.Post(k, k >= form_.aktualni.Max(), form_);
}

void ProgressPosts::ProcessMessages() {
  celek_.SetIfDue(form_);
  aktualni_.SetIfDue(form_);
  form_.application().ProcessMessages();
}

// A waiting position belongs to the old range: it is set first, so the new maximum clamps what the
// bar shows as it would have without the wait.
void ProgressPosts::Bar::SetMax(int max) {
  SetWaiting();
  control_.SetMax(max);
}

void ProgressPosts::Bar::Post(int position, bool last, TForm3& form) {
  waiting_ = position;
  if (last)
    Set(position, form);
  else
    SetIfDue(form);
}

void ProgressPosts::Bar::SetIfDue(TForm3& form) {
  if (waiting_ && form.barClock() >= set_ + form.barInterval) Set(*waiting_, form);
}

void ProgressPosts::Bar::SetWaiting() {
  if (waiting_) control_.SetPosition(*std::exchange(waiting_, std::nullopt));
}

void ProgressPosts::Bar::Set(int position, TForm3& form) {
  waiting_.reset();
  control_.SetPosition(position);
  set_ = form.barClock();
}

}  // namespace tq8
