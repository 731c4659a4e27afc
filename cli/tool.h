// The tool's command line as one CLI11 application: its description, version flag and commands. The
// program parses with it; the manual page is written from the same option texts.
#pragma once

#include "CLI/CLI.hpp"
#include "cli/outcome.h"

namespace tq8::cli {

// Sets up `app` as tq8report; the command that runs leaves its kind and outcome in `result`.
void DescribeTool(CLI::App& app, CommandResult& result);

}  // namespace tq8::cli
