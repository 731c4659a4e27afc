// tq8report check: what the operator should fix before sending the report for a date range, as text
// for a terminal or as one CSV. Writes nothing but its own output; the exit code says whether an error
// (a finding that makes the report wrong or incomplete) was found.
#include <memory>
#include <string>
#include <string_view>

#include "cli/common.h"
#include "rights/check.h"
#include "rights/check_csv.h"
#include "rights/check_texts.h"

namespace tq8::cli {

namespace {

struct CheckOptions {
  CommonOptions common;
  RangeOptions range;
  std::string format = "text";
  std::string output;  // empty for standard output
  bool strict = false;
  bool summary = false;
  std::string lang = "en";
};

// The text report is written in the native encoding: native paths as they are, the playout files'
// texts recoded; standard output then gets it in its own.
std::string FileText(std::string_view text) {
  return Recoded(text, Encoding::kPlayout, Encoding::kNative);
}

constexpr CheckSection kSections[] = {
    CheckSection::kMissingDays,   CheckSection::kWithoutSidecar, CheckSection::kIncompleteEntries,
    CheckSection::kSplitSongs,    CheckSection::kCutTexts,       CheckSection::kLongCounters,
    CheckSection::kProducerFills, CheckSection::kPlaysOffRoot,
};

// The table's words in the native encoding.
std::string Words(std::string_view utf8) {
  return Recoded(utf8, Encoding::kUtf8, Encoding::kNative);
}

// "4 errors, 1 note"; "" for none.
std::string CountsText(Language language, const CheckCounts& c) {
  std::string text;
  if (c.errors > 0) text = CheckCounted(language, static_cast<int64_t>(c.errors), CheckText::kErrors);
  if (c.notes > 0) {
    text += (text.empty() ? "" : std::string(CheckWords(language, CheckText::kListSeparator))) +
            CheckCounted(language, static_cast<int64_t>(c.notes), CheckText::kNotes);
  }
  return Words(text);
}

// The range and what was read; each section's number, title and count, then (unless summary) its
// findings, two lines each (severity and where, then what); the number of errors and notes last.
std::string CheckReport(const CheckRequest& request, const CheckResult& result, bool strict, bool summary) {
  const Language language = request.language;
  std::string text = FillIn(Words(CheckWords(language, CheckText::kTextHeading)),
                            {IsoDateText(request.from), IsoDateText(request.to), request.baseDir,
                             Words(CheckCounted(language, result.days, CheckText::kDays)),
                             Words(CheckCounted(language, result.dayLogs, CheckText::kDayLogs)),
                             Words(CheckCounted(language, result.plays, CheckText::kPlays)),
                             Words(CheckCounted(language, result.entries, CheckText::kReportEntries))}) +
                     "\n";
  CheckCounts total;
  for (const CheckSection s : kSections) {
    if (!CheckSectionShown(result, s)) continue;
    const std::vector<CheckItem>& items = result.Section(s);
    const CheckCounts counts = CountSeverities(items, strict);
    total.errors += counts.errors;
    total.notes += counts.notes;
    if (!summary || s == kSections[0]) text += "\n";
    text += std::to_string(static_cast<int>(s)) + ". " + Words(CheckSectionTitle(s, language)) + ": " +
            std::to_string(items.size()) + (items.empty() ? "" : " (" + CountsText(language, counts) + ")") +
            "\n";
    if (summary) continue;
    for (const CheckItem& item : items) {
      text += "   " + Words(CheckSeverityName(CountedSeverity(item, strict), language)) + "  ";
      if (item.day) text += IsoDateText(*item.day) + "  ";
      if (item.record != 0) text += "#" + std::to_string(item.record) + "  ";
      if (item.path.empty()) {
        text += Words(CheckWords(language, CheckText::kNoFileName));
      } else {
        text += item.nativePath ? item.path : FileText(item.path);
      }
      text += "\n      " + FileText(item.detail) + "\n";
    }
  }
  text += "\n" +
          (total.errors + total.notes == 0 ? Words(CheckWords(language, CheckText::kNothingToFix))
                                           : CountsText(language, total) + ".") +
          "\n";
  return text;
}

Outcome RunCheckCommand(const CheckOptions& options) {
  const DateRange range = ResolveRange(options.range, Now().date);
  if (RefuseReversedRange(range)) return Outcome::kBadUsage;
  const Station station = MakeStation(options.common);
  FirstDayLog first;
  if (RefuseStation(station, range, first)) return Outcome::kBadUsage;
  const CheckRequest request{station.baseDir, range.from, range.to, *LanguageNamed(options.lang)};
  const CheckResult result = RunCheck(request, station.fs, {}, {}, &first);

  const bool csv = options.format == "csv";
  const std::string out = csv ? CheckCsv(result, options.strict, options.summary, request.language)
                              : CheckReport(request, result, options.strict, options.summary);
  if (!(options.output.empty()
            ? WriteStandardOutput(csv ? out : Recoded(out, Encoding::kNative, Encoding::kStdout), csv)
            : WriteOutputFile(station, options.output, range, out))) {
    return Outcome::kFailure;
  }
  const size_t errors = options.strict ? result.Findings() : result.Errors();
  return errors == 0 ? Outcome::kSuccess : Outcome::kFindings;
}

}  // namespace

void RegisterCheckCommand(CLI::App& app, CommandResult& result) {
  CLI::App* command = app.add_subcommand(
      "check",
      "What to fix before sending the OSA/Intergram report for FROM..TO, read exactly as the report run "
      "reads it: missing days, plays without a sidecar, incomplete entries, songs under several paths, texts "
      "the report cuts, counters of 10000 or more, producers the write-back would fill in. Each finding is "
      "an error (the report would be wrong or incomplete: missing days, incomplete entries, long counters) "
      "or a note (the rest). Writes nothing but --output. Exit code 0 when no error was found, 1 when one "
      "was, 2 on bad usage or when the check could not finish (no installation at the base, output not "
      "writable, plays on a drive without --drive).");
  auto options = std::make_shared<CheckOptions>();
  AddCommonOptions(*command, options->common);
  AddRangeOptions(*command, options->range);
  command
      ->add_option("--format", options->format,
                   "text for a terminal, or csv: section;severity;day;record;path;detail in the files' own "
                   "bytes")
      ->check(CLI::IsMember({"text", "csv"}))
      ->capture_default_str();
  command
      ->add_option(
          "--output", options->output,
          "Write the findings to FILE, replacing it atomically; {from} and {to} become the first and "
          "last day as yyyy-mm-dd (default: standard output)")
      ->option_text("FILE");
  command
      ->add_option("--lang", options->lang,
                   "The language of the findings: en, or cs for the check window's Czech texts (with csv, "
                   "exactly the bytes the check window saves)")
      ->check(CLI::IsMember({"en", "cs"}))
      ->capture_default_str();
  command->add_flag("--strict", options->strict, "Count notes as errors");
  command->add_flag("--summary", options->summary, "Only the counts per section (csv: section;errors;notes)");
  command->callback([options, &result] {
    result.kind = CommandKind::kCheck;
    result.outcome = RunCheckCommand(*options);
  });
}

}  // namespace tq8::cli
