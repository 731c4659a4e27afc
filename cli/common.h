// What every tq8report command shares: the base directory, the regional pictures, drive mappings.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CLI/CLI.hpp"
#include "playlog/calendar.h"
#include "playlog/file_system.h"
#include "playlog/regional.h"

namespace tq8::cli {

struct CommonOptions {
  std::string base;
  std::string shortDate;
  std::string longTime;
  std::vector<std::string> drives;  // X=DIR
};

// --base, --short-date, --long-time and (POSIX) --drive.
void AddCommonOptions(CLI::App& command, CommonOptions& options);

// --from and --to, both required, YYYY-MM-DD.
void AddRangeOptions(CLI::App& command, std::string& from, std::string& to);

struct Station {
  std::string baseDir;  // ends with its separator
  RegionalSettings regional;
  FileSystem fs;
};
// Throws CLI::ValidationError for a malformed drive mapping.
Station MakeStation(const CommonOptions& options);

// YYYY-MM-DD, a real calendar day; nullopt otherwise.
std::optional<Date> ParseIsoDate(std::string_view text);
// A CLI11 validator for YYYY-MM-DD options.
CLI::Validator IsoDate();

// Each command registers itself; its result becomes the process's exit code.
void RegisterDayCommand(CLI::App& app, int& exitCode);
void RegisterOsaCommand(CLI::App& app, int& exitCode);
void RegisterCheckCommand(CLI::App& app, int& exitCode);

}  // namespace tq8::cli
