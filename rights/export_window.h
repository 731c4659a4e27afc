// The export window: the range of the rights-society report, the output file and the run's buttons.
// A run is one call of RepButClick; it pumps messages at the run's fixed points, so "Status" and the
// progress window's "Skrýt" stay live while it goes on.
#pragma once

#include "playlog/station.h"
#include "rights/check_window.h"
#include "rights/progress_window.h"
#include "toolkit/toolkit.h"

namespace tq8 {

class TForm2 : public ui::Form {
 public:
  // A run posts its progress to progress; a check's result goes to check.
  TForm2(ui::Application& app, const Station& station, ui::Navigation& navigation, TForm3& progress,
         TCheckForm& check);

  // Creates the window hidden, with its controls.
  void Create();

  ui::Label Label1;                   // the window's title
  ui::WaitingBar BUWaitingGradient1;  // moves while a run or a check goes on
  ui::GroupBox GroupBox1;             // the range
  ui::Label Label2;                   // "Datum OD:"
  ui::Label Label3;                   // "Datum DO:"
  ui::MonthCalendar datumod;          // the range's first day
  ui::MonthCalendar datumdo;          // the range's last day
  ui::Label Label4;                   // "Výstupní soubor:"
  ui::FileNameBox VystupniSoubor;     // the output file
  ui::ColorButton RepBut;             // "Reportovat": runs the report
  ui::ColorButton ZavriBut;           // "Zavřít": back to the main window
  ui::ColorButton stat;               // "Status": the progress window of the run under way
  // "Kontrola": the check of the range, shown in the check window.
  ui::ColorButton KontrolaBut;
  ui::Label stavKontroly;  // the day a check is reading, of the range's days

  void FormShow();
  void RepButClick();
  void ZavriButClick();
  void statClick();
  void KontrolaButClick();

 private:
  void CreateControls();
  // Back to idle: the progress window closed, this one shown, the buttons as outside a run.
  void EndRun();
  // The same after a run that failed, the calendars showing its range again.
  void EndRun(const Date& keptFrom, const Date& keptTo);
  // Back to idle after a check: the buttons enabled, the waiting bar still.
  void EndCheck();
  // The error box of a run or check that ended without a report; range is the line naming its range.
  void ShowFailure(const std::exception& error, const std::string& range);

  const Station& station_;
  ui::Navigation& navigation_;
  TForm3& progress_;
  TCheckForm& check_;
  bool checkWasEnabled_ = false;  // the check window, disabled while a check runs
};

}  // namespace tq8
