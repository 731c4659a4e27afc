// tq8report: the day list and the rights-society report from the command line.
#include <exception>
#include <iostream>

#include "cli/common.h"

int main(int argc, char** argv) {
  CLI::App app{
      "Reports on a Talvora 8 playout installation: a day's plays as CSV, the OSA/Intergram report, and a "
      "check of that report before it goes out."};
  app.name("tq8report");
  app.require_subcommand(1);
  app.set_version_flag("--version", "tq8report " TQ8REPORT_VERSION);
  int exitCode = 0;
  tq8::cli::RegisterDayCommand(app, exitCode);
  tq8::cli::RegisterOsaCommand(app, exitCode);
  tq8::cli::RegisterCheckCommand(app, exitCode);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return app.exit(e);  // --help, --version
    tq8::cli::Tell(Recoded(e.what(), tq8::cli::Encoding::kNative, tq8::cli::Encoding::kUtf8));
    return 2;
  } catch (const std::exception& e) {
    tq8::cli::Tell(Recoded(e.what(), tq8::cli::Encoding::kNative, tq8::cli::Encoding::kUtf8));
    return 1;
  }
  return exitCode;
}
