// The export window: its controls, the default range on every showing, and the report run that
// switches the windows to the running arrangement and back.
#include "rights/export_window.h"

#include <string>
#include <string_view>
#include <utility>

#include "playlog/calendar.h"
#include "playlog/text.h"
#include "rights/check.h"
#include "rights/check_texts.h"
#include "rights/report_output.h"
#include "rights/report_refusal.h"
#include "rights/report_run.h"
#include "rights/report_texts.h"
#include "toolkit/error.h"

namespace tq8 {
namespace {

using ui::palette::kLime;
using ui::palette::kOrange;
using ui::palette::kRed;
using ui::palette::kWhite;
using ui::palette::kWindowBackground;

// The frame at 96 dpi.
constexpr int kClientWidth = 464;
constexpr int kClientHeight = 476;
constexpr COLORREF kGroupBackground = RGB(255, 128, 64);
constexpr COLORREF kWaitingGround = RGB(202, 101, 0);
constexpr COLORREF kWaitingLight = RGB(255, 255, 128);
constexpr COLORREF kWaitingDark = RGB(0, 0, 0);

constexpr ui::Rect kTitle{119, 16, 320, 34};
constexpr ui::Rect kWaitingBar{24, 16, 81, 33};
constexpr ui::Rect kGroupBox{24, 64, 417, 281};
// Inside the group box.
constexpr ui::Rect kFromLabel{24, 32, 169, 18};
constexpr ui::Rect kToLabel{224, 32, 169, 18};
constexpr ui::Rect kFromCalendar{16, 64, 185, 203};
constexpr ui::Rect kToCalendar{216, 64, 185, 203};
// In the window again.
constexpr ui::Rect kOutputLabel{24, 360, 121, 18};
constexpr ui::Rect kOutputBox{152, 360, 289, 20};
constexpr ui::Rect kReportButton{24, 400, 171, 57};
constexpr ui::Rect kCloseButton{200, 400, 121, 57};
constexpr ui::Rect kStatusButton{328, 400, 75, 33};
// In the free strip below "Status", its bottom level with the big buttons' bottoms.
constexpr ui::Rect kCheckButton{328, 437, 113, 20};
constexpr COLORREF kCheckColour = RGB(255, 176, 96);  // a lighter shade of the Status orange
// Under the buttons, to the window's bottom edge.
constexpr ui::Rect kCheckProgress{24, 459, 417, 16};

constexpr int kDefaultRangeDays = 90;
constexpr Language kCzech = Language::kCzech;

std::string Shown(std::string_view ansi) {
  return ui::ToUtf8(ui::FromAnsi(ansi));
}

// The end of a run, in one box: the range (the calendars show the default range again by then), where
// the report went and how many songs it lists, then the roots on which no play has an information
// file (no failure: a drive of jingles may have none) and the refused write-backs, if any, with the
// first one's file and reason. fullPath is ANSI.
std::string RunDoneText(const Date& from, const Date& to, const std::string& fullPath,
                        const ReportResult& result) {
  std::string text = ReportSay(kCzech, ReportText::kReportSaved,
                               {CzechDateText(from), CzechDateText(to), Shown(fullPath),
                                Counted(kCzech, result.entries, ReportWords(kCzech, ReportText::kSongs))});
  for (const RootUse& root : result.rootsWithoutSidecars) {
    text += "\n" + ReportSay(kCzech, ReportText::kRootWithoutSidecars,
                       {ReportSay(kCzech, root.root.size() == 2 ? ReportText::kFromDrive : ReportText::kFromShare,
                            {Shown(root.root)}),
                        NumberText(kCzech, root.plays)});
  }
  if (!result.refusedWriteBacks.empty()) {
    text += "\n" + ReportSay(kCzech, ReportText::kRefusedWriteBacks,
                             {Counted(kCzech, static_cast<int64_t>(result.refusedWriteBacks.size()),
                                      ReportWords(kCzech, ReportText::kIntoSidecars))});
    text += "\n" + ui::ToUtf8(ui::Application::ErrorBoxText(result.refusedWriteBacks.front()));
  }
  for (const std::string& shortfall : RunShortfallTexts(kCzech, result)) text += "\n" + shortfall;
  const std::string kept = KeptLeftoversText(kCzech, result, Shown);
  if (!kept.empty()) text += "\n" + kept;
  return text;
}

// The line a box that ends a run or a check without a report adds: the range it was given.
std::string RangeLine(const Date& from, const Date& to) {
  return "\n" + ReportSay(kCzech, ReportText::kRefusedRange, {CzechDateText(from), CzechDateText(to)});
}

// The progress window's posts, and the path list kept beside the run's entries.

}  // namespace

TForm2::TForm2(ui::Application& app, const Station& station, ui::Navigation& navigation, TForm3& progress,
               TCheckForm& check)
    : ui::Form(app), station_(station), navigation_(navigation), progress_(progress), check_(check) {}

void TForm2::Create() {
  CreateForm(ui::FormArgs{.caption = "Export do formátu OSA / Intergram",
                          .border = ui::BorderStyle::kSingle,
                          .icons = ui::BorderIcons{.systemMenu = false, .minimize = false, .maximize = false},
                          .width = kClientWidth,
                          .height = kClientHeight,
                          .clientSize = true,
                          .background = kWindowBackground});
  OnShow = [this] { FormShow(); };
  CreateControls();
  // Enter in the output box reports, Esc goes back; both do nothing while their button is disabled.
  OnEnterKey = [this](ui::Component& s) {
    if (&s == &VystupniSoubor.edit) RepBut.Click();
  };
  OnEscapeKey = [this] { ZavriBut.Click(); };
  // Alt+F4 is "Zavřít" too, and like it does nothing during a run: hiding this window alone would
  // leave the program with no window on the screen.
  OnFrameClose = [this] { ZavriBut.Click(); };
}

void TForm2::CreateControls() {
  Label1.Create(*this, ui::LabelArgs{.bounds = kTitle,
                                     .text = "Report OSA / Intergram",
                                     .align = ui::Align::kRight,
                                     .font = ui::Arial(29, kWhite)});
  BUWaitingGradient1.Create(*this, ui::WaitingBarArgs{.bounds = kWaitingBar,
                                                      .ground = kWaitingGround,
                                                      .blockFrom = kWaitingLight,
                                                      .blockTo = kWaitingDark,
                                                      .blockWidth = 50,
                                                      .running = false});

  // The group's font and colour are shared by its labels and calendars.
  GroupBox1.Create(*this, ui::GroupBoxArgs{.bounds = kGroupBox,
                                           .caption = " Období reportu: ",
                                           .background = kGroupBackground,
                                           .font = ui::Arial(15, ui::WindowTextColour())});
  Label2.Create(GroupBox1,
                ui::LabelArgs{.bounds = kFromLabel, .text = "Datum OD:", .align = ui::Align::kCenter});
  Label3.Create(GroupBox1,
                ui::LabelArgs{.bounds = kToLabel, .text = "Datum DO:", .align = ui::Align::kCenter});
  datumod.Create(GroupBox1, ui::MonthCalendarArgs{.bounds = kFromCalendar});
  datumdo.Create(GroupBox1, ui::MonthCalendarArgs{.bounds = kToCalendar});

  Label4.Create(*this, ui::LabelArgs{.bounds = kOutputLabel,
                                     .text = "Výstupní soubor:",
                                     .align = ui::Align::kRight,
                                     .font = ui::Arial(15, kWhite)});
  VystupniSoubor.Create(*this, ui::FileNameBoxArgs{.bounds = kOutputBox,
                                                   .text = "selector.prn",
                                                   .font = ui::Arial(15, ui::WindowTextColour())});
  ui::FileDialog& browse = VystupniSoubor.dialog;
  browse.title = "Select Output";
  browse.defaultExt = "prn";
  browse.filters = {{"TXT", "*.txt"}, {"PRN", "*.prn"}, {"ALL", "*.*"}};
  browse.filterIndex = 1;
  browse.options = ui::FileDialogOptions{
      .overwritePrompt = false, .hideReadOnly = true, .noChangeDir = false, .enableSizing = true};

  RepBut.Create(*this, ui::ColorButtonArgs{.bounds = kReportButton,
                                           .caption = "Reportovat",
                                           .colour = kLime,
                                           .font = ui::Arial(19, ui::WindowTextColour())});
  RepBut.OnClick = [this] { RepButClick(); };
  ZavriBut.Create(*this, ui::ColorButtonArgs{.bounds = kCloseButton,
                                             .caption = "Zavřít",
                                             .colour = kRed,
                                             .font = ui::Arial(19, ui::WindowTextColour())});
  ZavriBut.OnClick = [this] { ZavriButClick(); };
  stat.Create(*this, ui::ColorButtonArgs{.bounds = kStatusButton,
                                         .caption = "Status",
                                         .colour = kOrange,
                                         .font = ui::Arial(13, ui::WindowTextColour()),
                                         .enabled = false});
  stat.OnClick = [this] { statClick(); };
  KontrolaBut.Create(*this, ui::ColorButtonArgs{.bounds = kCheckButton,
                                                .caption = "Kontrola",
                                                .colour = kCheckColour,
                                                .font = ui::Arial(13, ui::WindowTextColour())});
  KontrolaBut.OnClick = [this] { KontrolaButClick(); };
  stavKontroly.Create(*this, ui::LabelArgs{.bounds = kCheckProgress, .font = ui::Arial(13, kWhite)});
}

// Every showing offers the default range again, also when "Skrýt" brings the window back during a
// run: the run keeps the range it started with.
void TForm2::FormShow() {
  const Date today = station_.Now().date;
  datumod.SetDate(today.AddDays(-kDefaultRangeDays));
  datumdo.SetDate(today);
}

void TForm2::RepButClick() {
  const Date from = datumod.DateValue();
  const Date to = datumdo.DateValue();
  if (from > to) {
    application().ShowMessage(kReversedRangeText);
    return;
  }

  RepBut.SetEnabled(false);
  ZavriBut.SetEnabled(false);
  // A check started where the run lets messages through would end by enabling RepBut.
  KontrolaBut.SetEnabled(false);
  navigation_.ShowProgress();
  stat.SetEnabled(true);
  Hide();
  // The run reads its first day log before it lets a message through: the progress window is painted
  // whole first, never a frame with its labels and bars still black.
  progress_.PaintNow();

  ReportResult result;
  // A refusal names the range it refused, and the calendars keep it, to be run again once mended.
  const std::string refusedRange = RangeLine(from, to);
  try {
    BUWaitingGradient1.SetRunning(true);
    ProgressPosts posts(progress_);
    // The name is read at the output phase: one typed or browsed during the run is the one used.
    result = RunReport(ReportRequest{station_.baseDir, from, to}, station_.fs, posts,
                       [this] { return VystupniSoubor.TextAnsi(); });
  } catch (const ReportRunInProgress&) {
    // Another run of this station (another PC, a scheduled job) is under way; this one changed nothing.
    EndRun(from, to);
    application().ShowMessage(ReportSay(kCzech, ReportText::kRunInProgress) + refusedRange, MB_ICONSTOP);
    return;
  } catch (const ReportRefused& e) {
    // The report would have been short; the file was not written.
    EndRun(from, to);
    const FileReason& reason = e.reason();
    const std::string systemWords =
        reason.problem == FileProblem::kSystem ? ui::SystemReasonText(reason.systemCode) : std::string();
    application().ShowMessage(e.Worded(kCzech, Shown(e.path()), systemWords) + refusedRange, MB_ICONSTOP);
    return;
  } catch (const std::exception& error) {
    // A file that could not be read or written: the windows are back, with the range, before the box.
    EndRun(from, to);
    ShowFailure(error, refusedRange);
    return;
  } catch (...) {
    EndRun(from, to);
    ShowFailure(ui::Application::UnexpectedError(), refusedRange);
    return;
  }
  // Where the file went: a relative name against the current directory of the moment it was written.
  const std::string written = ui::FullPath(result.outputFile);
  EndRun();

  application().ShowMessage(RunDoneText(from, to, written, result), MB_ICONINFORMATION);
}

// The error box of a run or check that failed, naming the range it failed on.
void TForm2::ShowFailure(const std::exception& error, const std::string& range) {
  application().ShowMessage(ui::ToUtf8(ui::Application::ErrorBoxText(error)) + range, MB_ICONSTOP);
}

void TForm2::EndRun(const Date& keptFrom, const Date& keptTo) {
  EndRun();
  datumod.SetDate(keptFrom);
  datumdo.SetDate(keptTo);
}

void TForm2::EndRun() {
  navigation_.CloseProgress();
  Show();
  BUWaitingGradient1.SetRunning(false);
  RepBut.SetEnabled(true);
  ZavriBut.SetEnabled(true);
  KontrolaBut.SetEnabled(true);
  stat.SetEnabled(false);
}

// The check reads the range as a run would and writes nothing. It lets messages through as it goes,
// so the waiting bar moves; meanwhile, as during a run, the buttons that start a run or another check
// or lead back to the main window (from which the program could end) are off.
void TForm2::KontrolaButClick() {
  const CheckRequest request{station_.baseDir, datumod.DateValue(), datumdo.DateValue(), kCzech};
  if (request.from > request.to) {
    application().ShowMessage(kReversedRangeText);
    return;
  }
  RepBut.SetEnabled(false);
  ZavriBut.SetEnabled(false);
  KontrolaBut.SetEnabled(false);
  // The check window shows the last check's result: nothing there may act while it is replaced.
  checkWasEnabled_ = check_.hwnd() && IsWindowEnabled(check_.hwnd());
  if (checkWasEnabled_) EnableWindow(check_.hwnd(), FALSE);
  BUWaitingGradient1.SetRunning(true);
  CheckResult result;
  try {
    // The day under way reaches the label where the check lets messages through, so that a long range
    // costs no repaint per day.
    int day = 0, days = 0, shown = 0;
    const auto post = [&] {
      if (day == shown) return;
      shown = day;
      stavKontroly.SetText(CheckSay(kCzech, CheckText::kReadingDay, {std::to_string(day), std::to_string(days)}));
    };
    // The check lets messages through as often as a run does.
    ui::ThrottledPump pump(application());
    pump.clock = progress_.postClock;
    pump.interval = progress_.pumpInterval;
    pump.inputInterval = progress_.inputCheckInterval;
    result = RunCheck(request, station_.fs, [&] { pump(post); },
                      [&](int d, int n) {
                        day = d;
                        days = n;
                        pump(post);
                      });
  } catch (const std::exception& error) {
    EndCheck();
    ShowFailure(error, RangeLine(request.from, request.to));
    return;
  } catch (...) {
    EndCheck();
    ShowFailure(ui::Application::UnexpectedError(), RangeLine(request.from, request.to));
    return;
  }
  EndCheck();
  check_.SetResult(request, std::move(result));
  navigation_.ShowCheck();
}

void TForm2::EndCheck() {
  stavKontroly.SetText("");
  if (checkWasEnabled_) EnableWindow(check_.hwnd(), TRUE);
  BUWaitingGradient1.SetRunning(false);
  RepBut.SetEnabled(true);
  ZavriBut.SetEnabled(true);
  KontrolaBut.SetEnabled(true);
}

void TForm2::ZavriButClick() {
  navigation_.ShowMain();
  Close();
}

void TForm2::statClick() {
  navigation_.ShowProgress();
  Hide();
}

}  // namespace tq8
