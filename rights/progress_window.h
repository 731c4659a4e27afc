// The progress window of a report run, and what the run posts to it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "rights/report_run.h"
#include "toolkit/toolkit.h"

namespace tq8 {

class TForm3 : public ui::Form {
 public:
  TForm3(ui::Application& app, ui::Navigation& navigation);

  // Creates the window hidden, with its controls.
  void Create();

  ui::Label Label1;          // "Current File:"
  ui::Label soubor;          // the file last found reportable
  ui::Label Label2;          // "Files in report:"
  ui::Label pocet;           // the entries so far
  ui::Label Label3;          // "Processing days:"
  ui::Label dny;             // the day under way, of how many
  ui::ProgressBar celek;     // the days
  ui::ProgressBar aktualni;  // the records of the day, then the report's lines
  ui::ColorButton ZavriBut;  // "Skrýt"

  // "Skrýt": back to the export window; the run goes on.
  void ZavriButClick();

  // A shown progress bar repaints at once on every new position, and a changed label asks for a
  // repaint at the next pump, which under Wine costs several times what reading a play record does.
  // A run's bar positions and label texts therefore reach their controls at most once per
  // postInterval of postClock, and always when they end a phase (see ProgressPosts). Letting
  // messages through costs too: the run's pumps are a ui::ThrottledPump on postClock with these
  // intervals. Intervals of zero let everything through.
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  Clock postClock = [] { return std::chrono::steady_clock::now(); };
  std::chrono::steady_clock::duration postInterval = std::chrono::milliseconds(30);
  std::chrono::steady_clock::duration pumpInterval = std::chrono::milliseconds(10);
  std::chrono::steady_clock::duration inputCheckInterval = std::chrono::milliseconds(1);

 private:
  void CreateControls();

  ui::Navigation& navigation_;
};

// The run's progress as posts to the progress window's labels and bars; the points where the run lets
// pending messages through are where the window repaints and its buttons are handled. Nothing is
// reset between runs: what a run does not post stays as the last one left it.
//
// Maxima are set as they are posted. A bar position or a label text waits while its control's last
// one is younger than the form's postInterval; a waiting one is set at the first pump after that, by
// a newer one that finds the interval over, or when the posts end. The last value of a phase is set
// at once: celek's and dny's on the last day, aktualni's on a day's last record and the last entry
// line, soubor's and pocet's when the day loop ends.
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
  void FileReportable(std::string_view path) override;
  void EntryCreated(int32_t e) override;
  void OutputStarted(int32_t entries) override;
  void OutputLine(int32_t k) override;
  void ProcessMessages() override;

 private:
  // One control's waiting value and when its last one was set.
  template <typename T>
  class Throttled {
   public:
    using Setter = std::function<void(const T&)>;
    Throttled(TForm3& form, Setter set) : form_(form), set_(std::move(set)) {}
    // Into the value kept waiting, whose buffer a text keeps from post to post.
    template <typename V>
    void Post(const V& value, bool last);
    void SetIfDue();
    void SetWaiting();

   private:
    void Set(const T& value);

    TForm3& form_;
    Setter set_;
    T waiting_{};
    bool isWaiting_ = false;
    std::chrono::steady_clock::time_point setAt_ = std::chrono::steady_clock::time_point::min();
  };

  void SetAllDue();
  void SetAllWaiting();

  TForm3& form_;
  Throttled<int> celek_;
  Throttled<int> aktualni_;
  Throttled<std::string> dny_;
  Throttled<std::string> soubor_;  // ANSI
  Throttled<std::string> pocet_;
  ui::ThrottledPump pump_;
};

}  // namespace tq8
