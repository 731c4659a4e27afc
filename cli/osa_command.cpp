// tq8report osa: the report run of the export window, for a date range given on the command line.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "cli/common.h"
#include "playlog/file_error.h"
#include "rights/report_run.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace tq8::cli {

namespace {

constexpr const char* kReversedRange = "Zadané datum DO je menší, než datum OD.";

bool StderrIsTerminal() {
#ifdef _WIN32
  return _isatty(_fileno(stderr)) != 0;
#else
  return isatty(STDERR_FILENO) != 0;
#endif
}

// Our literals are UTF-8; on Windows stderr gets the code page its reader expects (the console's, or
// the ANSI one in which the paths from the playout files already are).
std::string ForStderr(const std::string& utf8) {
#ifdef _WIN32
  const int wideLength =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(wideLength), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), wideLength);
  const UINT codePage = StderrIsTerminal() ? GetConsoleOutputCP() : CP_ACP;
  const int length = WideCharToMultiByte(codePage, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(codePage, 0, wide.data(), wideLength, text.data(), length, nullptr, nullptr);
  return text;
#else
  return utf8;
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
    std::string text = lines_ < 0 ? "Day " + std::to_string(day_) + " of " + std::to_string(days_) + ", " +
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
  std::string from;
  std::string to;
  std::string output = "selector.prn";
};

int RunOsa(const OsaOptions& options) {
  // Both were checked by the option validators.
  const Date from = *ParseIsoDate(options.from);
  const Date to = *ParseIsoDate(options.to);
  if (to < from) {
    std::cerr << ForStderr(kReversedRange) << '\n';
    return 2;
  }
  const Station station = MakeStation(options.common);

  ReportProgress quiet;
  TerminalProgress terminal;
  const bool onTerminal = StderrIsTerminal();
  ReportProgress& progress = onTerminal ? static_cast<ReportProgress&>(terminal) : quiet;

  ReportResult result;
  try {
    result = RunReport({station.baseDir, from, to}, station.fs, progress, [&] { return options.output; });
  } catch (const FileError& e) {
    terminal.Finish();
    std::cerr << "tq8report: " << e.what() << '\n';
    return 1;
  } catch (const ReportRunInProgress& e) {
    std::cerr << "tq8report: " << e.what() << '\n';
    return 1;
  }
  terminal.Finish();
  std::cerr << result.entries << (result.entries == 1 ? " report entry" : " report entries") << " written to "
            << result.outputFile << '\n';
  if (!result.refusedWriteBacks.empty()) {
    const size_t n = result.refusedWriteBacks.size();
    std::cerr << "tq8report: " << n << (n == 1 ? " song sidecar" : " song sidecars")
              << " could not be updated with the producer; the report is complete\n";
  }
  return 0;
}

}  // namespace

void RegisterOsaCommand(CLI::App& app, int& exitCode) {
  auto options = std::make_shared<OsaOptions>();
  CLI::App* command = app.add_subcommand(
      "osa",
      "Rights-society report for OSA/Intergram over FROM..TO: rebuilds Logs\\report.dat under the base, "
      "fills in missing producers in the song sidecars, writes the report file");
  AddCommonOptions(*command, options->common);
  AddRangeOptions(*command, options->from, options->to);
  command->add_option("--output", options->output, "Report file, relative to the current directory")
      ->capture_default_str()
      ->option_text("FILE [selector.prn]");
  command->callback([options, &exitCode] { exitCode = RunOsa(*options); });
}

}  // namespace tq8::cli
