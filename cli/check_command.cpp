// tq8report check: what the operator should fix before sending the report for a date range, as text
// for a terminal or as one CSV. Writes no file; the exit code says whether anything was found.
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include "cli/common.h"
#include "rights/check.h"
#include "rights/check_csv.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

namespace tq8::cli {

namespace {

constexpr std::string_view kReversedRange = "Zadané datum DO je menší, než datum OD.";

struct CheckOptions {
  CommonOptions common;
  std::string from;
  std::string to;
  std::string format = "text";
};

using Conversion = std::string (*)(std::string_view);

#ifdef _WIN32
std::string Recode(std::string_view text, UINT from, UINT to) {
  if (text.empty() || from == to) return std::string(text);
  const int size = static_cast<int>(text.size());
  const int wideLength = MultiByteToWideChar(from, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(wideLength), L'\0');
  MultiByteToWideChar(from, 0, text.data(), size, wide.data(), wideLength);
  const int length = WideCharToMultiByte(to, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
  std::string recoded(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(to, 0, wide.data(), wideLength, recoded.data(), length, nullptr, nullptr);
  return recoded;
}

bool IsConsole(FILE* stream) {
  return _isatty(_fileno(stream)) != 0;
}

// A console shows its own code page; a file or pipe gets the ANSI bytes, as the playout files hold them.
std::string AnsiForStdout(std::string_view text) {
  static const bool console = IsConsole(stdout);
  return console ? Recode(text, CP_ACP, GetConsoleOutputCP()) : std::string(text);
}

std::string Utf8ForStderr(std::string_view text) {
  return Recode(text, CP_UTF8, IsConsole(stderr) ? GetConsoleOutputCP() : CP_ACP);
}

// Paths under the base and the playout files' texts are both in the ANSI code page.
constexpr Conversion kNativeText = AnsiForStdout;
constexpr Conversion kFileText = AnsiForStdout;
#else
std::string AsItStands(std::string_view text) {
  return std::string(text);
}

std::string Utf8ForStderr(std::string_view text) {
  return std::string(text);
}

// Native paths are the system's own (UTF-8); the playout files hold Windows-1250 bytes.
constexpr Conversion kNativeText = AsItStands;
constexpr Conversion kFileText = Cp1250ToUtf8;
#endif

std::string Plural(int64_t n, std::string_view one, std::string_view more) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : more);
}

constexpr CheckSection kSections[] = {
    CheckSection::kMissingDays,   CheckSection::kWithoutSidecar, CheckSection::kIncompleteEntries,
    CheckSection::kSplitSongs,    CheckSection::kCutTexts,       CheckSection::kLongCounters,
    CheckSection::kProducerFills,
};

// The range and what was read; each section's number, title and count, then its findings, two lines
// each (where, then what); the number of findings last.
std::string CheckText(const CheckRequest& request, const CheckResult& result) {
  std::string text = "Check of " + IsoDateText(request.from) + " to " + IsoDateText(request.to) + " under " +
                     kNativeText(request.baseDir) + ": " + Plural(result.days, "day", "days") + ", " +
                     Plural(result.dayLogs, "day log", "day logs") + ", " +
                     Plural(result.plays, "play", "plays") + ", " +
                     Plural(result.entries, "report entry", "report entries") + "\n";
  for (const CheckSection s : kSections) {
    const std::vector<CheckItem>& items = result.Section(s);
    text += "\n" + std::to_string(static_cast<int>(s)) + ". " + std::string(CheckSectionTitle(s)) + ": " +
            std::to_string(items.size()) + "\n";
    for (const CheckItem& item : items) {
      text += "   ";
      if (item.day) text += IsoDateText(*item.day) + "  ";
      if (item.record != 0) text += "#" + std::to_string(item.record) + "  ";
      if (item.path.empty()) {
        text += "(no file name)";
      } else {
        text += item.nativePath ? kNativeText(item.path) : kFileText(item.path);
      }
      text += "\n      " + kFileText(item.detail) + "\n";
    }
  }
  const size_t findings = result.Findings();
  text += "\n" +
          (findings == 0 ? std::string("Nothing to fix.")
                         : Plural(static_cast<int64_t>(findings), "finding", "findings") + ".") +
          "\n";
  return text;
}

int RunCheckCommand(const CheckOptions& options) {
  // Both were checked by the option validators.
  const Date from = *ParseIsoDate(options.from);
  const Date to = *ParseIsoDate(options.to);
  if (to < from) {
    std::cerr << Utf8ForStderr(kReversedRange) << '\n';
    return 2;
  }
  const Station station = MakeStation(options.common);
  const CheckRequest request{station.baseDir, from, to};
  const CheckResult result = RunCheck(request, station.fs);

  const bool csv = options.format == "csv";
#ifdef _WIN32
  if (csv) _setmode(_fileno(stdout), _O_BINARY);  // the CSV's own CR LF, not doubled
#endif
  const std::string out = csv ? CheckCsv(result) : CheckText(request, result);
  std::cout.write(out.data(), static_cast<std::streamsize>(out.size()));
  std::cout.flush();
  if (!std::cout) {
    std::cerr << "tq8report: cannot write to standard output\n";
    return 1;
  }
  return result.Findings() == 0 ? 0 : 1;
}

}  // namespace

void RegisterCheckCommand(CLI::App& app, int& exitCode) {
  CLI::App* command = app.add_subcommand(
      "check",
      "What to fix before sending the OSA/Intergram report for FROM..TO, read exactly as the report run "
      "reads it: missing days, plays without a sidecar, incomplete entries, songs under several paths, texts "
      "the report cuts, counters of 10000 or more, producers the write-back would fill in. Writes nothing. "
      "Exit code 0 when nothing was found, 1 when something was, 2 on bad usage.");
  auto options = std::make_shared<CheckOptions>();
  AddCommonOptions(*command, options->common);
  AddRangeOptions(*command, options->from, options->to);
  command
      ->add_option("--format", options->format,
                   "text for a terminal, or csv: section;day;record;path;detail in the files' own bytes")
      ->check(CLI::IsMember({"text", "csv"}))
      ->capture_default_str();
  command->callback([options, &exitCode] { exitCode = RunCheckCommand(*options); });
}

}  // namespace tq8::cli
