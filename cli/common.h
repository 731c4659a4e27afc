// What every tq8report command shares: the base directory, the regional pictures, drive mappings,
// the date range, the refusals before a command starts, and its messages.
#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CLI/CLI.hpp"
#include "cli/outcome.h"
#include "cli/period.h"
#include "playlog/calendar.h"
#include "playlog/file_system.h"
#include "playlog/regional.h"
#include "playlog/station.h"
#include "playlog/text.h"
#include "rights/report_refusal.h"

namespace tq8::cli {

struct CommonOptions {
  std::string base;
  std::string shortDate;
  std::string longTime;
  std::vector<std::string> drives;  // X=DIR
  bool quiet = false;
};

// --base, --short-date, --long-time, --quiet and (POSIX) --drive.
void AddCommonOptions(CLI::App& command, CommonOptions& options);

struct RangeOptions {
  std::string from;  // YYYY-MM-DD, already validated
  std::string to;
  std::string period;  // one of kPeriodNames
};

// --from and --to (YYYY-MM-DD), or --period instead of both. The check that one of them was given
// is ResolveRange's, so that a command may have a default of its own.
void AddRangeOptions(CLI::App& command, RangeOptions& options);
bool RangeGiven(const RangeOptions& options);

// The range the options name, periods counted from today. Throws CLI::RequiredError when neither
// both dates nor a period were given.
DateRange ResolveRange(const RangeOptions& options, const Date& today);

// Refuses a range that ends before it starts with the system's own message: true when refused.
bool RefuseReversedRange(const DateRange& range);

// The station the options name (--quiet is the command's own, not the station's). Throws CLI::ValidationError
// for a malformed drive mapping.
Station MakeStation(const CommonOptions& options);

// Refuses, on standard error and before anything is written, a base without its Logs folder (no
// installation) and a range whose first day log names plays on a drive no --drive maps (POSIX):
// true when refused, which is bad usage. Reads that day log once into first, which the command
// hands to its run, check or day loop.
bool RefuseStation(const Station& station, const DateRange& range, FirstDayLog& first);

// A CLI11 validator for YYYY-MM-DD options.
CLI::Validator IsoDate();

// What a text the command line shows is written in, and what a stream takes. On POSIX native text
// (paths, the system's messages) and both streams are UTF-8, and the playout files hold Windows-1250;
// on Windows native and playout text are in the ANSI code page, and a stream takes the console's
// output code page on a console, the ANSI code page otherwise.
enum class Encoding { kUtf8, kNative, kPlayout, kStdout, kStderr };
// The one recoding of console output: text in `from`, in `to`. Playout text is only ever a source.
std::string Recoded(std::string_view text, Encoding from, Encoding to);

// The program's arguments after its name, in native text: on Windows taken from the wide command line
// and put into the ANSI code page once (a --base or --output with Czech letters reaches the core as
// the file-system layer reads it). Throws CLI::ValidationError for an argument the code page lacks
// letters of, which no file name of the core could hold.
std::vector<std::string> NativeArguments(int argc, char** argv);

// The process's current folder in native text, empty when the system does not tell. On Windows a
// name the ANSI code page lacks letters of is given by its short name; throws std::runtime_error
// when that too cannot be written.
std::string CurrentFolder();

// One line on standard error, starting with "tq8report: ".
void Tell(std::string_view utf8);
// A command's whole output on standard output; binary keeps its own CR LF on Windows (a CSV's).
// False, said on standard error, when it cannot be written.
bool WriteStandardOutput(std::string_view bytes, bool binary);
// A command's whole output into the file named (its {from} and {to} made the range's days). False,
// the error said on standard error, when it cannot be written.
bool WriteOutputFile(const Station& station, const std::string& name, const DateRange& range, std::string_view bytes);
// A playout path or a name of this computer in its native form, as UTF-8: messages name files one way.
std::string ShownPath(const Station& station, std::string_view path);
// An error's text, the file a FileError names in its native form.
std::string ErrorText(const Station& station, const std::exception& e);

// Each command registers itself; the one that runs leaves its kind and outcome in `result`.
void RegisterDayCommand(CLI::App& app, CommandResult& result);
void RegisterOsaCommand(CLI::App& app, CommandResult& result);
void RegisterCheckCommand(CLI::App& app, CommandResult& result);
void RegisterFindCommand(CLI::App& app, CommandResult& result);

}  // namespace tq8::cli
