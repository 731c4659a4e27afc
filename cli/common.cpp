#include "cli/common.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <stdexcept>

#include "playlog/file_error.h"
#include "playlog/playout.h"
#include "playlog/text.h"
#include "rights/report_refusal.h"
#include "rights/report_run.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>

#include "playlog/win32_text.h"
#endif

namespace tq8::cli {

namespace {

std::string NativeText(std::string_view native) {
  return Recoded(native, Encoding::kNative, Encoding::kUtf8);
}

// Where the pictures come from when no option gives them.
#ifdef _WIN32
constexpr const char* kDefaultPicturesHelp[] = {"the system's regional settings)",
                                                "the system's regional settings)"};
#else
constexpr const char* kDefaultPicturesHelp[] = {"d.M.yyyy, whatever the locale)",
                                                "H:mm:ss, whatever the locale)"};
#endif

#ifndef _WIN32
// One --drive: "X=DIR" or "\\server\share=DIR", refused as bad usage when malformed, when its root
// is mapped already or when DIR is no folder.
void MapRootOption(FileSystem& fs, const std::string& mapping) {
  const bool unc = mapping.size() > 2 && (mapping[0] == '\\' || mapping[0] == '/');
  const size_t equals = unc ? mapping.find('=') : (mapping.size() > 1 && mapping[1] == '=' ? 1 : std::string::npos);
  const std::string root = mapping.substr(0, equals);
  const std::string folder = equals == std::string::npos ? "" : mapping.substr(equals + 1);
  if (equals == std::string::npos || folder.empty() || RootKeyOf(root).empty()) {
    throw CLI::ValidationError("--drive", "expected X=DIR or \\\\server\\share=DIR, got \"" + mapping + "\"");
  }
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) {
    throw CLI::ValidationError("--drive", "the folder " + folder + " mapped to " + root + " does not exist");
  }
  if (!fs.MapRoot(root, folder)) throw CLI::ValidationError("--drive", root + " is mapped twice");
}
#endif

#ifdef _WIN32
unsigned CodePage(Encoding e) {
  switch (e) {
    case Encoding::kUtf8:
      return CP_UTF8;
    case Encoding::kNative:
    case Encoding::kPlayout:
      return CP_ACP;
    case Encoding::kStdout:
      return _isatty(_fileno(stdout)) ? GetConsoleOutputCP() : CP_ACP;
    case Encoding::kStderr:
      return _isatty(_fileno(stderr)) ? GetConsoleOutputCP() : CP_ACP;
  }
  return CP_ACP;
}
#endif

}  // namespace

std::string Recoded(std::string_view text, Encoding from, Encoding to) {
#ifdef _WIN32
  const unsigned fromPage = CodePage(from);
  const unsigned toPage = CodePage(to);
  if (text.empty() || fromPage == toPage) return std::string(text);
  return win32::Narrow(toPage, win32::Widen(fromPage, text));
#else
  if (from == Encoding::kPlayout && to != Encoding::kPlayout) return Cp1250ToUtf8(text);
  return std::string(text);
#endif
}

std::vector<std::string> NativeArguments(int argc, char** argv) {
#ifdef _WIN32
  // The runtime's narrow argv would do the conversion its own way, look-alike letters included.
  static_cast<void>(argc);
  static_cast<void>(argv);
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!wide) throw std::runtime_error("the command line cannot be read");
  std::vector<std::string> args;
  std::string lacking;
  for (int i = 1; i < count; ++i) {
    bool lacks = false;
    args.push_back(win32::Narrow(CP_ACP, wide[i], &lacks));
    if (lacks && lacking.empty()) lacking = args.back();
  }
  LocalFree(wide);
  if (!lacking.empty()) {
    throw CLI::ValidationError(lacking, "holds letters that code page " + std::to_string(GetACP()) +
                                            " of this system cannot write (shown as ?)");
  }
  return args;
#else
  return std::vector<std::string>(argv + std::min(argc, 1), argv + argc);
