// tq8report day: the plays of a day, or of each day of a range, as the CSV file the main window's
// "Export do CSV" saves.
#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "cli/common.h"
#include "daily/csv.h"
#include "daily/day_load.h"
#include "daily/play_texts.h"
#include "playlog/day_log_reader.h"
#include "playlog/file_error.h"
#include "playlog/sidecar_cache.h"
#include "playlog/text.h"
#include "rights/report_refusal.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace tq8::cli {
namespace {

struct DayOptions {
  CommonOptions common;
  std::string date;  // YYYY-MM-DD, already validated; empty for a range or today
  RangeOptions range;
  std::string csv;  // output file; empty for standard output
  bool summary = false;  // the figures of each day instead of the CSV
};

// The day's count and its day log, on one line, the same in every build: the consoles' code pages
// on Windows have no long dash.
std::string Summary(const Station& station, const Date& date, const DayLoad& load) {
  const std::string dash = " - ";
  std::string line = IsoDateText(date) + ": ";
  switch (load.state) {
    case CountState::kNoMonthDirectory:
      line += "no month directory";
      break;
    case CountState::kNoDayLog:
      line += "no day log";
      break;
    case CountState::kUnreadable:
      line += "the day log cannot be read";
      break;
    case CountState::kDamaged:
      line += "damaged day log";
      break;
    case CountState::kLoading:
      break;
    case CountState::kLoaded:
      line += CountText(load.items, "play", "plays");
      if (static_cast<int64_t>(load.records) < load.items) {
        line += " (the log holds " + std::to_string(load.records) + ")";
      }
      break;
  }
  return line + dash + ShownPath(station, load.caption);
}

// "d.M.yyyy" and "H:mm:ss": the pictures in force, as the messages about play times name them.
std::string PicturesText(const Station& station) {
  return "\"" + station.regional.shortDate + "\" and \"" + station.regional.longTime + "\"";
}

// A day none of whose play times the pictures read: every row would carry the time of this run, so
// they are not the pictures the day logs were written with. Ends the output before that day's rows.
class PicturesReadNothing : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Each day's plays, reportable plays and their length on a line of standard output, and for a range
// the same for all of its days last.
Outcome WriteSummary(const Station& station, const DateRange& range, const DateTime& now,
                     FirstDayLog& first) {
  std::string out;
  int64_t plays = 0, reportable = 0, seconds = 0;
  SidecarCache sidecars(station.fs);
  DayLogReader days(station.fs, station.baseDir, range.from, range.to, DefaultDayLogWorkers(), nullptr,
                    std::move(first.day));
  DayLogRead day;  // taken into again and again, so that its buffers go back to the reader
  for (int d = 0; d < days.days(); ++d) {
    days.Next(day);
    // Counts alone: no rows kept.
    const DayLoad load = LoadDay(day, station.baseDir, station.regional, sidecars, now, false);
    out += IsoDateText(day.date) + ": ";
    if (load.state != CountState::kLoaded) {
      out += "no day log\n";
      continue;
    }
    plays += static_cast<int64_t>(load.records);
    reportable += load.reportable;
    seconds += load.totalSeconds;
    out += TotalsText(Language::kEnglish, static_cast<int64_t>(load.records), load.reportable,
                      load.totalSeconds) +
           "\n";
  }
  if (range.from < range.to) {
    out += IsoDateText(range.from) + ".." + IsoDateText(range.to) + ": " +
           TotalsText(Language::kEnglish, plays, reportable, seconds) + "\n";
  }
  return WriteStandardOutput(out, false) ? Outcome::kSuccess : Outcome::kFailure;
}

// A root that a day's plays name and that cannot be reached: its rows would lack what its sidecars
// hold, so the output ends before that day, as a report run would.
class RootUnreachable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

Outcome RunDay(const DayOptions& options) {
  Station station = MakeStation(options.common);
  const DateTime now = station.Now();
  DateRange range{now.date, now.date};
  if (!options.date.empty()) {
    range.from = range.to = *ParseIsoDate(options.date);
  } else if (RangeGiven(options.range)) {
    range = ResolveRange(options.range, now.date);
  }
  if (RefuseReversedRange(range)) return Outcome::kBadUsage;
  FirstDayLog first;
  if (RefuseStation(station, range, first)) return Outcome::kBadUsage;

  if (options.summary) return WriteSummary(station, range, now, first);

  // One header, then every day's rows in date order: the single days' files without their headers,
  // written as each day is loaded.
  int64_t unreadableTimes = 0;
  std::vector<std::string> summaries;
  const auto writeDays = [&](const std::function<void(std::string_view)>& write) {
    std::string header = CsvHeaderLine();
    header += kCsvLineEnd;
    write(header);
    SidecarCache sidecars(station.fs);  // each sidecar looked at once for the whole range
    // The first day log as the refusals read it, taken once.
    DayLogReader days(station.fs, station.baseDir, range.from, range.to, DefaultDayLogWorkers(), nullptr,
                      std::exchange(first.day, std::nullopt));
    DayLogRead day;  // taken into again and again, so that its buffers go back to the reader
    for (int d = 0; d < days.days(); ++d) {
      days.Next(day);
      const DayLoad load = LoadDay(day, station.baseDir, station.regional, sidecars, now, false);
      if (load.NoPlayTimeRead()) {
        throw PicturesReadNothing(
            "none of the " + CountText(load.playTimes, "play time", "play times") + " of " +
            ShownPath(station, load.caption) + " can be read with the pictures " + PicturesText(station) +
            "; give the pictures of the PC that wrote the day logs with --short-date and "
            "--long-time");
      }
      if (!load.unreachableRoots.empty()) {
        const RootUse& root = load.unreachableRoots.front();
        throw RootUnreachable("plays on " + root.root + " cannot be reached: " +
                              RootReachText(Language::kEnglish, root) + " (" + ShownPath(station, load.caption) +
                              " names them); its rows were not written");
      }
      write(std::string_view(load.csv).substr(header.size()));
      unreadableTimes += load.unreadableTimes;
      summaries.push_back(Summary(station, day.date, load));
    }
  };

  if (options.csv.empty()) {
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    try {
      writeDays([](std::string_view bytes) {
        std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      });
    } catch (const PicturesReadNothing& e) {
      std::cout.flush();
      Tell(e.what());
      return Outcome::kFailure;
    } catch (const RootUnreachable& e) {
      std::cout.flush();
      Tell(e.what());
      return Outcome::kFailure;
    }
    std::cout.flush();
    if (!std::cout) {
      Tell("cannot write to standard output");
      return Outcome::kFailure;
    }
  } else {
    try {
      station.fs.ReplaceStreamed(WithRangeDays(options.csv, range), writeDays);
    } catch (const FileError& e) {
      Tell(ErrorText(station, e));
      return Outcome::kFailure;
    } catch (const PicturesReadNothing& e) {
      Tell(e.what());  // the file was not written
      return Outcome::kFailure;
    } catch (const RootUnreachable& e) {
      Tell(e.what());  // the file was not written
      return Outcome::kFailure;
    }
  }

  if (!options.common.quiet) {
    for (const std::string& summary : summaries) Tell(summary);
  }
  // Said even when quiet: those rows hold the moment of this run, not when the songs were played.
  if (unreadableTimes > 0) {
    Tell(CountText(unreadableTimes, "play time", "play times") + " could not be read with the pictures " +
         PicturesText(station) +
         "; their rows show the time of this run. Give the pictures of the PC that wrote the day logs "
         "with --short-date and --long-time.");
  }
  return Outcome::kSuccess;
}

}  // namespace

