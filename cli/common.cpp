#include "cli/common.h"

#include <cctype>
#include <filesystem>

namespace tq8::cli {

void AddCommonOptions(CLI::App& command, CommonOptions& options) {
  command
      .add_option("--base", options.base, "Playout installation directory (default: the current directory)")
      ->option_text("DIR");
  command
      .add_option("--short-date", options.shortDate,
                  "Regional short date picture, e.g. d.M.yyyy (default: the system's)")
      ->option_text("PICTURE");
  command
      .add_option("--long-time", options.longTime,
                  "Regional long time picture, e.g. H:mm:ss (default: the system's)")
      ->option_text("PICTURE");
#ifndef _WIN32
  command
      .add_option("--drive", options.drives,
                  "Look up playout paths on drive X: under the folder DIR (repeatable)")
      ->option_text("X=DIR ...");
#endif
}

void AddRangeOptions(CLI::App& command, std::string& from, std::string& to) {
  command.add_option("--from", from, "First day of the report")
      ->required()
      ->check(IsoDate())
      ->option_text("YYYY-MM-DD REQUIRED");
  command.add_option("--to", to, "Last day of the report")
      ->required()
      ->check(IsoDate())
      ->option_text("YYYY-MM-DD REQUIRED");
}

Station MakeStation(const CommonOptions& options) {
  Station station;
  std::string base = options.base;
  if (base.empty()) {
    std::error_code ec;
    base = std::filesystem::current_path(ec).string();
  }
#ifdef _WIN32
  const char sep = '\\';
#else
  const char sep = '/';
#endif
  if (!base.empty() && base.back() != '/' && base.back() != '\\') base += sep;
  station.baseDir = base;

  station.regional = RegionalSettings::FromSystem();
  if (!options.shortDate.empty()) station.regional.shortDate = options.shortDate;
  if (!options.longTime.empty()) station.regional.longTime = options.longTime;

  for (const std::string& mapping : options.drives) {
    if (mapping.size() < 3 || !std::isalpha(static_cast<unsigned char>(mapping[0])) || mapping[1] != '=') {
      throw CLI::ValidationError("--drive", "expected X=DIR, got \"" + mapping + "\"");
    }
    station.fs.MapDrive(mapping[0], mapping.substr(2));
  }
  return station;
}

std::optional<Date> ParseIsoDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  auto number = [&](size_t from, size_t len) -> int {
    int value = 0;
    for (size_t i = from; i < from + len; ++i) {
      if (!std::isdigit(static_cast<unsigned char>(text[i]))) return -1;
      value = value * 10 + (text[i] - '0');
    }
    return value;
  };
  Date d{number(0, 4), number(5, 2), number(8, 2)};
  if (d.year < 0 || d.month < 0 || d.day < 0 || !d.IsValid()) return std::nullopt;
  return d;
}

CLI::Validator IsoDate() {
  return CLI::Validator(
      [](std::string& value) -> std::string {
        return ParseIsoDate(value) ? std::string() : "not a date of the form YYYY-MM-DD: " + value;
      },
      "YYYY-MM-DD");
}

}  // namespace tq8::cli
