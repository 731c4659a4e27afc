// The floors of the side-by-side comparison: reads every file named in LIST (one path a line) once,
// from start to end, and does nothing with the bytes. A missing file costs its failed open. With
// --stat-plays, the checked floor: then also one metadata call (FileSystem::StampNative) for every path
// in PLAYS, the sidecar of each play in play order, as a run must make to see each play's file as
// it is at that moment.
//
//   read_inputs LIST [--stat-plays PLAYS]
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "playlog/file_system.h"

namespace {

std::vector<std::string> PathsIn(const char* file) {
  std::vector<std::string> paths;
  std::ifstream list(file, std::ios::binary);
  for (std::string line; std::getline(list, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) paths.push_back(line);
  }
  return paths;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && !(argc == 4 && std::strcmp(argv[2], "--stat-plays") == 0)) {
    std::fprintf(stderr, "usage: read_inputs LIST [--stat-plays PLAYS]\n");
    return 2;
  }
  const std::vector<std::string> paths = PathsIn(argv[1]);
  const std::vector<std::string> plays = argc == 4 ? PathsIn(argv[3]) : std::vector<std::string>{};
  const tq8::FileSystem fs;
  const auto start = std::chrono::steady_clock::now();
  size_t bytes = 0, missing = 0, files = 0;
  for (const std::string& path : paths) {
    const tq8::FileSystem::ReadResult read = fs.Read(path);
    if (read.status != tq8::FileSystem::ReadStatus::kOk) ++missing;
    bytes += read.bytes.size();
  }
  for (const std::string& path : plays) {
    const std::optional<std::string> native = fs.NativePath(path);
    files += native && fs.StampNative(*native).kind == tq8::FileSystem::FileKind::kRegular;
  }
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::printf("%zu files, %zu bytes, %zu missing or unreadable", paths.size(), bytes, missing);
  if (argc == 4) std::printf("; %zu plays stamped, %zu of them files", plays.size(), files);
  std::printf(", %.1f ms\n", ms);
  return 0;
}
