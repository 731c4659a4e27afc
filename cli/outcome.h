// How a tq8report command ended, and the one table that turns that into the process's exit code.
#pragma once

#include <span>

namespace tq8::cli {

enum class Outcome {
  kSuccess,   // done; for check: no error found
  kFindings,  // check only: errors found (with --strict, any finding)
  kNothingFound,  // find only: no play holds the text
  kFailure,   // the command could not do its work; the message names the cause
  kBadUsage,  // the command line names no station, range or option the command can take
};

// check's 1 says "errors found", so its failures take the code of bad usage: both mean that the
// check could not finish. day, osa and find have no findings; find's "nothing found" is grep's 1.
enum class CommandKind { kAction, kCheck };

// What the command that ran left for main.
struct CommandResult {
  CommandKind kind = CommandKind::kAction;
  Outcome outcome = Outcome::kSuccess;
};

struct ExitCodeRow {
  Outcome outcome;
  int action;  // day, osa, find
  int check;
  const char* meaning;
};

// Every outcome once, in order; the manual page's EXIT STATUS is written from it.
std::span<const ExitCodeRow> ExitCodeTable();

int ExitCode(CommandKind kind, Outcome outcome);
inline int ExitCode(const CommandResult& result) {
  return ExitCode(result.kind, result.outcome);
}

}  // namespace tq8::cli