#endif
}

std::string CurrentFolder() {
#ifdef _WIN32
  std::wstring folder(MAX_PATH, L'\0');
  for (DWORD n = 0;;) {
    n = GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data());
    if (n == 0) return {};
    if (n < folder.size()) {
      folder.resize(n);
      break;
    }
    folder.resize(n);
  }
  bool lacks = false;
  std::string native = win32::Narrow(CP_ACP, folder, &lacks);
  if (!lacks) return native;
  const std::string shown = win32::Narrow(CP_UTF8, folder);
  std::wstring shortName(MAX_PATH, L'\0');
  const DWORD n = GetShortPathNameW(folder.c_str(), shortName.data(), static_cast<DWORD>(shortName.size()));
  if (n > 0 && n < shortName.size()) {
    shortName.resize(n);
    native = win32::Narrow(CP_ACP, shortName, &lacks);
    if (!lacks) return native;
  }
  throw std::runtime_error(Recoded("the current folder " + shown + " has letters that code page " +
                                       std::to_string(GetACP()) +
                                       " of this system cannot write, and no short name without them",
                                   Encoding::kUtf8, Encoding::kNative));
#else
  std::error_code ec;
  return std::filesystem::current_path(ec).string();
#endif
}

void AddCommonOptions(CLI::App& command, CommonOptions& options) {
  command
      .add_option("--base", options.base, "Playout installation directory (default: the current directory)")
      ->option_text("DIR");
  command
      .add_option(
          "--short-date", options.shortDate,
          std::string(
              "Regional short date picture of the PC that wrote the day logs, e.g. yyyy-MM-dd (default: ") +
              kDefaultPicturesHelp[0])
      ->option_text("PICTURE");
  command
      .add_option(
          "--long-time", options.longTime,
          std::string("Regional long time picture, e.g. HH:mm:ss (default: ") + kDefaultPicturesHelp[1])
      ->option_text("PICTURE");
#ifndef _WIN32
  command
      .add_option("--drive", options.drives,
                  "Look up playout paths on drive X: (or on the UNC root \\\\server\\share) under the folder "
                  "DIR (repeatable)")
      ->option_text("X=DIR ...");
#endif
  command.add_flag("--quiet", options.quiet, "Nothing on standard error unless something failed");
}

void AddRangeOptions(CLI::App& command, RangeOptions& options) {
  CLI::Option* from = command.add_option("--from", options.from, "First day of the range")
                          ->check(IsoDate())
                          ->option_text("YYYY-MM-DD");
  CLI::Option* to = command.add_option("--to", options.to, "Last day of the range")
                        ->check(IsoDate())
                        ->option_text("YYYY-MM-DD");
  std::string names;
  for (const std::string_view name : kPeriodNames) names += (names.empty() ? "" : ", ") + std::string(name);
  command
      .add_option("--period", options.period,
                  "The range by name instead of --from/--to, counted from today: " + names +
                      " (weeks run Monday to Sunday; this-month and this-quarter end today)")
      ->check(CLI::IsMember(std::vector<std::string>(std::begin(kPeriodNames), std::end(kPeriodNames))))
      ->excludes(from)
      ->excludes(to)
      ->option_text("NAME");
}

bool RangeGiven(const RangeOptions& options) {
  return !options.from.empty() || !options.to.empty() || !options.period.empty();
}

DateRange ResolveRange(const RangeOptions& options, const Date& today) {
  if (!options.period.empty()) return *PeriodRange(options.period, today);  // a member, checked
  if (options.from.empty() || options.to.empty()) {
    throw CLI::RequiredError("--from and --to, or --period,");
  }
  return {*ParseIsoDate(options.from), *ParseIsoDate(options.to)};
}

bool RefuseReversedRange(const DateRange& range) {
  if (!(range.to < range.from)) return false;
  Tell(kReversedRangeText);
  return true;
}