void RegisterDayCommand(CLI::App& app, CommandResult& result) {
  CLI::App* command = app.add_subcommand(
      "day",
      "Writes one day's plays as the CSV file of the main window's \"Export do CSV\": a header line, then "
      "date;time;artist;song;album;length;card;path per play, CR LF after every line. For a range (--from "
      "and --to, or --period) the header comes once, then each day's rows in date order. A one-line "
      "summary per day goes to standard error. A missing month directory or day log adds no rows. Exit "
      "code 0 when done, 1 when it failed (a file that cannot be written, a day log none of whose play "
      "times the pictures read, a drive or share the plays name that cannot be reached), 2 on bad usage (also no installation at the base, plays on a drive "
      "without --drive).");
  auto options = std::make_shared<DayOptions>();
  AddCommonOptions(*command, options->common);
  CLI::Option* date = command->add_option("--date", options->date, "The day to list (default: today)")
                          ->check(IsoDate())
                          ->option_text("YYYY-MM-DD");
  AddRangeOptions(*command, options->range);
  for (const char* name : {"--from", "--to", "--period"}) date->excludes(command->get_option(name));
  command
      ->add_option("--csv", options->csv,
                   "Write the CSV to FILE, replacing it atomically; {from} and {to} in FILE become the first "
                   "and last day as yyyy-mm-dd (default: standard output)")
      ->option_text("FILE");
  command
      ->add_flag("--summary", options->summary,
                 "Instead of the CSV, each day's plays, reportable plays and their total length on a line of "
                 "standard output (for a range, the whole range's last)")
      ->excludes(command->get_option("--csv"));
  command->callback([options, &result] {
    result.kind = CommandKind::kAction;
    result.outcome = RunDay(*options);
  });
}

}  // namespace tq8::cli
