// The floor of the side-by-side comparison: reads every file named in LIST (one path a line) once,
// from start to end, and does nothing with the bytes. A missing file costs its failed open.
//
//   read_inputs LIST
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "playlog/file_system.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: read_inputs LIST\n");
    return 2;
  }
  std::vector<std::string> paths;
  std::ifstream list(argv[1], std::ios::binary);
  for (std::string line; std::getline(list, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) paths.push_back(line);
  }
  const tq8::FileSystem fs;
  const auto start = std::chrono::steady_clock::now();
  size_t bytes = 0, missing = 0;
  for (const std::string& path : paths) {
    const tq8::FileSystem::ReadResult read = fs.Read(path);
    if (read.status != tq8::FileSystem::ReadStatus::kOk) ++missing;
    bytes += read.bytes.size();
  }
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::printf("%zu files, %zu bytes, %zu missing or unreadable, %.1f ms\n", paths.size(), bytes, missing, ms);
  return 0;
}
