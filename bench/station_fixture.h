// A year of a busy station for the benchmarks: 365 day logs of 600 plays of 4,000 songs, most with a
// sidecar and most of those reportable, written once per process into a temporary folder.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "playlog/calendar.h"
#include "playlog/file_system.h"
#include "playlog/playout.h"
#include "rights/report_run.h"

namespace tq8::bench {

namespace stdfs = std::filesystem;

inline constexpr int kDays = 365;
inline constexpr int kPlaysPerDay = 600;
inline constexpr int kSongs = 4000;
inline const tq8::Date kFirstDay{2025, 1, 1};

inline std::string SongPath(int s) {
  return "M:\\Music\\Artist " + std::to_string(s % 900) + "\\Title " + std::to_string(s) + ".mp3";
}

// A station in a temporary folder, written once per process and removed at its end. The songs are
// on drive M:, mapped to the station's Music folder.
class YearStation {
 public:
  YearStation() {
    std::random_device random;
    root_ = stdfs::temp_directory_path() /
            ("tq8-station-bench-" + std::to_string(random()) + std::to_string(random()));
    base_ = root_.string() + "/";
    fs_.MapDrive('M', (root_ / "M").string());

    std::mt19937 rng(20250101);
    // Some songs are on air far more often than others, as in a rotation.
    std::discrete_distribution<int> bucket({50, 30, 20});
    std::uniform_int_distribution<int> hits(0, 199), current(200, 1199), catalogue(0, kSongs - 1);
    for (int day = 0; day < kDays; ++day) {
      const tq8::Date d = kFirstDay.AddDays(day);
      std::string log = "[Global]\r\nItems=" + std::to_string(kPlaysPerDay) + "\r\n[Data]\r\n";
      for (int i = 1; i <= kPlaysPerDay; ++i) {
        const int b = bucket(rng);
        const int s = b == 0 ? hits(rng) : b == 1 ? current(rng) : catalogue(rng);
        const std::string n = std::to_string(i);
        char played[40];
        std::snprintf(played, sizeof played, "%d.%d.%d %d:%02d:%02d", d.day, d.month, d.year, i * 144 / 3600,
                      i * 144 / 60 % 60, i * 144 % 60);
        log += "FileName_" + n + "=" + SongPath(s) + "\r\n";
        playedSidecars_.push_back(tq8::SidecarPath(SongPath(s)));
        log += "Interpret_" + n + "=Artist " + std::to_string(s % 900) + "\r\n";
        log += "Song_" + n + "=Title " + std::to_string(s) + "\r\n";
        log += "Album_" + n + "=Album " + std::to_string(s / 12) + "\r\n";
        if (s % 5 == 0) log += "Producer_" + n + "=Label " + std::to_string(s % 40) + "\r\n";
        log += "Length_" + n + "=" + std::to_string(150000 + s * 17) + "\r\n";
        log += "PlayedTime_" + n + "=" + played + "\r\n";
        log += "Card_" + n + "=Deck" + std::to_string(s % 8) + "\r\n";
      }
      Write(tq8::DayLogPath(base_, d), log);
    }
    // Nine songs in ten have a sidecar; of those, five in six are reportable. Every seventh has its
    // producer left "Unknown" with an Origin, so the first run fills it in.
    for (int s = 0; s < kSongs; ++s) {
      if (s % 10 == 9) continue;
      std::string text = "[Settings]\r\nReport=" + std::string(s % 6 == 5 ? "0" : "1") + "\r\n";
      text += "Artist=Artist " + std::to_string(s % 900) + "\r\nSong=Title " + std::to_string(s) + "\r\n";
      text += "Album=Album " + std::to_string(s / 12) + "\r\n";
      text += s % 7 == 0 ? "Producer=Unknown\r\n" : "Producer=Label " + std::to_string(s % 40) + "\r\n";
      text +=
          "Length=" + std::to_string(150000 + s * 17) + "\r\nOrigin=Label " + std::to_string(s % 40) + "\r\n";
      text += "CardName=Deck" + std::to_string(s % 8) +
              "\r\nCueIn=0\r\nCueOut=" + std::to_string(150000 + s * 17) +
              "\r\nFadeOut=4000\r\nBpm=" + std::to_string(80 + s % 60) + "\r\n";
      Write(tq8::SidecarPath(SongPath(s)), text);
      sidecars_.push_back(tq8::SidecarPath(SongPath(s)));
    }
    for (int day = 0; day < kDays; ++day) dayLogs_.push_back(tq8::DayLogPath(base_, kFirstDay.AddDays(day)));
  }
  ~YearStation() {
    std::error_code ec;
    stdfs::remove_all(root_, ec);
  }

  const std::string& base() const { return base_; }
  const tq8::FileSystem& fs() const { return fs_; }
  const std::vector<std::string>& dayLogs() const { return dayLogs_; }
  const std::vector<std::string>& sidecars() const { return sidecars_; }
  const std::vector<std::string>& playedSidecars() const { return playedSidecars_; }  // one per play
  std::string Output() const { return base_ + "selector.prn"; }

 private:
  void Write(const std::string& path, const std::string& bytes) const {
    const stdfs::path native = *fs_.NativePath(path);
    stdfs::create_directories(native.parent_path());
    std::ofstream(native, std::ios::binary) << bytes;
  }

  stdfs::path root_;
  std::string base_;
  tq8::FileSystem fs_;
  std::vector<std::string> dayLogs_;
  std::vector<std::string> sidecars_;
  std::vector<std::string> playedSidecars_;
};

// The one station of the process.
inline YearStation& Station() {
  static YearStation station;
  return station;
}

// The report run over the whole year, quietly, into the station's output file.
inline tq8::ReportResult RunYear(const YearStation& station) {
  tq8::ReportProgress quiet;
  return tq8::RunReport({station.base(), kFirstDay, kFirstDay.AddDays(kDays - 1)}, station.fs(), quiet,
                        [&] { return station.Output(); });
}

}  // namespace tq8::bench
