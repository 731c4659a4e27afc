// What reading a day log costs: one parse at the first access, then a hash lookup per key, so
// reading every key of a 2,000-record day log costs about as much as the parse alone. And what
// the report store's deferred writes cost per write as the store grows.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "playlog/ini_document.h"
#include "playlog/ini_file.h"
#include "playlog/ini_records.h"

namespace tq8 {
namespace {

namespace stdfs = std::filesystem;

constexpr int kRecords = 2000;
const char* const kKeys[] = {"FileName_", "Interpret_", "Song_",      "Album_",
                             "Producer_", "Length_",    "PlayedTime_"};

class DayLogFile {
 public:
  DayLogFile() {
    std::random_device rd;
    dir_ = stdfs::temp_directory_path() / ("tq8-bench-" + std::to_string(rd()));
    stdfs::create_directories(dir_);
    path_ = (dir_ / "05.sng").string();
    std::string text = "[Global]\r\nItems=" + std::to_string(kRecords) + "\r\n[Data]\r\n";
    for (int i = 1; i <= kRecords; ++i) {
      const std::string n = std::to_string(i);
      text += "FileName_" + n + "=D:\\Music\\Artist " + n + "\\Album\\" + n + " - Song title.mp3\r\n";
      text += "Interpret_" + n + "=Artist " + n + "\r\n";
      text += "Song_" + n + "=Song title number " + n + "\r\n";
      text += "Album_" + n + "=Album " + n + "\r\n";
      text += "Producer_" + n + "=Unknown\r\n";
      text += "Length_" + n + "=" + std::to_string(180000 + i * 37) + "\r\n";
      text += "PlayedTime_" + n + "=5.3.2010 " + std::to_string(i % 24) + ":" + std::to_string(10 + i % 50) +
              ":00\r\n";
    }
    std::ofstream(path_, std::ios::binary) << text;
    bytes_ = text.size();
  }
  ~DayLogFile() {
    std::error_code ec;
    stdfs::remove_all(dir_, ec);
  }
  const std::string& path() const { return path_; }
  const stdfs::path& dir() const { return dir_; }
  size_t bytes() const { return bytes_; }

