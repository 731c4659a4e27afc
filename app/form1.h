// The main window: frame, header and navigation, and the day list (daily/day_list_window.h) it owns.
#pragma once

#include <string>

#include "app/reporter.h"
#include "daily/day_list_window.h"
#include "playlog/station.h"
#include "toolkit/toolkit.h"

namespace tq8 {

class TForm1 : public ui::Form {
 public:
  // FormCreate settles station.baseDir.
  TForm1(ui::Application& app, const StartOptions& options, Station& station, ui::Navigation& navigation);
  ~TForm1() override;

  // Creates the window and its controls, then runs FormCreate.
  void Create();

  // Frame, header and navigation.
  ui::Picture logo;
  ui::Label Label1;                // the program's name
  ui::Picture Image2;              // the badge
  ui::ColorButton SRColorButton2;  // "Export do formátu OSA/Intergram"
  ui::ColorButton KonecBut;        // "Konec!": ends the program
  ui::ColorButton HledatBut;       // "Hledat přehrání…": the search window
  ui::Label Label2;                // the notice with the web address, which opens it
  ui::Timer Timer1;                // the first day load, soon after the start; then stopped
  ui::Directories dir1;            // the current and the desktop directory

  DayList dayList;

  // "START" until the first tick, "RUN" from then on.
  std::string RunState;

  void FormCreate();
  void Timer1Timer();
  void SRColorButton2Click();
  void KonecButClick();
  void HledatButClick();
  void Label2Click();

 private:
  void CreateHeader();
  void FitIntoWorkArea();

  const StartOptions& options_;
  Station& station_;
  ui::Navigation& navigation_;
  ui::Bitmap iconBitmap_;
  HICON windowIcon_ = nullptr;
};

}  // namespace tq8