Station MakeStation(const CommonOptions& options) {
  Station station;
  std::string base = options.base;
  if (base.empty()) base = CurrentFolder();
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

#ifndef _WIN32
  for (const std::string& mapping : options.drives) MapRootOption(station.fs, mapping);
  station.fs.SetBaseFolder(base);
#endif
  return station;
}

bool RefuseStation(const Station& station, const DateRange& range, FirstDayLog& first) {
  const std::string logs = station.baseDir + "Logs";
  if (!station.fs.DirectoryExists(logs)) {
    Tell("no playout installation at " + ShownPath(station, station.baseDir) + ": there is no folder " +
         ShownPath(station, logs));
    return true;
  }
  first = ReadFirstDayLog(station.fs, station.baseDir, range.from, range.to);
  if (!first.day) return false;
  // The first day log of the range tells.
  const std::string root = FirstUnmappedRoot(station.fs, *first.day);
  if (root.empty()) return false;
  const std::string path = ShownPath(station, first.day->path);
  if (root.size() == 2) {
    Tell("plays on drive " + root + " need --drive " + root.substr(0, 1) + "=DIR (" + path + " names them)");
  } else {
    Tell("plays on " + root + " need --drive '" + root + "=DIR' (" + path + " names them)");
  }
  return true;
}

CLI::Validator IsoDate() {
  return CLI::Validator(
      [](std::string& value) -> std::string {
        return ParseIsoDate(value) ? std::string() : "not a date of the form YYYY-MM-DD: " + value;
      },
      "YYYY-MM-DD");
}

void Tell(std::string_view utf8) {
  std::cerr << Recoded("tq8report: " + std::string(utf8), Encoding::kUtf8, Encoding::kStderr) << '\n'
            << std::flush;
}

bool WriteStandardOutput(std::string_view bytes, bool binary) {
#ifdef _WIN32
  if (binary) _setmode(_fileno(stdout), _O_BINARY);
#else
  (void)binary;
#endif
  std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  std::cout.flush();
  if (std::cout) return true;
  Tell("cannot write to standard output");
  return false;
}

bool WriteOutputFile(const Station& station, const std::string& name, const DateRange& range,
                     std::string_view bytes) {
  try {
    station.fs.Replace(WithRangeDays(name, range), bytes);
  } catch (const std::exception& e) {
    Tell(ErrorText(station, e));
    return false;
  }
  return true;
}

std::string ShownPath(const Station& station, std::string_view path) {
  // A playout path no mapping reaches keeps the day log's bytes, which are Windows-1250.
  const std::optional<std::string> native = station.fs.NativePath(path);
  return native ? NativeText(*native) : Recoded(path, Encoding::kPlayout, Encoding::kUtf8);
}

std::string ErrorText(const Station& station, const std::exception& e) {
  std::string text = e.what();
  const std::string* named = nullptr;  // the file an error names, shown as the station shows paths
  std::string root;                    // a root of the plays the text names, in the day log's bytes
  if (const auto* fileError = dynamic_cast<const FileError*>(&e)) named = &fileError->path();
  if (const auto* running = dynamic_cast<const ReportRunInProgress*>(&e)) named = &running->lockPath();
  if (const auto* refused = dynamic_cast<const ReportRefused*>(&e)) {
    named = &refused->path();
    root = refused->root().root;
  }
  // The text around the file: the program's words, and the root as the plays spell it.
  auto words = [&](std::string piece) {
    const std::string shown = Recoded(root, Encoding::kPlayout, Encoding::kNative);
    for (size_t at = root.empty() ? std::string::npos : piece.find(root); at != std::string::npos;
         at = piece.find(root, at + shown.size())) {
      piece.replace(at, root.size(), shown);
    }
    return NativeText(piece);
  };
  if (named) {
    const std::string& path = *named;
    if (const size_t at = text.find(path); !path.empty() && at != std::string::npos) {
      return words(text.substr(0, at)) + ShownPath(station, path) + words(text.substr(at + path.size()));
    }
  }
  return words(text);
}

}  // namespace tq8::cli
