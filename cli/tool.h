// The tool's command line as one CLI11 application: its description, version flag and commands. The
// program parses with it; the manual page is written from the same option texts.
#pragma once

#include <string>
#include <vector>

#include "CLI/CLI.hpp"
#include "cli/outcome.h"

namespace tq8::cli {

// Sets up `app` as tq8report; the command that runs leaves its kind and outcome in `result`.
void DescribeTool(CLI::App& app, CommandResult& result);

// Refuses, as bad usage (CLI::ParseError), arguments whose first word is no command or that name no
// command at all, naming the word and listing the commands; --help and --version need none.
void RefuseUnknownCommand(const CLI::App& app, const std::vector<std::string>& args);

}  // namespace tq8::cli
