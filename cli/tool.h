// The tool's command line as one CLI11 application: its description, version flag and commands. The
// program parses with it; the manual page is written from the same option texts.
#pragma once

#include "CLI/CLI.hpp"

namespace tq8::cli {

// Sets up `app` as tq8report; a command that runs stores its exit code in `exitCode`.
void DescribeTool(CLI::App& app, int& exitCode);

}  // namespace tq8::cli
