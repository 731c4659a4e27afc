// tq8report day: one day's plays as the CSV file the main window's "Export do CSV" saves.
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "cli/common.h"
#include "daily/day_load.h"
#include "playlog/file_error.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace tq8::cli {
namespace {

struct DayOptions {
  CommonOptions common;
  std::string date;  // YYYY-MM-DD, already validated; empty for today
  std::string csv;   // output file; empty for standard output
};

std::string IsoText(const Date& d) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
  return text;
}

// The count label's text and the path, on one line. The Windows console's code page is unknown
// here, so that build keeps to ASCII.
std::string Summary(const Date& date, const DayLoad& load) {
#ifdef _WIN32
  const std::string records = " zaznamu";
  const std::string dash = " - ";
#else
  const std::string records = " záznamů";
  const std::string dash = " — ";
#endif
  std::string line = IsoText(date) + ": ";
  switch (load.state) {
    case CountState::kNoMonthDirectory:
      line += "? (no month directory)";
      break;
    case CountState::kNoDayLog:
      line += "0" + records + " (no day log)";
      break;
    case CountState::kLoaded:
      line += std::to_string(load.items) + records;
      if (static_cast<int64_t>(load.rows.size()) < load.items) {
        line += " (the log holds " + std::to_string(load.rows.size()) + ")";
      }
      break;
  }
  return line + dash + load.caption;
}

int RunDay(const DayOptions& options) {
  Station station = MakeStation(options.common);
  const DateTime now = Now();
  const Date date = options.date.empty() ? now.date : *ParseIsoDate(options.date);

  const DayLoad load = LoadDay(station.baseDir, date, station.regional, station.fs, now);

  if (options.csv.empty()) {
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    std::cout.write(load.csv.data(), static_cast<std::streamsize>(load.csv.size()));
    std::cout.flush();
    if (!std::cout) {
      std::cerr << "tq8report: cannot write to standard output\n";
      return 1;
    }
  } else {
    try {
      station.fs.Replace(options.csv, load.csv);
    } catch (const FileError& e) {
      std::cerr << "tq8report: " << e.what() << '\n';
      return 1;
    }
  }

  std::cerr << Summary(date, load) << '\n';
  return 0;
}

}  // namespace

void RegisterDayCommand(CLI::App& app, int& exitCode) {
  CLI::App* command = app.add_subcommand(
      "day",
      "Writes one day's plays as the CSV file of the main window's \"Export do CSV\": a header line, then "
      "date;time;artist;song;album;length;card;path per play, CR LF after every line. A one-line summary "
      "of the record count goes to standard error. A missing month directory or day log gives the header "
      "line alone and exit code 0.");
  auto options = std::make_shared<DayOptions>();
  AddCommonOptions(*command, options->common);
  command->add_option("--date", options->date, "The day to list (default: today)")
      ->check(IsoDate())
      ->option_text("YYYY-MM-DD");
  command
      ->add_option("--csv", options->csv,
                   "Write the CSV to FILE, replacing it atomically (default: standard output)")
      ->option_text("FILE");
  command->callback([options, &exitCode] { exitCode = RunDay(*options); });
}

}  // namespace tq8::cli
