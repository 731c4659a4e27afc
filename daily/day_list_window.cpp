#include "daily/day_list_window.h"

#include <algorithm>
#include <string>
#include <vector>

#include "daily/play_texts.h"
#include "playlog/playout.h"

namespace tq8 {
namespace {

using ui::palette::kBlack;
using ui::palette::kListBackground;
using ui::palette::kOrange;
using ui::palette::kWhite;

constexpr COLORREF kGroupBackground =
    RGB((kDayListBackground >> 16) & 0xFF, (kDayListBackground >> 8) & 0xFF, kDayListBackground & 0xFF);

// GroupBox1 in the window; its controls relative to the group box.
constexpr ui::Rect kGroupBox{24, 120, 865, 505};
constexpr ui::Rect kCalendar{2, 39, 191, 203};
constexpr ui::Rect kList{184, 24, 673, 473};
constexpr ui::Rect kCount{24, 272, 0, 0};
constexpr ui::Rect kWait{280, 232, 438, 29};
// What a shortened list keeps below the lowest of the controls beside it.
constexpr int kListMargin = 8;
// The CSV button, in the window.
constexpr ui::Rect kCsvButton{312, 629, 142, 36};
// The day's totals, in the window: in the free band under the buttons, left of "Konec!".
constexpr ui::Rect kTotals{32, 670, 690, 22};
// The roots of the day that cannot be reached: under the totals, between the notice and "Konec!".
constexpr ui::Rect kUnreachable{380, 696, 500, 20};

COLORREF FromRgbValue(uint32_t rgb) {
  return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// The text of one list cell: column 0 is the path, then time, artist, song, album, length, card.
const std::string& Cell(const DayRow& row, int column) {
  switch (column) {
    case 0:
      return row.path;
    case 1:
      return row.time;
    case 2:
      return row.artist;
    case 3:
      return row.song;
    case 4:
      return row.album;
    case 5:
      return row.length;
    default:
      return row.card;
  }
}

// Whether the first mouse press waiting in the queue is one on the calendar: a click that ends there
// loads the day it ends on, after any load started now.
bool CalendarPressWaits(HWND calendar) {
  MSG waiting;
  for (const UINT press : {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}) {
    if (PeekMessageW(&waiting, nullptr, press, press, PM_NOREMOVE | PM_NOYIELD) &&
        (waiting.hwnd == calendar || IsChild(calendar, waiting.hwnd))) {
      return true;
    }
  }
  return false;
}

}  // namespace

void DayList::Create(ui::Form& form) {
  form_ = &form;
  GroupBox1.Create(form, ui::GroupBoxArgs{.bounds = kGroupBox,
                                          .caption = " Denní report odehraných souborů: ",
                                          .background = kGroupBackground,
                                          .font = ui::Arial(15, kWhite)});

  datumek.Create(GroupBox1, ui::MonthCalendarArgs{.bounds = kCalendar});
  datumek.OnClick = [this] { datumekClick(); };

  // The list is created before the please-wait label, so it lies on top and covers it.
  report.Create(GroupBox1, ui::ReportListArgs{.bounds = kList,
                                              .columns = {{"", 1, ui::Align::kLeft},
                                                          {"Čas:", 70, ui::Align::kLeft},
                                                          {"Interpret:", 150, ui::Align::kLeft},
                                                          {"Song:", 180, ui::Align::kLeft},
                                                          {"Album:", 110, ui::Align::kCenter},
                                                          {"Délka:", 70, ui::Align::kLeft},
                                                          {"Karta:", 88, ui::Align::kCenter}},
                                              .gridLines = true,
                                              .fullRowSelect = true,
                                              .background = kListBackground,
                                              .font = ui::Arial(15, kBlack)});
  report.SetCellSource([this](int row, int column) -> std::wstring {
    if (row < 0 || static_cast<std::size_t>(row) >= lastLoad_.rows.size()) return {};
    return ui::FromAnsi(Cell(ShownRow(row), column));
  });
  // The hovered cell's whole text, and the path that the list keeps out of sight.
  report.SetTipSource([this](int row, int column) -> std::wstring {
    if (row < 0 || static_cast<std::size_t>(row) >= lastLoad_.rows.size()) return {};
    const DayRow& shown = ShownRow(row);
    std::wstring tip = ui::FromAnsi(Cell(shown, column));
    if (column != 0 && !shown.path.empty()) tip += (tip.empty() ? L"" : L"\n") + ui::FromAnsi(shown.path);
    return tip;
  });
  report.OnColumnClick = [this](int column) { reportColumnClick(column); };

  pocet.Create(GroupBox1, ui::LabelArgs{.bounds = kCount, .text = "0 záznamů", .autoSize = true});

  Label3.Create(GroupBox1, ui::LabelArgs{.bounds = kWait,
                                         .text = "Čekejte prosím, zpracovávají se data...",
                                         .transparent = false,
                                         .background = kGroupBackground,
                                         .font = ui::Arial(24, kWhite)});
  // The list covers the please-wait label; the calendar, whose box reaches 9 px into the list's
  // left border, stays above it so its month arrows can be clicked.
  SetWindowPos(report.hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SetWindowPos(datumek.hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

  souhrn.Create(form, ui::LabelArgs{.bounds = kTotals, .font = ui::Arial(15, kWhite)});
  nedostupne.Create(form, ui::LabelArgs{.bounds = kUnreachable, .font = ui::Arial(13, kListBackground)});

  SRColorButton1.Create(form, ui::ColorButtonArgs{.bounds = kCsvButton,
                                                  .caption = "Export do CSV",
                                                  .colour = kOrange,
                                                  .font = ui::Arial(16, ui::WindowTextColour())});
  SRColorButton1.OnClick = [this] { SRColorButton1Click(); };

  SaveDialog1.title = "CSV Export";
  SaveDialog1.filters = {{"Export do CSV", "*.csv"}};
  SaveDialog1.defaultExt = "csv";
  SaveDialog1.options.overwritePrompt = true;
  SaveDialog1.options.hideReadOnly = true;
  SaveDialog1.options.noChangeDir = true;
  SaveDialog1.options.enableSizing = true;
}

void DayList::datumekClick() {
  // Clicks come faster than loads: one whose load would be replaced by a newer one's is skipped, so
  // the list ends on the last day clicked without loading every day on the way.
  if (CalendarPressWaits(datumek.hwnd())) return;
  // No messages pass until the load ends, so the waiting state reaches the screen only through
  // these forced repaints.
  report.Hide();
  Label3.Repaint();
  datumek.Repaint();
  DayLoad loading;
  loading.state = CountState::kLoading;
  pocet.SetText(loading.CountText());
  pocet.SetTextColour(FromRgbValue(loading.CountColour()));
  pocet.Repaint();
  souhrn.SetText("");
  souhrn.Repaint();
  nedostupne.SetText("");
  nedostupne.Repaint();
  GroupBox1.Repaint();

  report.Clear();
  lastLoad_ = DayLoad{};
  sort_ = ColumnSort{};
  order_.clear();
  report.ShowSortMark(-1, false);
  Memo1.Clear();

  const Date day = datumek.DateValue();
  form_->SetCaptionAnsi(DayLogPath(station_.baseDir, day));
  if (sidecars_) {
    sidecars_->NextLoad();
  } else {
    sidecars_.emplace(station_.fs);
  }
  DayLoad load;
  try {
    load = LoadDay(station_.baseDir, day, station_.regional, *sidecars_, station_.Now());
  } catch (...) {
    // The error goes to the error box; the (empty) list comes back over the please-wait label.
    report.Show();
    throw;
  }

  lastLoad_ = std::move(load);
  Memo1.SetText(lastLoad_.csv);
  pocet.SetText(lastLoad_.CountText());
  pocet.SetTextColour(FromRgbValue(lastLoad_.CountColour()));
  souhrn.SetText(TotalsText(Language::kCzech, static_cast<int64_t>(lastLoad_.rows.size()), lastLoad_.reportable,
                            lastLoad_.totalSeconds));
  std::vector<std::string> unreachable;
  for (const RootUse& root : lastLoad_.unreachableRoots) unreachable.push_back(root.root);
  nedostupne.SetText(UnreachableText(Language::kCzech, unreachable));
  report.SetRowCount(static_cast<int>(lastLoad_.rows.size()));
  report.Show();
}

int DayList::ListSpare() const {
  const LONG lowest = std::max({datumek.BoundsPx().bottom, pocet.BoundsPx().bottom, Label3.BoundsPx().bottom});
  return std::max<int>(0, report.BoundsPx().bottom - lowest - ui::Scale(kListMargin));
}

void DayList::ShortenList(int height) {
  const auto shorten = [height](const ui::Control& c) {
    const RECT r = c.BoundsPx();
    SetWindowPos(c.hwnd(), nullptr, 0, 0, r.right - r.left, r.bottom - r.top - height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  };
  shorten(report);
  shorten(GroupBox1);
}

const DayRow& DayList::ShownRow(int row) const {
  const auto at = static_cast<std::size_t>(row);
  return lastLoad_.rows[order_.empty() ? at : order_[at]];
}

void DayList::reportColumnClick(int column) {
  sort_.Clicked(column);
  const std::vector<DayRow>& rows = lastLoad_.rows;
  order_ = SortedRows(
      rows.size(), [&](size_t a, size_t b) { return CompareDayRows(rows[a], rows[b], column); }, sort_.descending);
  report.ShowSortMark(sort_.column, sort_.descending);
  report.SetRowCount(static_cast<int>(rows.size()));
}

void DayList::SRColorButton1Click() {
  SaveDialog1.SetFileNameAnsi(FormatDottedDate(datumek.DateValue()) + ".csv");
  if (!SaveDialog1.Execute(form_->application(), form_->hwnd())) return;
  Memo1.SaveToFile(station_.fs, SaveDialog1.FileNameAnsi());
}

}  // namespace tq8
