// Producer write-backs into one large folder: a day log of N plays of N songs whose sidecars all lie
// in one folder and all ask for their producer to be filled in, so the run writes every one of them
// back. The cost should grow with N, not with its square (a folder listed again for each write-back
// would make it so). Arg: the songs; the second variant names the folder and the files in another
// letter case than they have on disk, so every name is found without regard to it.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "playlog/calendar.h"
#include "playlog/file_system.h"
#include "playlog/playout.h"
#include "rights/report_run.h"

namespace {

namespace stdfs = std::filesystem;

const tq8::Date kDay{2025, 3, 1};

void WriteFile(const stdfs::path& file, const std::string& bytes) {
  stdfs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

std::string SidecarText(int s) {
  return "[Settings]\r\nReport=1\r\nArtist=Artist " + std::to_string(s) + "\r\nSong=Title " + std::to_string(s) +
         "\r\nProducer=Unknown\r\nLength=180000\r\nOrigin=Label " + std::to_string(s % 40) + "\r\n";
}

void RunWriteBacks(benchmark::State& state, bool otherCase) {
  const int songs = static_cast<int>(state.range(0));
  std::random_device random;
  const stdfs::path root = stdfs::temp_directory_path() / ("tq8-write-back-bench-" + std::to_string(random()));
  const std::string base = root.string() + "/";
  tq8::FileSystem fs;
  fs.MapDrive('M', (root / "M").string());
  const stdfs::path folder = root / "M" / "Music";
  std::string log = "[Global]\r\nItems=" + std::to_string(songs) + "\r\n[Data]\r\n";
  for (int s = 0; s < songs; ++s) {
    const std::string n = std::to_string(s + 1);
    const std::string name = "Song " + std::to_string(s);
    log += "FileName_" + n + "=M:\\" + (otherCase ? "MUSIC\\SONG " + std::to_string(s) : "Music\\" + name) +
           ".mp3\r\nInterpret_" + n + "=Artist\r\nSong_" + n + "=Title\r\n";
  }
  WriteFile(*fs.NativePath(tq8::DayLogPath(base, kDay)), log);
  tq8::ReportResult result;
  for (auto _ : state) {
    state.PauseTiming();
    for (int s = 0; s < songs; ++s) WriteFile(folder / ("Song " + std::to_string(s) + ".ini"), SidecarText(s));
    state.ResumeTiming();
    tq8::ReportProgress quiet;
    result = tq8::RunReport({base, kDay, kDay}, fs, quiet, [&] { return (root / "report.prn").string(); });
    benchmark::DoNotOptimize(result.entries);
  }
  state.counters["write-backs"] = static_cast<double>(result.filledWriteBacks.size());
  stdfs::remove_all(root);
}

void BM_WriteBacksIntoOneFolder(benchmark::State& state) {
  RunWriteBacks(state, false);
}
BENCHMARK(BM_WriteBacksIntoOneFolder)->Arg(2000)->Arg(8000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_WriteBacksIntoOneFolderInAnotherLetterCase(benchmark::State& state) {
  RunWriteBacks(state, true);
}
BENCHMARK(BM_WriteBacksIntoOneFolderInAnotherLetterCase)
    ->Arg(2000)
    ->Arg(8000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
