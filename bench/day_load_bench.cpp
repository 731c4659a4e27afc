// The day load of a busy day: 2,000 plays of 700 songs, every song with its sidecar, and a card list.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "daily/day_load.h"
#include "playlog/calendar.h"
#include "playlog/file_system.h"
#include "playlog/regional.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPlays = 2000;
constexpr int kCards = 12;
const tq8::Date kDay{2026, 12, 24};

// A station in a temporary folder, written once per process and removed at its end.
class BenchStation {
 public:
  explicit BenchStation(bool sidecars) {
    std::random_device random;
    root_ =
        fs::temp_directory_path() / ("tq8-day-bench-" + std::to_string(random()) + std::to_string(random()));
    base_ = root_.string() + "/";
    fs::create_directories(root_ / "Logs/2026/12");
    fs::create_directories(root_ / "Music");

    std::string log = "[Global]\r\nItems=" + std::to_string(kPlays) + "\r\n[Data]\r\n";
    for (int i = 1; i <= kPlays; ++i) {
      const std::string n = std::to_string(i);
      const std::string song = std::to_string(i % 700);  // songs repeat over the day, as on air
      char played[32];
      std::snprintf(played, sizeof played, "24.12.2026 %d:%02d:%02d", (i * 43) / 3600 % 24,
                    (i * 43) / 60 % 60, (i * 43) % 60);
      log += "FileName_" + n + "=" + base_ + "Music\\Artist " + song + " - Title " + song + ".mp3\r\n";
      log += "Interpret_" + n + "=Artist " + song + "\r\nSong_" + n + "=Title " + song + "\r\n";
      log += "Album_" + n + "=Album " + song + "\r\nProducer_" + n + "=Unknown\r\n";
      log += "Length_" + n + "=" + std::to_string(180000 + i * 37) + "\r\n";
      log += "PlayedTime_" + n + "=" + played + "\r\n";
    }
    Write("Logs/2026/12/24.sng", log);

    if (sidecars) {
      for (int s = 0; s < 700; ++s) {
        const std::string song = std::to_string(s);
        Write("Music/Artist " + song + " - Title " + song + ".ini",
              "[Settings]\r\nReport=1\r\nArtist=Artist " + song + "\r\nSong=Title " + song +
                  "\r\nAlbum=Album " + song + "\r\nProducer=Label " + song +
                  "\r\nLength=" + std::to_string(200000 + s) + "\r\nOrigin=CZ\r\nCardName=Deck" +
                  std::to_string(s % kCards) + "\r\n");
      }
    }
    std::string cards = "[Cards]\r\n";
    for (int c = 0; c < kCards; ++c)
      cards += "Deck" + std::to_string(c) + "Name=Card " + std::to_string(c) + "\r\n";
    Write("Cards.ini", cards);
  }
  ~BenchStation() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  const std::string& base() const { return base_; }
  // The sidecar of play i, as a playout path.
  std::string Sidecar(int i) const {
    const std::string song = std::to_string(i % 700);
    return base_ + "Music\\Artist " + song + " - Title " + song + ".ini";
  }

 private:
  void Write(const std::string& relative, const std::string& bytes) const {
    std::ofstream(root_ / relative, std::ios::binary) << bytes;
  }

  fs::path root_;
  std::string base_;
};

void LoadBusyDay(benchmark::State& state, bool sidecars) {
  static BenchStation withSidecars(true);
  static BenchStation withoutSidecars(false);
  const BenchStation& station = sidecars ? withSidecars : withoutSidecars;
  const tq8::FileSystem fileSystem;
  const tq8::RegionalSettings rs;
  const tq8::DateTime now{kDay, 12, 0, 0};
  size_t rows = 0;
  for (auto _ : state) {
    tq8::DayLoad load = tq8::LoadDay(station.base(), kDay, rs, fileSystem, now);
    rows = load.rows.size();
    benchmark::DoNotOptimize(load.csv.data());
  }
  if (rows != kPlays) state.SkipWithError("the fixture did not load in full");
  state.counters["rows"] = static_cast<double>(rows);
}

void BM_DayLoad2000WithSidecars(benchmark::State& state) {
  LoadBusyDay(state, true);
}
void BM_DayLoad2000DayLogOnly(benchmark::State& state) {
  LoadBusyDay(state, false);
}

// What the file system alone costs the load with sidecars: the read of each play's sidecar (which
// also tells whether it exists), without any parsing.
void BM_SidecarFilesOnly2000(benchmark::State& state) {
  static BenchStation station(true);
  const tq8::FileSystem fileSystem;
  std::vector<std::string> paths;
  for (int i = 1; i <= kPlays; ++i) paths.push_back(station.Sidecar(i));
  size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (const std::string& path : paths) bytes += fileSystem.Read(path).bytes.size();
    benchmark::DoNotOptimize(bytes);
  }
  if (bytes == 0) state.SkipWithError("the fixture has no sidecars");
}

BENCHMARK(BM_DayLoad2000WithSidecars)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DayLoad2000DayLogOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SidecarFilesOnly2000)->Unit(benchmark::kMillisecond);

}  // namespace
