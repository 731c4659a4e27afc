// The export window: the range of the rights-society report, the output file and the run's buttons.
// A run is one call of RepButClick; it pumps messages at the run's fixed points, so "Status" and the
// progress window's "Skrýt" stay live while it goes on.
#pragma once

#include "toolkit/toolkit.h"

namespace tq8 {

class Reporter;

class TForm2 : public ui::Form {
 public:
  explicit TForm2(Reporter& reporter);

  // Creates the window hidden, with its controls.
  void Create();

  ui::Label Label1;
  ui::WaitingBar BUWaitingGradient1;
  ui::GroupBox GroupBox1;
  ui::Label Label2;
  ui::Label Label3;
  ui::MonthCalendar datumod;
  ui::MonthCalendar datumdo;
  ui::Label Label4;
  ui::FileNameBox VystupniSoubor;
  ui::ColorButton RepBut;
  ui::ColorButton ZavriBut;
  ui::ColorButton stat;
  // "Kontrola": the check of the range, shown in the check window.
  ui::ColorButton KontrolaBut;
  // The report's lines: the header line, then one line per entry.
  ui::LineBuffer vystup;
  // The paths of the last run's entries in creation order (entry p + 1 at position p); the run itself
  // finds entries by path through the report store.
  ui::StringList pomocny;

  void FormShow(ui::Component& sender);
  void RepButClick(ui::Component& sender);
  void ZavriButClick(ui::Component& sender);
  void statClick(ui::Component& sender);
  void KontrolaButClick(ui::Component& sender);

  Reporter& reporter() const { return reporter_; }

 private:
  void CreateControls();
  // Back to idle: the progress window closed, this one shown, the buttons as outside a run.
  void EndRun();
  // Back to idle after a check: the buttons enabled, the waiting bar still.
  void EndCheck();

  Reporter& reporter_;
};

}  // namespace tq8
