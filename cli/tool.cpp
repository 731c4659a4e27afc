#include "cli/tool.h"

#include "cli/common.h"

namespace tq8::cli {

void DescribeTool(CLI::App& app, CommandResult& result) {
  app.description(
      "Reports on a Talvora 8 playout installation: a day's plays as CSV, the OSA/Intergram report, and a "
      "check of that report before it goes out.");
  app.name("tq8report");
  app.require_subcommand(1);
  app.set_version_flag("--version", "tq8report " TQ8REPORT_VERSION);
  RegisterDayCommand(app, result);
  RegisterOsaCommand(app, result);
  RegisterCheckCommand(app, result);
  RegisterFindCommand(app, result);
}

}  // namespace tq8::cli
