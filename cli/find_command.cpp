// tq8report find: every play of a range whose performer, song or album holds a text, letter case and
// accents aside, as the day CSV lists plays. Reads only; writes nothing but its CSV.
#include <memory>
#include <string>

#include "cli/common.h"
#include "daily/play_texts.h"
#include "playlog/file_error.h"
#include "rights/play_search.h"

namespace tq8::cli {
namespace {

struct FindOptions {
  CommonOptions common;
  RangeOptions range;
  std::string text;
  std::string csv;  // output file; empty for standard output
};

Outcome RunFind(const FindOptions& options) {
  Station station = MakeStation(options.common);
  const DateTime now = station.Now();
  const DateRange range = ResolveRange(options.range, now.date);
  if (RefuseReversedRange(range)) return Outcome::kBadUsage;
  FirstDayLog first;
  if (RefuseStation(station, range, first)) return Outcome::kBadUsage;
#ifdef _WIN32
  const std::string text = options.text;  // the ANSI code page, as the playout files
#else
  const std::string text = Utf8ToCp1250(options.text);
#endif
  ReportProgress quiet;
  const PlaySearchResult found =
      SearchPlays({station.baseDir, range.from, range.to, text, station.regional, now}, station.fs, quiet,
                  &first);
  // A file left unread would make "none found" or a short list look true.
  if (!found.unread.empty()) {
    const UnreadFile& first = found.unread.front();
    Tell(SayPlay(Language::kEnglish, first.dayLog ? PlayText::kDayLogUnreadable : PlayText::kSidecarUnreadable,
                 {ShownPath(station, first.path), ReasonWords(Language::kEnglish, first.reason)}));
    return Outcome::kFailure;
  }

  const std::string csv = PlaySearchCsv(found.plays, station.regional);
  if (!(options.csv.empty() ? WriteStandardOutput(csv, true) : WriteOutputFile(station, options.csv, range, csv))) {
    return Outcome::kFailure;
  }

  if (found.plays.empty()) {
    if (!options.common.quiet) {
      Tell(SayPlay(Language::kEnglish, PlayText::kNoneFound,
                   {IsoDateText(range.from), IsoDateText(range.to), Recoded(text, Encoding::kPlayout, Encoding::kUtf8)}));
    }
    return Outcome::kNothingFound;
  }
  if (!options.common.quiet) {
    Tell(CountText(static_cast<int64_t>(found.plays.size()), "play", "plays") + " found from " +
         IsoDateText(range.from) + " to " + IsoDateText(range.to) + " (" +
         CountText(found.dayLogs, "day log", "day logs") + ", " + CountText(found.playsRead, "play", "plays") +
         " read)");
  }
  return Outcome::kSuccess;
}

}  // namespace

void RegisterFindCommand(CLI::App& app, CommandResult& result) {
  CLI::App* command = app.add_subcommand(
      "find",
      "Lists every play of FROM..TO whose performer, song or album holds TEXT, whatever the letter case and "
      "the accents (\"ruze\" finds \"Růže\"; an empty TEXT finds every play), as the CSV of the main "
      "window's \"Export do CSV\": a header line, then date;time;artist;song;album;length;card;path per play, "
      "each dated with its own day, CR LF after every line. Exit code 0 when it found plays, 1 when it found "
      "none (said on standard error unless --quiet) or failed (a day log or information file that cannot be "
      "read, a file that cannot be written), 2 on bad usage (also no installation at the base, plays on a "
      "drive without --drive).");
  auto options = std::make_shared<FindOptions>();
  AddCommonOptions(*command, options->common);
  AddRangeOptions(*command, options->range);
  command->add_option("--text", options->text, "The text to find")->required()->option_text("TEXT");
  command
      ->add_option("--csv", options->csv,
                   "Write the CSV to FILE, replacing it atomically; {from} and {to} in FILE become the first "
                   "and last day as yyyy-mm-dd (default: standard output)")
      ->option_text("FILE");
  command->callback([options, &result] {
    result.kind = CommandKind::kAction;
    result.outcome = RunFind(*options);
  });
}

}  // namespace tq8::cli
