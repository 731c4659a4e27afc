// The report run over a year of a busy station: 365 day logs of 600 plays of 4,000 songs, most with a
// sidecar and most of those reportable. Beside it, the floors: reading every input file once, and
// that with one metadata call for every play's sidecar.
#include <benchmark/benchmark.h>

#include "bench/station_fixture.h"
#include "rights/report_run.h"

namespace {

using tq8::bench::kDays;
using tq8::bench::kPlaysPerDay;
using tq8::bench::RunYear;
using tq8::bench::Station;
using tq8::bench::YearStation;

void BM_ReportRunOverAYear(benchmark::State& state) {
  const YearStation& station = Station();
  RunYear(station);  // the first run fills in the missing producers; every later run reads the same
  tq8::ReportResult result;
  for (auto _ : state) {
    result = RunYear(station);
    benchmark::DoNotOptimize(result.entries);
  }
  state.counters["entries"] = result.entries;
  state.counters["plays"] = kDays * kPlaysPerDay;
}
BENCHMARK(BM_ReportRunOverAYear)->Unit(benchmark::kMillisecond)->Iterations(5);

// The floor: every day log and every sidecar read from disk once, nothing parsed.
void BM_ReadEveryInputFileOnce(benchmark::State& state) {
  const YearStation& station = Station();
  size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (const std::string& path : station.dayLogs()) bytes += station.fs().Read(path).bytes.size();
    for (const std::string& path : station.sidecars()) bytes += station.fs().Read(path).bytes.size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_ReadEveryInputFileOnce)->Unit(benchmark::kMillisecond)->Iterations(5);

// The checked floor: every input read once, as above, and one metadata call for the sidecar of
// every play, which a run makes to see each play's file as it is at that moment.
void BM_CheckedFloor(benchmark::State& state) {
  const YearStation& station = Station();
  size_t bytes = 0, files = 0;
  for (auto _ : state) {
    bytes = files = 0;
    for (const std::string& path : station.dayLogs()) bytes += station.fs().Read(path).bytes.size();
    for (const std::string& path : station.sidecars()) bytes += station.fs().Read(path).bytes.size();
    for (const std::string& path : station.playedSidecars()) {
      // Exactly one call, also for a play without a sidecar (a run looks further for those).
      files += station.fs().StampNative(*station.fs().NativePath(path)).kind == tq8::FileSystem::FileKind::kRegular;
    }
    benchmark::DoNotOptimize(bytes);
    benchmark::DoNotOptimize(files);
  }
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
  state.counters["stamps"] = static_cast<double>(station.playedSidecars().size());
}
BENCHMARK(BM_CheckedFloor)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
