// The shared day loop alone (the check's dry run, nothing written) with a chosen number of worker
// threads reading the day logs ahead, to find where threads pay off (natively and under Wine).
//
//   day_loop BASE FROM TO [--workers N]... [--drive X=DIR] [--repeats N]
//
// BASE ends with its separator; FROM and TO are YYYY-MM-DD. Prints the best time of each worker
// count (default: 0 and the machine's default).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "rights/report_walk.h"

namespace {

bool ParseDate(const char* text, tq8::Date& date) {
  return std::sscanf(text, "%d-%d-%d", &date.year, &date.month, &date.day) == 3 && date.IsValid();
}

}  // namespace

int main(int argc, char** argv) {
  tq8::DayLoopRange range;
  if (argc < 4 || !ParseDate(argv[2], range.from) || !ParseDate(argv[3], range.to)) {
    std::fprintf(stderr, "usage: day_loop BASE FROM TO [--workers N]... [--drive X=DIR] [--repeats N]\n");
    return 2;
  }
  range.baseDir = argv[1];
  tq8::FileSystem fs;
  std::vector<int> workers;
  int repeats = 3;
  for (int a = 4; a + 1 < argc; a += 2) {
    if (std::strcmp(argv[a], "--workers") == 0) workers.push_back(std::atoi(argv[a + 1]));
    if (std::strcmp(argv[a], "--repeats") == 0) repeats = std::max(1, std::atoi(argv[a + 1]));
    if (std::strcmp(argv[a], "--drive") == 0 && std::strlen(argv[a + 1]) > 2)
      fs.MapDrive(argv[a + 1][0], argv[a + 1] + 2);
  }
  if (workers.empty()) workers = {0, tq8::DefaultDayLogWorkers()};
  for (const int w : workers) {
    range.workers = w;
    double best = 1e300;
    size_t entries = 0;
    for (int r = 0; r < repeats; ++r) {
      tq8::ReportProgress progress;
      tq8::DayLoopVisitor visitor;
      const auto start = std::chrono::steady_clock::now();
      entries = tq8::WalkReportDays(range, fs, tq8::WriteBackMode::kDryRun, progress, visitor).size();
      best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::printf("%d workers: %zu entries, best of %d %.1f ms\n", w, entries, repeats, best);
  }
  return 0;
}
