// replace_writer FOLDER FILES [signals]: replaces FOLDER's song0.ini .. song<FILES-1>.ini in turn,
// round after round, each with that round's whole content (tests/replace_rounds.h), until it is
// stopped; the tests stop it at random moments. On POSIX the even files are reached as playout paths
// on a drive mapped to FOLDER (the producer write-back's way), the odd ones by their native names.
// With "signals" it removes its temporary file on SIGINT and SIGTERM as tq8report does.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "playlog/file_error.h"
#include "playlog/file_system.h"
#include "tests/replace_rounds.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: replace_writer FOLDER FILES [signals]\n");
    return 2;
  }
  const std::string folder = argv[1];
  const int files = std::atoi(argv[2]);
  if (argc > 3 && std::string_view(argv[3]) == "signals") tq8::FileSystem::RemoveTemporaryFilesOnSignals();
  tq8::FileSystem fs;
#ifndef _WIN32
  fs.MapDrive('D', folder);
#endif
  for (long round = 1;; ++round) {
    for (int i = 0; i < files; ++i) {
      const std::string name = "song" + std::to_string(i) + ".ini";
#ifdef _WIN32
      const std::string path = folder + "\\" + name;
#else
      const std::string path = i % 2 == 0 ? "D:\\" + name : folder + "/" + name;
#endif
      try {
        fs.Replace(path, tq8::test::RoundContent(round));
      } catch (const tq8::FileError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
      }
    }
  }
}
