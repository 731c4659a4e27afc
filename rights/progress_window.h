// The progress window of a report run, and what the run posts to it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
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

  // A shown progress bar repaints at once on every new position, which under Wine costs several times
  // what reading a play record does. A run's bar positions therefore reach the bars at most once per
  // barInterval of barClock, and always when they end a phase (see ProgressPosts). An interval of
  // zero lets every position through.
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  Clock barClock = [] { return std::chrono::steady_clock::now(); };
  std::chrono::steady_clock::duration barInterval = std::chrono::milliseconds(30);

 private:
  void CreateControls();

  Reporter& reporter_;
};

// The run's progress as posts to the progress window's labels and bars; the points where the run lets
// pending messages through are where the window repaints and its buttons are handled. Nothing is
// reset between runs: what a run does not post stays as the last one left it.
//
// Labels and maxima are set as they are posted. A bar position waits while the bar's last one is
// younger than the form's barInterval; a waiting position is set at the first pump after that, by a
// newer position that finds the interval over, or when the posts end. The last position of a phase
// is set at once: celek's on the last day, aktualni's on a day's last record and the last entry line.
class ProgressPosts : public ReportProgress {
 public:
  explicit ProgressPosts(TForm3& form);
  ~ProgressPosts() override;
  ProgressPosts(const ProgressPosts&) = delete;
  ProgressPosts& operator=(const ProgressPosts&) = delete;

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
  // One bar's waiting position and when the last one was set.
  class Bar {
   public:
    explicit Bar(ui::ProgressBar& control) : control_(control) {}
    void SetMax(int max);
    void Post(int position, bool last, TForm3& form);
    void SetIfDue(TForm3& form);
    void SetWaiting();

   private:
    void Set(int position, TForm3& form);

    ui::ProgressBar& control_;
    std::optional<int> waiting_;
    std::chrono::steady_clock::time_point set_ = std::chrono::steady_clock::time_point::min();
  };

  TForm3& form_;
  Bar celek_;
  Bar aktualni_;
};

}  // namespace tq8
