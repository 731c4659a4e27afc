#include "cli/outcome.h"

#include <iterator>

namespace tq8::cli {

namespace {

constexpr ExitCodeRow kExitCodes[] = {
    {Outcome::kSuccess, 0, 0, "done; for check, no error was found (notes may be listed)"},
    {Outcome::kFindings, 1, 1, "check found errors (with --strict, any finding)"},
    {Outcome::kNothingFound, 1, 1, "find found no play that holds the text"},
    {Outcome::kFailure, 1, 2,
     "the command failed (check: it could not finish), and the message names the cause: a file that "
     "cannot be read or written, a report that would be short (no day log in the range, a drive the "
     "plays name that cannot be reached), another report run of the station under way, a day log none "
     "of whose play times the pictures read"},
    {Outcome::kBadUsage, 2, 2,
     "bad usage: an option or range the command cannot take, no playout installation at --base, plays "
     "on a drive that no --drive maps"},
};

constexpr bool InOrder() {
  for (int i = 0; i < static_cast<int>(std::size(kExitCodes)); ++i) {
    if (static_cast<int>(kExitCodes[i].outcome) != i) return false;
  }
  return true;
}
static_assert(InOrder() && std::size(kExitCodes) == static_cast<size_t>(Outcome::kBadUsage) + 1,
              "one row per outcome, in the enum's order");

}  // namespace

std::span<const ExitCodeRow> ExitCodeTable() {
  return kExitCodes;
}

int ExitCode(CommandKind kind, Outcome outcome) {
  const ExitCodeRow& row = kExitCodes[static_cast<int>(outcome)];
  return kind == CommandKind::kCheck ? row.check : row.action;
}

}  // namespace tq8::cli
