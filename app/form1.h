// The main window: frame, header and navigation (app/form1.cpp), the day list and the CSV button
// (daily/day_list_window.cpp).
#pragma once

#include <string>

#include "daily/day_load.h"
#include "toolkit/toolkit.h"

namespace tq8 {

class Reporter;

class TForm1 : public ui::Form {
 public:
  explicit TForm1(Reporter& reporter);
  ~TForm1() override;

  // Creates the window and its controls, then runs FormCreate.
  void Create();

  // Frame, header and navigation.
  ui::Picture logo;
  ui::Label Label1;
  ui::Picture Image2;
  ui::ColorButton SRColorButton2;
  ui::ColorButton KonecBut;
  ui::Label Label2;
  ui::Timer Timer1;
  ui::Directories dir1;

  // The day list.
  ui::GroupBox GroupBox1;
  ui::MonthCalendar datumek;
  ui::ReportList report;
  ui::Label pocet;
  ui::Label Label3;
  ui::LineBuffer Memo1;

  // The CSV export.
  ui::ColorButton SRColorButton1;
  ui::FileDialog SaveDialog1{ui::FileDialog::Kind::kSave};

  // Ends with one backslash; set once by FormCreate.
  std::string BaseDir;
  // "START" until the first tick, "RUN" from then on.
  std::string RunState;

  void FormCreate(ui::Component& sender);
  void Timer1Timer(ui::Component& sender);
  void SRColorButton2Click(ui::Component& sender);
  void KonecButClick(ui::Component& sender);
  void Label2Click(ui::Component& sender);

  void datumekClick(ui::Component& sender);
  void SRColorButton1Click(ui::Component& sender);

  // The rows and counts of the last day load, which the list shows.
  const DayLoad& LastLoad() const { return lastLoad_; }

  Reporter& reporter() const { return reporter_; }

 private:
  void CreateHeader();
  void CreateDayList();

  Reporter& reporter_;
  DayLoad lastLoad_;
  ui::Bitmap iconBitmap_;
  HICON windowIcon_ = nullptr;
};

}  // namespace tq8
