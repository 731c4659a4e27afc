// A program run without a shell, for the tests that run the built tool in the Windows build.
#pragma once

#include <filesystem>
#include <string>

namespace tq8::test {

struct StartedRun {
  bool started = false;
  int exitCode = -1;
  std::string out;
  std::string problem;  // why it did not start or end
};

// Runs commandLine (quoted by the caller by the command-line rules, no shell) in workingDir (the
// current folder when empty), with no input, standard output read back and standard error written to
// errFile. The command line and errFile are in the ANSI code page; the folder goes as it is named.
StartedRun RunCommandLine(const std::string& commandLine, const std::filesystem::path& workingDir,
                          const std::string& errFile);
// The same with a command line of any letters.
StartedRun RunWideCommandLine(std::wstring commandLine, const std::filesystem::path& workingDir,
                              const std::string& errFile);

}  // namespace tq8::test
