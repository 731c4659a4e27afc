// tq8report: the day list and the rights-society report from the command line.
#include <algorithm>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "cli/common.h"
#include "cli/tool.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

int main(int argc, char** argv) {
#ifdef __GLIBC__
  // A large file's bytes, read on a worker thread, go back to the system once parsed: without a fixed
  // threshold the allocator keeps them in each thread's arena, and memory grows with the workers.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
  // Ctrl+C or a stopped job leaves no temporary file of a write under way.
  tq8::FileSystem::RemoveTemporaryFilesOnSignals();
  CLI::App app;
  tq8::cli::CommandResult result;
  tq8::cli::DescribeTool(app, result);
  try {
    std::vector<std::string> args = tq8::cli::NativeArguments(argc, argv);
    tq8::cli::RefuseUnknownCommand(app, args);
    std::reverse(args.begin(), args.end());  // the order CLI11 takes them in
    app.parse(args);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return app.exit(e);  // --help, --version
    tq8::cli::Tell(Recoded(e.what(), tq8::cli::Encoding::kNative, tq8::cli::Encoding::kUtf8));
    return ExitCode(result.kind, tq8::cli::Outcome::kBadUsage);
  } catch (const std::exception& e) {
    // What no command caught itself ended it: a failure of the command that ran.
    tq8::cli::Tell(Recoded(e.what(), tq8::cli::Encoding::kNative, tq8::cli::Encoding::kUtf8));
    return ExitCode(result.kind, tq8::cli::Outcome::kFailure);
  }
  return ExitCode(result);
}
