// The search window: its controls, the search that lets messages through as the check does, and the
// found plays' CSV.
#include "rights/search_window.h"

#include <string>
#include <utility>

#include "daily/play_texts.h"
#include "playlog/file_error.h"
#include "playlog/regional.h"
#include "playlog/text.h"
#include "toolkit/error.h"

namespace tq8 {
namespace {

using ui::palette::kBlack;
using ui::palette::kLime;
using ui::palette::kListBackground;
using ui::palette::kOrange;
using ui::palette::kRed;
using ui::palette::kWhite;
using ui::palette::kWindowBackground;

// The frame at 96 dpi.
constexpr int kClientWidth = 900;
constexpr int kClientHeight = 640;

constexpr ui::Rect kTextLabel{16, 16, 420, 20};
constexpr ui::Rect kTextBox{16, 40, 420, 24};
constexpr ui::Rect kFindButton{16, 80, 171, 40};
constexpr ui::Rect kProgress{16, 128, 420, 40};
constexpr ui::Rect kFromLabel{480, 16, 185, 18};
constexpr ui::Rect kToLabel{699, 16, 185, 18};
constexpr ui::Rect kFromCalendar{480, 40, 185, 203};
constexpr ui::Rect kToCalendar{699, 40, 185, 203};
constexpr ui::Rect kList{16, 252, 868, 324};
constexpr ui::Rect kExportButton{16, 588, 150, 36};
constexpr ui::Rect kCloseButton{734, 588, 150, 36};

constexpr int kDefaultRangeDays = 90;
constexpr Language kCzech = Language::kCzech;

enum Column { kDay, kTime, kArtist, kSong, kAlbum, kLength, kCard };

// The search's progress, posted where it lets messages through.
class SearchPosts : public ReportProgress {
 public:
  SearchPosts(ui::ThrottledPump& pump, ui::Label& label) : pump_(pump), label_(label) {}
  void DayStarted(int d, int n) override {
    day_ = d;
    days_ = n;
    Pass();
  }
  void ProcessMessages() override { Pass(); }

