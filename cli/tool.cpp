#include "cli/tool.h"

#include <algorithm>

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

void RefuseUnknownCommand(const CLI::App& app, const std::vector<std::string>& args) {
  std::vector<std::string> names;
  for (const CLI::App* command : app.get_subcommands({})) names.push_back(command->get_name());
  std::string list;
  for (size_t i = 0; i < names.size(); ++i) {
    list += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
  }
  const auto named = [&](const std::string& word) {
    return std::find(names.begin(), names.end(), word) != names.end();
  };
  const std::string commands = ": the commands are " + list + " (" + app.get_name() + " --help describes them)";
  if (!args.empty() && !args.front().empty() && args.front()[0] != '-' && !named(args.front())) {
    throw CLI::ParseError("unknown command \"" + args.front() + "\"" + commands, CLI::ExitCodes::ExtrasError);
  }
  const bool asksForHelp = std::any_of(args.begin(), args.end(), [](const std::string& word) {
    return word == "-h" || word == "--help" || word == "--version";
  });
  if (!asksForHelp && std::none_of(args.begin(), args.end(), named)) {
    throw CLI::ParseError("no command given" + commands, CLI::ExitCodes::RequiredError);
  }
}

}  // namespace tq8::cli
