// The progress window: the day, the file last found reportable, the entry count and two bars.
#include "rights/progress_window.h"

#include <utility>

namespace tq8 {
namespace {

using ui::palette::kBlack;
using ui::palette::kRed;
using ui::palette::kWhite;
using ui::palette::kWindowBackground;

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

TForm3::TForm3(ui::Application& app, ui::Navigation& navigation) : ui::Form(app), navigation_(navigation) {}

void TForm3::Create() {
  CreateForm(ui::FormArgs{.caption = "Creating Report, please wait..",
                          .border = ui::BorderStyle::kSizeable,
                          .icons = ui::BorderIcons{.systemMenu = false, .minimize = false, .maximize = false},
                          .width = kOuterWidth,
                          .height = kOuterHeight,
                          .clientSize = false,
                          .background = kWindowBackground});
  CreateControls();
  // Alt+F4 during a run is "Skrýt": the export window comes back, the run goes on.
  OnFrameClose = [this] { ZavriButClick(); };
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
  ZavriBut.OnClick = [this] { ZavriButClick(); };
}

void TForm3::ZavriButClick() {
  Hide();
  navigation_.ShowExport();
}

ProgressPosts::ProgressPosts(TForm3& form)
    : form_(form),
      celek_(form, [&form](const int& p) { form.celek.SetPosition(p); }),
      aktualni_(form, [&form](const int& p) { form.aktualni.SetPosition(p); }),
      dny_(form, [&form](const std::string& t) { form.dny.SetText(t); }),
      soubor_(form, [&form](const std::string& t) { form.soubor.SetTextAnsi(t); }),
      pocet_(form, [&form](const std::string& t) { form.pocet.SetText(t); }),
      pump_(form.application()) {
  pump_.clock = form.postClock;
  pump_.interval = form.pumpInterval;
  pump_.inputInterval = form.inputCheckInterval;
}

// A run that ended on an error leaves the window as its last posts put it.
ProgressPosts::~ProgressPosts() {
  SetAllWaiting();
}

// A waiting position belongs to the old range: it is set first, so the new maximum clamps what the
// bar shows as it would have without the wait.
void ProgressPosts::DaysTotal(int n) {
  celek_.SetWaiting();
  form_.celek.SetMax(n);
}

void ProgressPosts::DayStarted(int d, int n) {
  celek_.Post(d - 1, d == n);
  dny_.Post(std::to_string(d) + " from " + std::to_string(n), d == n);
}

void ProgressPosts::RecordsTotal(int32_t items) {
  aktualni_.SetWaiting();
  form_.aktualni.SetMax(items);
}

void ProgressPosts::RecordStarted(int32_t i) {
  aktualni_.Post(i, i >= form_.aktualni.Max());
}

void ProgressPosts::FileReportable(std::string_view path) {
  soubor_.Post(path, false);
}

void ProgressPosts::EntryCreated(int32_t e) {
  pocet_.Post(std::to_string(e), false);
}

void ProgressPosts::OutputStarted(int32_t entries) {
  soubor_.SetWaiting();
  pocet_.SetWaiting();
  aktualni_.SetWaiting();
  form_.aktualni.SetMax(entries);
}

void ProgressPosts::OutputLine(int32_t k) {
  aktualni_.Post(k, k >= form_.aktualni.Max());
}

// One pump every pumpInterval, and within inputCheckInterval of a key or click, keeps the windows as
// responsive as one before every record.
void ProgressPosts::ProcessMessages() {
  pump_([this] { SetAllDue(); });
}

void ProgressPosts::SetAllDue() {
  celek_.SetIfDue();
  aktualni_.SetIfDue();
  dny_.SetIfDue();
  soubor_.SetIfDue();
  pocet_.SetIfDue();
}

void ProgressPosts::SetAllWaiting() {
  celek_.SetWaiting();
  aktualni_.SetWaiting();
  dny_.SetWaiting();
  soubor_.SetWaiting();
  pocet_.SetWaiting();
}

template <typename T>
template <typename V>
void ProgressPosts::Throttled<T>::Post(const V& value, bool last) {
  waiting_ = value;
  isWaiting_ = true;
  if (last)
    SetWaiting();
  else
    SetIfDue();
}

template <typename T>
void ProgressPosts::Throttled<T>::SetIfDue() {
  if (isWaiting_ && form_.postClock() >= setAt_ + form_.postInterval) SetWaiting();
}

template <typename T>
void ProgressPosts::Throttled<T>::SetWaiting() {
  if (!isWaiting_) return;
  isWaiting_ = false;
  Set(waiting_);
}

template <typename T>
void ProgressPosts::Throttled<T>::Set(const T& value) {
  set_(value);
  setAt_ = form_.postClock();
}

}  // namespace tq8
