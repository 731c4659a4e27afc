#include "cli/tool.h"

#include "cli/common.h"

namespace tq8::cli {

void DescribeTool(CLI::App& app, int& exitCode) {
  app.description(
      "Reports on a Talvora 8 playout installation: a day's plays as CSV, the OSA/Intergram report, and a "
      "check of that report before it goes out.");
  app.name("tq8report");
  app.require_subcommand(1);
  app.set_version_flag("--version", "tq8report " TQ8REPORT_VERSION);
  RegisterDayCommand(app, exitCode);
  RegisterOsaCommand(app, exitCode);
  RegisterCheckCommand(app, exitCode);
}

}  // namespace tq8::cli
