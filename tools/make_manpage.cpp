// Writes the manual page tq8report(1) to standard output from the tool's own command line: the
// descriptions and option texts that --help prints, so the page follows every option added. The
// sections a manual page has beside them (exit status, files, examples) are written here.
#include <algorithm>
#include <cctype>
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
                            text[i - 1] == '(' || text[i - 1] == '[')) {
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

std::string Bold(const std::string& text) { return "\\fB" + Roff(text) + "\\fR"; }

// A value's placeholder as a manual page writes it: its words in italics, "=" between them as it is
// (X=DIR); dashes inside a placeholder (YYYY-MM-DD) are its own.
std::string Placeholder(const std::string& text) {
  std::string out;
  std::string word;
  const auto flush = [&] {
    if (!word.empty()) out += "\\fI" + Roff(word) + "\\fR";
    word.clear();
  };
  for (const char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') {
      word += c;
    } else {
      flush();
      out += Roff(std::string(1, c));
    }
  }
  flush();
  return out;
}

bool TakesValue(const CLI::Option* option) { return option->get_expected_max() != 0; }

// The value an option takes, in the manual page's notation: the placeholder --help shows without
// the default it appends, or for an option that has none the option's own name (--format FORMAT).
std::string ValueText(const CLI::Option* option) {
  if (!TakesValue(option)) return "";
  std::string text = option->get_option_text();
  if (const size_t bracket = text.find(" ["); bracket != std::string::npos) text.erase(bracket);
  if (const size_t more = text.find(" ..."); more != std::string::npos) text.erase(more);
  if (text.empty() && !option->get_lnames().empty()) {
    text = option->get_lnames().front();
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  }
  return Placeholder(text);
}

// "--format FORMAT" in bold and italics, every name of the option (-h, --help).
std::string OptionUsage(const CLI::Option* option) {
  std::string names;
  for (const std::string& name : option->get_snames()) names += (names.empty() ? "" : ", ") + Bold("-" + name);
  for (const std::string& name : option->get_lnames()) names += (names.empty() ? "" : ", ") + Bold("--" + name);
  const std::string value = ValueText(option);
  return value.empty() ? names : names + " " + value;
}

std::vector<const CLI::Option*> Shown(const CLI::App& app) {
  std::vector<const CLI::Option*> shown;
  for (const CLI::Option* option : app.get_options()) {
    if (!option->get_group().empty()) shown.push_back(option);  // an empty group is hidden from --help too
  }
  return shown;
}

// The options every command has alike, described once under OPTIONS.
bool Common(const CLI::Option* option, const std::vector<CLI::App*>& commands) {
  return std::all_of(commands.begin(), commands.end(), [&](const CLI::App* command) {
    for (const CLI::Option* other : Shown(*command)) {
      if (other->get_name() == option->get_name() && other->get_description() == option->get_description()) {
        return true;
      }
    }
    return false;
  });
}

void Describe(std::ostream& out, const CLI::Option* option) {
  std::string text = option->get_description();
  const std::string fallback = option->get_default_str();
  if (TakesValue(option) && !fallback.empty() && text.find("default") == std::string::npos) {
    text += " (default: " + fallback + ")";
  }
  out << ".TP\n" << OptionUsage(option) << "\n" << Roff(text) << "\n";
}

}  // namespace

