// The check of a year's range beside the report run over the same station. Both read the same files
// with the same readers; the check writes nothing, so it should cost no more than the run.
#include <benchmark/benchmark.h>

#include "bench/station_fixture.h"
#include "rights/check.h"
#include "rights/play_search.h"
#include "rights/report_run.h"

namespace {

using tq8::bench::kDays;
using tq8::bench::kFirstDay;
using tq8::bench::kPlaysPerDay;
using tq8::bench::RunYear;
using tq8::bench::Station;
using tq8::bench::YearStation;

// Runs first, on the station as written: its missing producers are still to be filled in.
void BM_CheckOverAYear(benchmark::State& state) {
  const YearStation& station = Station();
  const tq8::CheckRequest year{station.base(), kFirstDay, kFirstDay.AddDays(kDays - 1)};
  tq8::CheckResult result;
  for (auto _ : state) {
    result = tq8::RunCheck(year, station.fs());
    benchmark::DoNotOptimize(result.plays);
  }
  state.counters["plays"] = static_cast<double>(result.plays);
  state.counters["entries"] = result.entries;
  state.counters["findings"] = static_cast<double>(result.Findings());
  state.counters["fills"] = static_cast<double>(result.Section(tq8::CheckSection::kProducerFills).size());
}
BENCHMARK(BM_CheckOverAYear)->Unit(benchmark::kMillisecond)->Iterations(5);

// The search for a text over the same year reads through the same day loop; it should cost no more
// than the check.
void BM_FindOverAYear(benchmark::State& state) {
  const YearStation& station = Station();
  tq8::RegionalSettings rs;
  rs.shortDate = "d.M.yyyy";
  rs.longTime = "H:mm:ss";
  const tq8::PlaySearchRequest year{station.base(), kFirstDay, kFirstDay.AddDays(kDays - 1), "title 12", rs,
                                    tq8::DateTime{kFirstDay, 0, 0, 0}};
  tq8::PlaySearchResult result;
  tq8::ReportProgress quiet;
  for (auto _ : state) {
    result = tq8::SearchPlays(year, station.fs(), quiet);
    benchmark::DoNotOptimize(result.plays.data());
  }
  state.counters["plays"] = static_cast<double>(result.playsRead);
  state.counters["found"] = static_cast<double>(result.plays.size());
}
BENCHMARK(BM_FindOverAYear)->Unit(benchmark::kMillisecond)->Iterations(5);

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

}  // namespace
