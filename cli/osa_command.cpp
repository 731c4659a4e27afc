// tq8report osa: the report run of the export window, for a date range given on the command line.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "cli/common.h"
#include "playlog/language.h"
#include "playlog/text.h"
#include "rights/report_refusal.h"
#include "rights/report_run.h"
#include "rights/report_texts.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace tq8::cli {

namespace {

bool StderrIsTerminal() {
#ifdef _WIN32
  return _isatty(_fileno(stderr)) != 0;
#else
  return isatty(STDERR_FILENO) != 0;
#endif
}

// One status line on a terminal, rewritten in place at most every 100 ms.
class TerminalProgress : public ReportProgress {
 public:
  void DaysTotal(int n) override { days_ = n; }
  void DayStarted(int d, int) override {
    day_ = d;
    Show(false);
  }
  void RecordStarted(int32_t) override { Show(false); }
  void EntryCreated(int32_t e) override { entries_ = e; }
  void OutputStarted(int32_t entries) override {
    lines_ = entries;
    Show(true);
  }
  void OutputLine(int32_t k) override {
    line_ = k;
    Show(false);
  }

  // Clears the line, so that what follows starts on a clean one.
  void Finish() {
    if (shownLength_ == 0) return;
    std::cerr << '\r' << std::string(shownLength_, ' ') << '\r' << std::flush;
    shownLength_ = 0;
  }

 private:
  void Show(bool now) {
    const auto t = std::chrono::steady_clock::now();
    if (!now && shownLength_ != 0 && t - lastShown_ < std::chrono::milliseconds(100)) return;
    lastShown_ = t;
    std::string text = "tq8report: ";
    text += lines_ < 0 ? "Day " + std::to_string(day_) + " of " + std::to_string(days_) + ", " +
                             std::to_string(entries_) + " entries"
                       : "Writing line " + std::to_string(line_) + " of " + std::to_string(lines_);
    const size_t length = text.size();
    if (length < shownLength_) text.append(shownLength_ - length, ' ');
    std::cerr << '\r' << text << std::flush;
    shownLength_ = length;
  }

  int days_ = 0;
  int day_ = 0;
  int32_t entries_ = 0;
  int32_t lines_ = -1;  // -1 until the output phase
  int32_t line_ = 0;
  size_t shownLength_ = 0;
  std::chrono::steady_clock::time_point lastShown_;
};

struct OsaOptions {
  CommonOptions common;
  RangeOptions range;
  std::string output = "selector.prn";
  bool verbose = false;
};

Outcome RunOsa(const OsaOptions& options) {
  const DateRange range = ResolveRange(options.range, Now().date);
  if (RefuseReversedRange(range)) return Outcome::kBadUsage;
  const Station station = MakeStation(options.common);
  FirstDayLog first;
  if (RefuseStation(station, range, first)) return Outcome::kBadUsage;
  const std::string output = WithRangeDays(options.output, range);

  ReportProgress silent;
  TerminalProgress terminal;
  const bool onTerminal = !options.common.quiet && StderrIsTerminal();
  ReportProgress& progress = onTerminal ? static_cast<ReportProgress&>(terminal) : silent;

  ReportResult result;
  try {
    result = RunReport(
        {station.baseDir, range.from, range.to}, station.fs, progress, [&] { return output; }, &first);
  } catch (const std::exception& e) {
    // Files that could not be written or read, a report that would be short, and a report run of
    // this station already under way.
    terminal.Finish();
    Tell(ErrorText(station, e));
    // The range the run was given, as the windows' error boxes name it; a range without a day log
    // is named by its own words.
    const auto* refused = dynamic_cast<const ReportRefused*>(&e);
    if (!options.common.quiet && !(refused && refused->kind() == ReportRefused::Kind::kNoDayLog)) {
      Tell(ReportSay(Language::kEnglish, ReportText::kRefusedRange,
                     {IsoDateText(range.from), IsoDateText(range.to)}));
    }
    return Outcome::kFailure;
  }
  terminal.Finish();
  if (!options.common.quiet) {
    Tell(CountText(result.entries, "report entry", "report entries") + " written to " +
         ShownPath(station, result.outputFile));
  }
  if (!options.common.quiet) {
    for (const RootUse& root : result.rootsWithoutSidecars) {
      Tell("none of the plays on " + root.root + " (" + std::to_string(root.plays) +
           ") has a song sidecar, so none of them is reported");
    }
    for (const std::string& shortfall : RunShortfallTexts(Language::kEnglish, result)) Tell(shortfall);
  }
  if (options.verbose) {
    for (const std::string& sidecar : result.filledWriteBacks)
      Tell("producer filled in: " + Recoded(sidecar, Encoding::kPlayout, Encoding::kUtf8));
  }
  // Said even when quiet: these files were not written, though the report is complete.
  if (!result.refusedWriteBacks.empty()) {
    Tell(CountText(static_cast<int64_t>(result.refusedWriteBacks.size()), "song sidecar", "song sidecars") +
         " could not be updated with the producer; the report is complete:");
    for (const FileError& refusal : result.refusedWriteBacks)
      Tell(refusal.Worded(Language::kEnglish, Recoded(refusal.path(), Encoding::kPlayout, Encoding::kUtf8)));
  }
  // Said even when quiet: each may be the only copy of a file.
  const std::string kept = KeptLeftoversText(Language::kEnglish, result, [](const std::string& name) {
    return Recoded(name, Encoding::kPlayout, Encoding::kUtf8);
  });
  if (!kept.empty()) Tell(kept);
  return Outcome::kSuccess;
}

}  // namespace

void RegisterOsaCommand(CLI::App& app, CommandResult& result) {
  auto options = std::make_shared<OsaOptions>();
  CLI::App* command = app.add_subcommand(
      "osa",
      "Rights-society report for OSA/Intergram over FROM..TO: rebuilds Logs\\report.dat under the base, "
      "fills in missing producers in the song sidecars, writes the report file. Exit code 0 when done, 1 "
      "when it failed and wrote no report file (a file that cannot be read or written, no day log in the "
      "range, a drive the plays name that cannot be reached, another report run of the station under "
      "way), 2 on bad usage (also no installation at the base, plays on a drive without --drive).");
  AddCommonOptions(*command, options->common);
  AddRangeOptions(*command, options->range);
  command
      ->add_option("--output", options->output,
                   "Report file, relative to the current directory; {from} and {to} become the first and "
                   "last day as yyyy-mm-dd")
      ->capture_default_str()
      ->option_text("FILE [selector.prn]");
  command->add_flag("--verbose", options->verbose, "Name every song sidecar whose producer was filled in");
  command->callback([options, &result] {
    result.kind = CommandKind::kAction;
    result.outcome = RunOsa(*options);
  });
}

}  // namespace tq8::cli