int main() {
  CLI::App app;
  tq8::cli::CommandResult result;
  tq8::cli::DescribeTool(app, result);
  const std::string name = app.get_name();
  const std::string description = app.get_description();
  const std::vector<CLI::App*> commands = app.get_subcommands({});
  std::vector<const CLI::Option*> common;
  if (!commands.empty()) {
    for (const CLI::Option* option : Shown(*commands.front())) {
      if (Common(option, commands)) common.push_back(option);
    }
  }
  const auto isCommon = [&](const CLI::Option* option) {
    return std::any_of(common.begin(), common.end(),
                       [&](const CLI::Option* c) { return c->get_name() == option->get_name(); });
  };

  std::string summary = description.substr(0, description.find(':'));
  if (!summary.empty()) summary[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(summary[0])));
  auto& out = std::cout;
  out << ".TH TQ8REPORT 1 \"\" \"" << Roff(app.version()) << "\" \"User Commands\"\n"
      << ".SH NAME\n"
      << name << " \\- " << Roff(summary) << "\n"
      << ".SH SYNOPSIS\n";
  for (const CLI::App* command : commands) {
    out << ".PP\n" << Bold(name) << " " << Bold(command->get_name()) << " [\\fIoptions\\fR]";
    for (const CLI::Option* option : Shown(*command)) {
      if (!isCommon(option)) out << " [" << OptionUsage(option) << "]";
    }
    out << "\n";
  }
  out << ".PP\n" << Bold(name) << " " << Bold("--version") << "\n"
      << ".SH DESCRIPTION\n"
      << Roff(description) << "\n"
      << ".SH COMMANDS\n";
  for (const CLI::App* command : commands) {
    out << ".SS " << command->get_name() << "\n" << Roff(command->get_description()) << "\n";
    for (const CLI::Option* option : Shown(*command)) {
      if (!isCommon(option)) Describe(out, option);
    }
  }
  out << ".SH OPTIONS\n"
      << "Every command takes these.\n";
  for (const CLI::Option* option : common) Describe(out, option);
  for (const CLI::Option* option : Shown(app)) {
    if (!isCommon(option)) Describe(out, option);
  }
  out << ".SH EXIT STATUS\n";
  for (const tq8::cli::ExitCodeRow& row : tq8::cli::ExitCodeTable()) {
    out << ".TP\n\\fB" << row.action << "\\fR";
    if (row.check != row.action) out << " (check: \\fB" << row.check << "\\fR)";
    out << "\n" << Roff(row.meaning) << "\n";
  }
  out << ".TP\n\\fB130\\fR, \\fB143\\fR\n"
      << Roff("ended by SIGINT or SIGTERM (as a shell shows it), after removing the temporary file of a "
              "write under way; the file it replaces stays whole")
      << "\n"
      << ".SH FILES\n"
      << ".TP\n" << Placeholder("BASE") << Roff("/Logs/yyyy/mm/dd.sng") << "\n"
      << Roff("The playout system's day logs, read.") << "\n"
      << ".TP\n" << Placeholder("BASE") << Roff("/Cards.ini") << "\n"
      << Roff("The player cards' names, read.") << "\n"
      << ".TP\n" << Roff("The audio file's path with .ini in place of its extension") << "\n"
      << Roff("A song's information file: read; osa fills in a missing producer.") << "\n"
      << ".TP\n" << Placeholder("BASE") << Roff("/Logs/report.dat, ") << Placeholder("BASE")
      << Roff("/Logs/report.lck") << "\n"
      << Roff("The report store, rebuilt by every osa run, and the lock that keeps one report run per "
              "station at a time.")
      << "\n"
      << ".TP\n" << Bold("selector.prn") << "\n"
      << Roff("The report osa writes when no --output names another, in the current directory.") << "\n"
      << ".TP\n" << Roff("/usr/share/doc/tq8report/README.md") << "\n"
      << Roff("What the tool does, scheduled jobs as a user of their own, exit codes.") << "\n"
      << ".SH EXAMPLES\n"
      << Roff("Today's plays of an installation whose day logs name songs on drive M:, mounted at "
              "/mnt/music:")
      << "\n.PP\n.RS\n.nf\n"
      << Roff("tq8report day --base /srv/tq8 --drive M=/mnt/music --csv today.csv") << "\n"
      << ".fi\n.RE\n.PP\n"
      << Roff("The monthly report from cron, on the 1st at 06:00, for the month before:") << "\n"
      << ".PP\n.RS\n.nf\n"
      << Roff("0 6 1 * * tq8report osa --base /srv/tq8 --drive M=/mnt/music --period last-month "
              "--output '/srv/reports/osa-{from}-{to}.prn' --quiet")
      << "\n"
      << ".fi\n.RE\n";
  return 0;
}
