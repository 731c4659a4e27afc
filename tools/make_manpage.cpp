// Writes the manual page tq8report(1) to standard output from the tool's own command line: the
// descriptions and option texts that --help prints, so the page follows every option added.
#include <iostream>
#include <string>
#include <vector>

#include "CLI/CLI.hpp"
#include "cli/tool.h"

namespace {

// Text as roff reads it: backslashes escaped, a dash that starts a word (an option) a minus sign, and
// no line starting with a control character.
std::string Roff(const std::string& text) {
  std::string out;
  bool lineStart = true;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (lineStart && (c == '.' || c == '\'')) out += "\\&";
    lineStart = false;
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-' && (i == 0 || text[i - 1] == ' ' || text[i - 1] == '-' || text[i - 1] == ',' ||
                            text[i - 1] == '(')) {
      out += "\\-";
    } else if (c == '\n') {
      out += "\n.br\n";
      lineStart = true;
    } else {
      out += c;
    }
  }
  return out;
}

void Options(std::ostream& out, const CLI::App& app) {
  const CLI::Formatter format;
  for (const CLI::Option* option : app.get_options()) {
    if (option->get_group().empty()) continue;  // hidden from --help too
    out << ".TP\n\\fB" << Roff(format.make_option_name(option, false)) << "\\fR"
        << Roff(format.make_option_opts(option)) << "\n"
        << Roff(option->get_description()) << "\n";
  }
}

}  // namespace

int main() {
  CLI::App app;
  tq8::cli::CommandResult result;
  tq8::cli::DescribeTool(app, result);
  const std::string description = app.get_description();
  const std::vector<CLI::App*> commands = app.get_subcommands({});
  auto& out = std::cout;
  out << ".TH TQ8REPORT 1 \"\" \"" << Roff(app.version()) << "\" \"User Commands\"\n"
      << ".SH NAME\n"
      << app.get_name() << " \\- " << Roff(description.substr(0, description.find(':'))) << "\n"
      << ".SH SYNOPSIS\n";
  for (const CLI::App* command : commands) {
    out << ".B " << app.get_name() << "\n.B " << command->get_name() << "\n[\\fIOPTIONS\\fR]\n.br\n";
  }
  out << ".B " << app.get_name() << "\n.B \\-\\-version\n"
      << ".SH DESCRIPTION\n"
      << Roff(description) << "\n"
      << ".SH COMMANDS\n";
  for (const CLI::App* command : commands) {
    out << ".SS " << command->get_name() << "\n" << Roff(command->get_description()) << "\n";
    Options(out, *command);
  }
  out << ".SH OPTIONS\n";
  Options(out, app);
  out << ".SH EXIT STATUS\n";
  for (const tq8::cli::ExitCodeRow& row : tq8::cli::ExitCodeTable()) {
    out << ".TP\n\\fB" << row.action << "\\fR";
    if (row.check != row.action) out << " (check: \\fB" << row.check << "\\fR)";
    out << "\n" << Roff(row.meaning) << "\n";
  }
  out << ".TP\n\\fB130\\fR, \\fB143\\fR\n"
      << Roff("ended by SIGINT or SIGTERM (as a shell shows it), after removing the temporary file of a "
              "write under way; the file it replaces stays whole") << "\n";
  return 0;
}