 private:
  // The day under way reaches the label only where messages pass, so that a long range costs no
  // repaint per day.
  void Pass() {
    pump_([this] {
      if (day_ == shown_) return;
      shown_ = day_;
      label_.SetText(SayPlay(kCzech, PlayText::kReadingDay, {std::to_string(day_), std::to_string(days_)}));
    });
  }
  ui::ThrottledPump& pump_;
  ui::Label& label_;
  int day_ = 0, days_ = 0, shown_ = 0;
};

std::string Shown(std::string_view ansi) {
  return ui::ToUtf8(ui::FromAnsi(ansi));
}

}  // namespace

TSearchForm::TSearchForm(ui::Application& app, const Station& station, ui::Navigation& navigation)
    : ui::Form(app), station_(station), navigation_(navigation) {}

void TSearchForm::Create() {
  CreateForm(ui::FormArgs{.caption = std::string(PlayWords(kCzech, PlayText::kSearchButton)),
                          .border = ui::BorderStyle::kSingle,
                          .icons = ui::BorderIcons{.systemMenu = true, .minimize = false, .maximize = false},
                          .width = kClientWidth,
                          .height = kClientHeight,
                          .clientSize = true,
                          .background = kWindowBackground});
  OnShow = [this] { FormShow(); };
  CreateControls();
  ui::SetTabOrder({&hledany, &HledatBut, &datumod, &datumdo, &nalezy, &ExportBut, &ZavriBut});
  // Enter in the text box searches; Esc and the close box close, except while a search reads.
  OnEnterKey = [this](ui::Component& focused) {
    if (&focused == &hledany) HledatBut.Click();
  };
  OnEscapeKey = [this] { ZavriBut.Click(); };
  OnFrameClose = [this] { ZavriBut.Click(); };
}

void TSearchForm::CreateControls() {
  Label1.Create(*this, ui::LabelArgs{.bounds = kTextLabel,
                                     .text = std::string(PlayWords(kCzech, PlayText::kSearchFor)),
                                     .font = ui::Arial(15, kWhite)});
  hledany.Create(*this, ui::EditArgs{.bounds = kTextBox, .font = ui::Arial(15, ui::WindowTextColour())});
  HledatBut.Create(*this, ui::ColorButtonArgs{.bounds = kFindButton,
                                              .caption = std::string(PlayWords(kCzech, PlayText::kFind)),
                                              .colour = kLime,
                                              .font = ui::Arial(19, ui::WindowTextColour())});
  HledatBut.OnClick = [this] { HledatButClick(); };
  stav.Create(*this, ui::LabelArgs{.bounds = kProgress, .wordWrap = true, .font = ui::Arial(13, kWhite)});
  Label2.Create(*this, ui::LabelArgs{.bounds = kFromLabel,
                                     .text = "Datum OD:",
                                     .align = ui::Align::kCenter,
                                     .font = ui::Arial(15, kWhite)});
  Label3.Create(*this, ui::LabelArgs{.bounds = kToLabel,
                                     .text = "Datum DO:",
                                     .align = ui::Align::kCenter,
                                     .font = ui::Arial(15, kWhite)});
  const ui::FontDesc calendarFont = ui::Arial(15, ui::WindowTextColour());
  datumod.Create(*this, ui::MonthCalendarArgs{.bounds = kFromCalendar, .font = calendarFont});
  datumdo.Create(*this, ui::MonthCalendarArgs{.bounds = kToCalendar, .font = calendarFont});
  nalezy.Create(*this, ui::ReportListArgs{.bounds = kList,
                                          .columns = {{"Datum:", 80, ui::Align::kLeft},
                                                      {"Čas:", 70, ui::Align::kLeft},
                                                      {"Interpret:", 190, ui::Align::kLeft},
                                                      {"Song:", 200, ui::Align::kLeft},
                                                      {"Album:", 150, ui::Align::kCenter},
                                                      {"Délka:", 64, ui::Align::kLeft},
                                                      {"Karta:", 90, ui::Align::kCenter}},
                                          .gridLines = true,
                                          .fullRowSelect = true,
                                          .background = kListBackground,
                                          .font = ui::Arial(13, kBlack)});
  nalezy.SetCellSource([this](int row, int column) { return Cell(row, column); });
  nalezy.OnRowDoubleClick = [this](int row) { nalezyDblClick(row); };
  nalezy.OnColumnClick = [this](int column) { nalezyColumnClick(column); };
  // The hovered cell's whole text and the play's path.
  nalezy.SetTipSource([this](int row, int column) -> std::wstring {
    if (row < 0 || static_cast<size_t>(row) >= result_.plays.size()) return {};
    std::wstring tip = Cell(row, column);
    const std::string& path = ShownPlay(row).row.path;
    if (!path.empty()) tip += (tip.empty() ? L"" : L"\n") + ui::FromAnsi(path);
    return tip;
  });
  ExportBut.Create(*this, ui::ColorButtonArgs{.bounds = kExportButton,
                                              .caption = "Export do CSV",
                                              .colour = kOrange,
                                              .font = ui::Arial(16, ui::WindowTextColour()),
                                              .enabled = false});
  ExportBut.OnClick = [this] { ExportButClick(); };
  ZavriBut.Create(*this, ui::ColorButtonArgs{.bounds = kCloseButton,
                                             .caption = "Zavřít",
                                             .colour = kRed,
                                             .font = ui::Arial(16, ui::WindowTextColour())});
  ZavriBut.OnClick = [this] { ZavriButClick(); };

  SaveDialog.title = "CSV Export";
  SaveDialog.filters = {{"Export do CSV", "*.csv"}};
  SaveDialog.defaultExt = "csv";
  SaveDialog.options = ui::FileDialogOptions{
      .overwritePrompt = true, .hideReadOnly = true, .noChangeDir = true, .enableSizing = true};
}

// Until a search has filled the list, every showing offers the last 90 days; then the list and its
// range stay as they were.
void TSearchForm::FormShow() {
  if (searched_) return;
  const Date today = station_.Now().date;
  datumod.SetDate(today.AddDays(-kDefaultRangeDays));
  datumdo.SetDate(today);
}

void TSearchForm::HledatButClick() {
  PlaySearchRequest request{station_.baseDir, datumod.DateValue(), datumdo.DateValue(), hledany.TextAnsi(),
                            station_.regional, station_.Now()};
  if (request.from > request.to) {
    application().ShowMessage(kReversedRangeText);
    return;
  }
  SetIdle(false);
  nalezy.Clear();
  result_ = PlaySearchResult{};
  sort_ = ColumnSort{};
  order_.clear();
  nalezy.ShowSortMark(-1, false);
  PlaySearchResult result;
  try {
    ui::ThrottledPump pump(application());
    pump.clock = pumpClock;
    pump.interval = pumpInterval;
    pump.inputInterval = inputCheckInterval;
    SearchPosts posts(pump, stav);
    result = SearchPlays(request, station_.fs, posts);
  } catch (...) {
    stav.SetText("");
    SetIdle(true);
    throw;
  }
  request_ = std::move(request);
  result_ = std::move(result);
  searched_ = true;
  nalezy.SetRowCount(static_cast<int>(result_.plays.size()));
  const std::string found =
      result_.plays.empty()
          ? SayPlay(kCzech, PlayText::kNoneFound,
                    {FormatDate(request_.from, station_.regional), FormatDate(request_.to, station_.regional),
                     Shown(request_.text)})
          : SayPlay(kCzech, PlayText::kFoundCount,
                    {Counted(kCzech, static_cast<int64_t>(result_.plays.size()), PlayWords(kCzech, PlayText::kPlays))});
  stav.SetText(found);
  SetIdle(true);
  if (!result_.plays.empty()) nalezy.SelectRow(0);
  SetFocus(result_.plays.empty() ? hledany.hwnd() : nalezy.hwnd());
  // What could not be read is said at once: the list may lack its plays.
  if (!result_.unread.empty()) {
    const UnreadFile& first = result_.unread.front();
    const std::string systemWords =
        first.reason.problem == FileProblem::kSystem ? ui::SystemReasonText(first.reason.systemCode) : std::string();
    application().ShowMessage(SayPlay(kCzech, first.dayLog ? PlayText::kDayLogUnreadable : PlayText::kSidecarUnreadable,
                                      {Shown(station_.fs.NativePath(first.path).value_or(first.path)),
                                       ReasonWords(kCzech, first.reason, systemWords)}),
                              MB_ICONSTOP);
  }
}

void TSearchForm::SetIdle(bool idle) {
  searching_ = !idle;
  for (ui::Control* control : std::initializer_list<ui::Control*>{&hledany, &HledatBut, &datumod, &datumdo, &ZavriBut})
    control->SetEnabled(idle);
  ExportBut.SetEnabled(idle && searched_);
  navigation_.EnableMain(idle);
}

std::wstring TSearchForm::Cell(int row, int column) const {
  if (row < 0 || static_cast<size_t>(row) >= result_.plays.size()) return {};
  const FoundPlay& play = ShownPlay(row);
  switch (column) {
    case kDay:
      return ui::FromAnsi(FormatDate(play.day, station_.regional));
    case kTime:
      return ui::FromAnsi(play.row.time);
    case kArtist:
      return ui::FromAnsi(play.row.artist);
    case kSong:
      return ui::FromAnsi(play.row.song);
    case kAlbum:
      return ui::FromAnsi(play.row.album);
    case kLength:
      return ui::FromAnsi(play.row.length);
    case kCard:
      return ui::FromAnsi(play.row.card);
    default:
      return {};
  }
}

void TSearchForm::nalezyDblClick(int row) {
  if (searching_ || row < 0 || static_cast<size_t>(row) >= result_.plays.size()) return;
  const FoundPlay& play = ShownPlay(row);
  navigation_.ShowDay(play.day, play.listRow);
}

const FoundPlay& TSearchForm::ShownPlay(int row) const {
  const auto at = static_cast<size_t>(row);
  return result_.plays[order_.empty() ? at : order_[at]];
}

void TSearchForm::nalezyColumnClick(int column) {
  if (searching_) return;
  sort_.Clicked(column);
  const std::vector<FoundPlay>& plays = result_.plays;
  order_ = SortedRows(
      plays.size(),
      [&](size_t a, size_t b) {
        const FoundPlay& x = plays[a];
        const FoundPlay& y = plays[b];
        if (column != kDay) return CompareDayRows(x.row, y.row, column);
        if (x.day != y.day) return x.day < y.day ? -1 : 1;
        return CompareDayRows(x.row, y.row, kTime);
      },
      sort_.descending);
  nalezy.ShowSortMark(sort_.column, sort_.descending);
  nalezy.SetRowCount(static_cast<int>(plays.size()));
}

void TSearchForm::ExportButClick() {
  if (saveFolder) SaveDialog.initialDir = saveFolder();
  SaveDialog.SetFileNameAnsi("hledani-" + FormatDottedDate(request_.from) + "-" + FormatDottedDate(request_.to) +
                             ".csv");
  if (!SaveDialog.Execute(application(), hwnd())) return;
  station_.fs.Replace(SaveDialog.FileNameAnsi(), PlaySearchCsv(result_.plays, station_.regional));
}

void TSearchForm::ZavriButClick() {
  if (searching_) return;
  Close();
}

}  // namespace tq8
