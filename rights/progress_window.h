// The progress window of a report run, and what the run posts to it.
#pragma once

#include <cstdint>
#include <string>

#include "rights/report_run.h"
#include "toolkit/toolkit.h"

namespace tq8 {

class Reporter;

class TForm3 : public ui::Form {
 public:
  explicit TForm3(Reporter& reporter);

  // Creates the window hidden, with its controls.
  void Create();

  ui::Label Label1;
  ui::Label soubor;
  ui::Label Label2;
  ui::Label pocet;
  ui::Label Label3;
  ui::Label dny;
  ui::ProgressBar celek;
  ui::ProgressBar aktualni;
  ui::ColorButton ZavriBut;

  // "Skrýt": back to the export window; the run goes on.
  void ZavriButClick(ui::Component& sender);

  Reporter& reporter() const { return reporter_; }

 private:
  void CreateControls();

  Reporter& reporter_;
};

// The run's progress as posts to the progress window's labels and bars; the points where the run lets
// pending messages through are where the window repaints and its buttons are handled. Nothing is
// reset between runs: what a run does not post stays as the last one left it.
class ProgressPosts : public ReportProgress {
 public:
  explicit ProgressPosts(TForm3& form) : form_(form) {}

  void DaysTotal(int n) override;
  void DayStarted(int d, int n) override;
  void RecordsTotal(int32_t items) override;
  void RecordStarted(int32_t i) override;
  void FileReportable(const std::string& path) override;
  void EntryCreated(int32_t e) override;
  void OutputStarted(int32_t entries) override;
  void OutputLine(int32_t k) override;
  void ProcessMessages() override;

 private:
  TForm3& form_;
};

}  // namespace tq8
