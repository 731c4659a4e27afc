// The check window: its controls, the rows of a check's result and the CSV it saves.
#include "rights/check_window.h"

#include <algorithm>
#include <string>
#include <utility>

#include "daily/play_texts.h"
#include "playlog/calendar.h"
#include "playlog/text.h"
#include "rights/check_csv.h"
#include "rights/check_texts.h"

namespace tq8 {
namespace {

using ui::palette::kBlack;
using ui::palette::kListBackground;
using ui::palette::kOrange;
using ui::palette::kRed;
using ui::palette::kWhite;
using ui::palette::kWindowBackground;

// The frame at 96 dpi.
constexpr int kClientWidth = 900;
constexpr int kClientHeight = 640;
constexpr COLORREF kPlaysColour = RGB(0, 128, 0);
constexpr COLORREF kNothingReportableColour = RGB(150, 150, 150);
// A day of plays none of which is reportable stands this high, however few its plays: never lost
// among the gaps between bars.
constexpr double kNothingReportableHeight = 0.25;

constexpr ui::Rect kSummary{16, 12, 868, 24};
constexpr ui::Rect kSections{16, 44, 868, 120};
constexpr ui::Rect kStrip{16, 172, 868, 86};  // the bars, their month labels and the legend
constexpr ui::Rect kList{16, 266, 868, 310};
constexpr ui::Rect kSaveButton{16, 588, 150, 36};
constexpr ui::Rect kCloseButton{734, 588, 150, 36};

// The window speaks Czech.
constexpr Language kCzech = Language::kCzech;

enum Column { kSeverity, kSection, kDay, kRecord, kFile, kDetail };

std::string SummaryText(const CheckResult& result) {
  const std::string notes = CheckCounted(kCzech, static_cast<int64_t>(result.Notes()), CheckText::kNotes);
  const std::string_view clean = CheckWords(kCzech, CheckText::kNothingToFix);
  if (result.Errors() == 0)
    return result.Notes() == 0 ? std::string(clean) : CheckSay(kCzech, CheckText::kOnlyNotes, {clean, notes});
  const std::string errors = CheckCounted(kCzech, static_cast<int64_t>(result.Errors()), CheckText::kErrors);
  return CheckSay(kCzech, CheckText::kFound,
                  {errors + std::string(CheckWords(kCzech, CheckText::kListSeparator)) + notes});
}

// "1 chyba, 266 poznámek", a count that is 0 left out; "0" for a section without findings.
std::string SplitCount(const std::vector<CheckItem>& items) {
  const auto errors = std::count_if(items.begin(), items.end(),
                                    [](const CheckItem& item) { return item.severity == CheckSeverity::kError; });
  const auto notes = static_cast<int64_t>(items.size()) - errors;
  std::string text;
  if (errors > 0) text = CheckCounted(kCzech, errors, CheckText::kErrors);
  if (notes > 0) {
    if (!text.empty()) text += CheckWords(kCzech, CheckText::kListSeparator);
    text += CheckCounted(kCzech, notes, CheckText::kNotes);
  }
  return text.empty() ? "0" : text;
}

// One line a section: its number, whether its findings are errors or notes, its title, and its errors
// and notes counted apart.
std::string SectionsText(const CheckResult& result) {
  std::string text;
  for (int s = 1; s <= kCheckSectionCount; ++s) {
    const auto section = static_cast<CheckSection>(s);
    if (!CheckSectionShown(result, section)) continue;
    if (s > 1) text += "\n";
    // A section of notes that holds an error (a drive that cannot be reached) is shown as one of errors.
    const std::vector<CheckItem>& items = result.Section(section);
    const bool error = std::any_of(items.begin(), items.end(), [](const CheckItem& item) {
      return item.severity == CheckSeverity::kError;
    });
    text += std::to_string(s) + ". " +
            CheckSeverityName(error ? CheckSeverity::kError : CheckSectionSeverity(section), kCzech) + ": " +
            CheckSectionTitle(section, kCzech) + ": " + SplitCount(items);
  }
  return text;
}

// One bar a day: its plays as its height; a day that adds nothing to the report (no day log, or none
// of its records) at full height in the error colour, a day whose plays are none of them reportable in
// grey at a fixed height; the range's first day and the first of each month labelled with the date.
std::vector<ui::Bar> DayBars(const CheckRequest& request, const CheckResult& result,
                             const RegionalSettings& rs) {
  int32_t most = 1;
  for (const CheckDay& d : result.dayFigures) most = std::max(most, d.plays);
  std::vector<ui::Bar> bars;
  bars.reserve(result.dayFigures.size());
  for (size_t k = 0; k < result.dayFigures.size(); ++k) {
    const CheckDay& d = result.dayFigures[k];
    const Date day = request.from.AddDays(static_cast<int64_t>(k));
    ui::Bar bar;
    if (d.plays == 0) {
      bar.height = 1.0;
      bar.colour = kRed;
    } else {
      bar.height = static_cast<double>(d.plays) / most;
      bar.colour = d.reportable == 0 ? kNothingReportableColour : kPlaysColour;
      if (d.reportable == 0) bar.height = kNothingReportableHeight;
    }
    if (day.day == 1 || k == 0) bar.label = ui::ToUtf8(ui::FromAnsi(FormatDate(day, rs)));
    bars.push_back(std::move(bar));
  }
  return bars;
}

}  // namespace

TCheckForm::TCheckForm(ui::Application& app, const Station& station) : ui::Form(app), station_(station) {}

void TCheckForm::Create() {
  CreateForm(ui::FormArgs{.caption = "Kontrola reportu",
                          .border = ui::BorderStyle::kSingle,
                          .icons = ui::BorderIcons{.systemMenu = true, .minimize = false, .maximize = false},
                          .width = kClientWidth,
                          .height = kClientHeight,
                          .clientSize = true,
                          .background = kWindowBackground});
  CreateControls();
  OnEscapeKey = [this] { ZavriBut.Click(); };
}

void TCheckForm::CreateControls() {
  souhrn.Create(*this, ui::LabelArgs{.bounds = kSummary, .font = ui::Arial(18, kWhite)});
  oddily.Create(*this, ui::LabelArgs{.bounds = kSections, .wordWrap = true, .font = ui::Arial(13, kWhite)});
  dny.Create(*this,
             ui::BarStripArgs{
                 .bounds = kStrip, .background = kListBackground, .font = ui::Arial(11, kBlack, false)});
  // The columns are the saved CSV's, severity first.
  std::vector<std::string> header;
  const std::string_view csvHeader = CheckWords(kCzech, CheckText::kCsvHeader);
  for (size_t at = 0; at <= csvHeader.size();) {
    const size_t end = std::min(csvHeader.find(';', at), csvHeader.size());
    header.emplace_back(csvHeader.substr(at, end - at));
    at = end + 1;
  }
  nalezy.Create(*this, ui::ReportListArgs{.bounds = kList,
                                          .columns = {{header[1], 80, ui::Align::kLeft},
                                                      {header[0], 50, ui::Align::kCenter},
                                                      {header[2], 80, ui::Align::kLeft},
                                                      {header[3], 60, ui::Align::kLeft},
                                                      {header[4], 270, ui::Align::kLeft},
                                                      {header[5], 300, ui::Align::kLeft}},
                                          .gridLines = true,
                                          .fullRowSelect = true,
                                          .background = kListBackground,
                                          .font = ui::Arial(13, kBlack)});
  nalezy.SetCellSource([this](int row, int column) { return Cell(row, column); });
  // The column cuts the path and the description: the tip has them whole.
  nalezy.SetTipSource([this](int row, int column) { return Cell(row, column); });
  nalezy.OnColumnClick = [this](int column) { nalezyColumnClick(column); };
  dny.SetLegend({{kPlaysColour, std::string(CheckWords(kCzech, CheckText::kLegendPlays))},
                 {kNothingReportableColour, std::string(CheckWords(kCzech, CheckText::kLegendNothingReportable))},
                 {kRed, std::string(CheckWords(kCzech, CheckText::kLegendNoRecords))}});
  dny.SetTipSource([this](int bar) { return BarTip(bar); });
  dny.OnBarClick = [this](int bar) { dnyBarClick(bar); };
  UlozitBut.Create(*this, ui::ColorButtonArgs{.bounds = kSaveButton,
                                              .caption = "Uložit CSV…",
                                              .colour = kOrange,
                                              .font = ui::Arial(16, ui::WindowTextColour())});
  UlozitBut.OnClick = [this] { UlozitButClick(); };
  ZavriBut.Create(*this, ui::ColorButtonArgs{.bounds = kCloseButton,
                                             .caption = "Zavřít",
                                             .colour = kRed,
                                             .font = ui::Arial(16, ui::WindowTextColour())});
  ZavriBut.OnClick = [this] { ZavriButClick(); };

  SaveDialog.title = "Uložit CSV";
  SaveDialog.filters = {{"CSV", "*.csv"}};
  SaveDialog.defaultExt = "csv";
  SaveDialog.options = ui::FileDialogOptions{
      .overwritePrompt = true, .hideReadOnly = true, .noChangeDir = true, .enableSizing = true};
}

void TCheckForm::SetResult(const CheckRequest& request, CheckResult result) {
  request_ = request;
  result_ = std::move(result);
  rows_.clear();
  for (const CheckSeverity severity : {CheckSeverity::kError, CheckSeverity::kNote}) {
    for (int s = 1; s <= kCheckSectionCount; ++s) {
      const auto section = static_cast<CheckSection>(s);
      for (const CheckItem& item : result_.Section(section))
        if (item.severity == severity) rows_.push_back({section, &item});
    }
  }
  sort_ = ColumnSort{};
  order_.clear();
  nalezy.ShowSortMark(-1, false);
  souhrn.SetText(SummaryText(result_));
  oddily.SetText(SectionsText(result_));
  dny.SetBars(DayBars(request_, result_, station_.regional));
  // The height of a full bar: the most plays of a day.
  int32_t most = 0;
  for (const CheckDay& d : result_.dayFigures) most = std::max(most, d.plays);
  dny.SetScaleText(std::to_string(most));
  nalezy.SetRowCount(static_cast<int>(rows_.size()));
}

void TCheckForm::ShowResult() {
  Show();
  SetFocus(rows_.empty() ? ZavriBut.hwnd() : nalezy.hwnd());
}

size_t TCheckForm::ShownIndex(int row) const {
  const auto at = static_cast<size_t>(row);
  return order_.empty() ? at : order_[at];
}

std::wstring TCheckForm::Cell(int row, int column) const {
  if (row < 0 || static_cast<size_t>(row) >= rows_.size()) return {};
  const Row& r = rows_[ShownIndex(row)];
  const CheckItem& item = *r.item;
  switch (column) {
    case kSeverity:
      return ui::FromUtf8(CheckSeverityName(item.severity, kCzech));
    case kSection:
      return std::to_wstring(static_cast<int>(r.section));
    case kDay:
      return item.day ? ui::FromAnsi(FormatDate(*item.day, station_.regional)) : std::wstring();
    case kRecord:
      return item.record != 0 ? std::to_wstring(item.record) : std::wstring();
    case kFile:
      return ui::FromAnsi(item.path);
    case kDetail:
      return ui::FromAnsi(item.detail);
    default:
      return {};
  }
}

void TCheckForm::nalezyColumnClick(int column) {
  sort_.Clicked(column);
  order_ = SortedRows(
      rows_.size(),
      [&](size_t a, size_t b) {
        const CheckItem& x = *rows_[a].item;
        const CheckItem& y = *rows_[b].item;
        switch (column) {
          case kSeverity:
            return static_cast<int>(x.severity) - static_cast<int>(y.severity);
          case kSection:
            return static_cast<int>(rows_[a].section) - static_cast<int>(rows_[b].section);
          case kDay:  // a finding without a day first
            if (x.day == y.day) return 0;
            return !x.day || (y.day && *x.day < *y.day) ? -1 : 1;
          case kRecord:
            return x.record < y.record ? -1 : (x.record > y.record ? 1 : 0);
          case kFile:
            return CompareCzech(x.path, y.path);
          default:
            return CompareCzech(x.detail, y.detail);
        }
      },
      sort_.descending);
  nalezy.ShowSortMark(sort_.column, sort_.descending);
  nalezy.SetRowCount(static_cast<int>(rows_.size()));
}

// "12. 3. 2026: 618 přehrání, 402 do reportu", or that the day has no day log; and when none of the
// findings is of that day, that too.
std::wstring TCheckForm::BarTip(int bar) const {
  if (bar < 0 || static_cast<size_t>(bar) >= result_.dayFigures.size()) return {};
  const CheckDay& d = result_.dayFigures[static_cast<size_t>(bar)];
  const Date day = request_.from.AddDays(bar);
  const std::string date = CzechDateText(day);
  std::string tip = d.dayLog ? SayPlay(kCzech, PlayText::kBarDay,
                                       {date, std::to_string(d.plays), std::to_string(d.reportable)})
                             : SayPlay(kCzech, PlayText::kBarNoDayLog, {date});
  const bool finding = std::any_of(rows_.begin(), rows_.end(), [&](const Row& r) { return r.item->day == day; });
  if (!finding) tip += PlayWords(kCzech, PlayText::kBarNoFindings);
  return ui::FromUtf8(tip);
}

void TCheckForm::dnyBarClick(int bar) {
  const Date day = request_.from.AddDays(bar);
  for (int row = 0; row < static_cast<int>(rows_.size()); ++row) {
    if (rows_[ShownIndex(row)].item->day == day) {
      nalezy.SelectRow(row);
      return;
    }
  }
  nalezy.SelectRow(-1);
}

void TCheckForm::UlozitButClick() {
  if (saveFolder) SaveDialog.initialDir = saveFolder();
  SaveDialog.SetFileNameAnsi("kontrola-" + IsoDateText(request_.from) + "-" + IsoDateText(request_.to) +
                             ".csv");
  if (!SaveDialog.Execute(application(), hwnd())) return;
  station_.fs.Replace(SaveDialog.FileNameAnsi(), CheckCsv(result_, false, false, kCzech));
}

void TCheckForm::ZavriButClick() {
  Close();
}

}  // namespace tq8