 private:
  stdfs::path dir_;
  std::string path_;
  size_t bytes_ = 0;
};

const DayLogFile& DayLog() {
  static const DayLogFile file;
  return file;
}

// (a) Open and one read: the file is read and parsed once.
void BM_DayLogParse(benchmark::State& state) {
  FileSystem fs;
  for (auto _ : state) {
    IniFile ini(fs, DayLog().path());
    benchmark::DoNotOptimize(ini.ReadString("Global", "Items", ""));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * DayLog().bytes()));
}
BENCHMARK(BM_DayLogParse)->Unit(benchmark::kMillisecond);

// (b) Open and read every key of every record, one ReadString per key, as the day list does.
void BM_DayLogReadEveryKey(benchmark::State& state) {
  FileSystem fs;
  for (auto _ : state) {
    IniFile ini(fs, DayLog().path());
    const int items = ini.ReadInteger("Global", "Items", 0);
    for (int i = 1; i <= items; ++i) {
      const std::string n = std::to_string(i);
      for (const char* key : kKeys) benchmark::DoNotOptimize(ini.ReadString("Data", key + n, ""));
    }
  }
  state.SetItemsProcessed(state.iterations() * kRecords * 7);
}
BENCHMARK(BM_DayLogReadEveryKey)->Unit(benchmark::kMillisecond);

// The lookups of (b) alone, on a file already parsed.
void BM_DayLogLookupsOnly(benchmark::State& state) {
  FileSystem fs;
  IniFile ini(fs, DayLog().path());
  ini.ReadString("Global", "Items", "");
  for (auto _ : state) {
    for (int i = 1; i <= kRecords; ++i) {
      const std::string n = std::to_string(i);
      for (const char* key : kKeys) benchmark::DoNotOptimize(ini.ReadString("Data", key + n, ""));
    }
  }
  state.SetItemsProcessed(state.iterations() * kRecords * 7);
}
BENCHMARK(BM_DayLogLookupsOnly)->Unit(benchmark::kMillisecond);

// Read and take every record's texts as the day-log workers do: one pass over the bytes, no table
// of the keys.
void BM_DayLogOnePass(benchmark::State& state) {
  FileSystem fs;
  const std::string_view prefixes[] = {kKeys[0], kKeys[1], kKeys[2], kKeys[3], kKeys[4], kKeys[5], kKeys[6]};
  for (auto _ : state) {
    const FileSystem::ReadResult read = fs.Read(DayLog().path());
    benchmark::DoNotOptimize(ReadRecordsInOnePass(read.bytes, "Data", prefixes, "Global", "Items"));
  }
  state.SetItemsProcessed(state.iterations() * kRecords * 7);
}
BENCHMARK(BM_DayLogOnePass)->Unit(benchmark::kMillisecond);

// The document against a plain table, both over the day log's bytes in memory: parse, then read
// every key of every record. The plain table is what a straightforward reader builds: a
// std::unordered_map from the lower-cased section and key to the value, the first of a key kept.
// The document keeps the bytes and indexes them, 20 bytes a key in one array; the table allocates a
// node, a key and a value for each.
struct InMemoryDayLog {
  std::string text;
  std::vector<std::string> keys;  // FileName_1 ... PlayedTime_2000
};
const InMemoryDayLog& DayLogInMemory() {
  static const InMemoryDayLog log = [] {
    InMemoryDayLog l;
    l.text = FileSystem().Read(DayLog().path()).bytes;
    for (int i = 1; i <= kRecords; ++i)
      for (const char* key : kKeys) l.keys.push_back(key + std::to_string(i));
    return l;
  }();
  return log;
}

void BM_DocumentParseAndRead(benchmark::State& state) {
  const InMemoryDayLog& log = DayLogInMemory();
  for (auto _ : state) {
    const IniDocument doc(log.text);
    for (const std::string& key : log.keys) benchmark::DoNotOptimize(doc.Find("Data", key));
  }
  state.SetItemsProcessed(state.iterations() * kRecords * 7);
}
BENCHMARK(BM_DocumentParseAndRead)->Unit(benchmark::kMillisecond);

std::string Lowered(std::string_view section, std::string_view key) {
  std::string k;
  k.reserve(section.size() + 1 + key.size());
  for (const char c : section) k += AsciiLower(c);
  k += '\n';
  for (const char c : key) k += AsciiLower(c);
  return k;
}

void BM_PlainMapParseAndRead(benchmark::State& state) {
  const InMemoryDayLog& log = DayLogInMemory();
  for (auto _ : state) {
    std::unordered_map<std::string, std::string> table;
    std::string_view rest(log.text), section;
    while (!rest.empty()) {
      const size_t end = std::min(rest.size(), rest.find_first_of("\r\n"));
      const std::string_view line = ini::Trim(rest.substr(0, end));
      rest.remove_prefix(std::min(rest.size(), end + 1));
      if (line.empty()) continue;
      if (line.front() == '[') {
        section = ini::NameOf(line.substr(1, line.rfind(']') - 1));
        continue;
      }
      const size_t eq = line.find('=');
      if (eq == std::string_view::npos) continue;
      table.try_emplace(Lowered(section, ini::NameOf(line.substr(0, eq))),
                        ini::CutView(ini::ReadableValue(line.substr(eq + 1))));
    }
    for (const std::string& key : log.keys) benchmark::DoNotOptimize(table.find(Lowered("Data", key)));
  }
  state.SetItemsProcessed(state.iterations() * kRecords * 7);
}
BENCHMARK(BM_PlainMapParseAndRead)->Unit(benchmark::kMillisecond);

// The report store: per new entry, Items is replaced and six keys are appended to the last
// section, all deferred, then one Flush. The time per write stays flat as the store grows.
void BM_ReportStoreDeferredWrites(benchmark::State& state) {
  FileSystem fs;
  const int entries = static_cast<int>(state.range(0));
  const std::string path = (DayLog().dir() / "report.dat").string();
  for (auto _ : state) {
    IniFile store(fs, path);
    store.SetDeferredWrites(true);
    for (int e = 1; e <= entries; ++e) {
      const std::string n = std::to_string(e);
      store.WriteInteger("Global", "Items", e);
      store.WriteString("Data", "FileName_" + n, "D:\\Music\\Artist\\" + n + ".mp3");
      store.WriteString("Data", "Interpret_" + n, "Artist " + n);
      store.WriteString("Data", "Song_" + n, "Song " + n);
      store.WriteString("Data", "Producer_" + n, "Arcona Records");
      store.WriteString("Data", "Length_" + n, "0:04:05");
      store.WriteInteger("Data", "Counter_" + n, 1);
    }
    store.Flush();
    state.PauseTiming();
    fs.Delete(path);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * entries * 7);
}
BENCHMARK(BM_ReportStoreDeferredWrites)->Arg(1000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

// The report store's flush at the end of a day: a store of 3,000 entries, 600 plays of the day
// counted, then the whole file written out (serialised, written, synced, renamed).
void BM_ReportStoreDailyFlush(benchmark::State& state) {
  FileSystem fs;
  constexpr int kEntries = 3000;
  const std::string path = (DayLog().dir() / "daily.dat").string();
  fs.Delete(path);
  IniFile store(fs, path);
  store.SetDeferredWrites(true);
  for (int e = 1; e <= kEntries; ++e) {
    const std::string n = std::to_string(e);
    store.WriteInteger("Global", "Items", e);
    store.WriteString("Data", "FileName_" + n, "D:\\Music\\Artist " + n + "\\Song title " + n + ".mp3");
    store.WriteString("Data", "Interpret_" + n, "Artist " + n);
    store.WriteString("Data", "Song_" + n, "Song title " + n);
    store.WriteString("Data", "Producer_" + n, "Arcona Records");
    store.WriteString("Data", "Length_" + n, "0:04:05");
    store.WriteInteger("Data", "Counter_" + n, 1);
  }
  store.Flush();
  int counter = 1;
  for (auto _ : state) {
    ++counter;
    for (int play = 0; play < 600; ++play) {
      store.WriteInteger("Data", "Counter_" + std::to_string(play * 5 % kEntries + 1), counter);
    }
    store.Flush();
  }
  fs.Delete(path);
}
BENCHMARK(BM_ReportStoreDailyFlush)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tq8
