// What the core tests share: temporary folders and stations in them, a file's bytes written and
// read back, a snapshot of everything under a folder, the report store read back, and runs of the
// built tq8report.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "playlog/calendar.h"
#include "playlog/file_error.h"
#include "playlog/file_system.h"
#include "playlog/ini_file.h"
#include "playlog/playout.h"
#include "playlog/text.h"

#if defined(TQ8REPORT_EXE) && !defined(_WIN32)
#include <sys/wait.h>
#endif
#if defined(TQ8REPORT_EXE) && defined(_WIN32)
#include "tests/tool_run_windows.h"
#endif
#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace tq8::test {

// ---------------------------------------------------------------------------------------------
// Files and folders

// Writes bytes to a file, creating its folders and replacing what it held.
inline void WriteFile(const std::filesystem::path& file, std::string_view bytes) {
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  EXPECT_TRUE(out.flush().good()) << "cannot write " << file;
}

// A file's bytes; nullopt when it cannot be opened.
inline std::optional<std::string> ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The names of what a folder holds, sorted.
inline std::vector<std::string> NamesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Takes every write right from a file or folder: the owner's too, so that a user (not root) is refused.
inline void RemoveWriteRights(const std::filesystem::path& path) {
  using std::filesystem::perms;
  std::filesystem::permissions(path, perms::owner_write | perms::group_write | perms::others_write,
                               std::filesystem::perm_options::remove);
}

#ifndef _WIN32
// A folder that refuses new files while its files stay writable: its write right taken (a user),
// or the immutable flag (root, which no right stops). Empty when done, else why not.
inline std::string RefuseNewFiles(const std::filesystem::path& folder, bool refuse) {
  if (::geteuid() != 0) {
    std::filesystem::permissions(
        folder,
        std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
            std::filesystem::perms::others_write,
        refuse ? std::filesystem::perm_options::remove : std::filesystem::perm_options::add);
    return "";
  }
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  int flags = 0;
  std::string why;
  if (fd < 0 || ::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
    why = "this file system has no immutable flag";
  } else {
    flags = refuse ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0) why = "the immutable flag cannot be set here";
  }
  if (fd >= 0) ::close(fd);
  return why;
}

#endif

// Gives a file the look of a temporary file that a writer ended before its content was whole: on
// Windows the writer's mark, the hidden attribute (without it a leftover may hold a whole file and
// stays); on POSIX every leftover is such a file already.
inline void MarkAsBeingWritten(const std::filesystem::path& file) {
#ifdef _WIN32
  EXPECT_NE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_HIDDEN), 0) << file;
#else
  static_cast<void>(file);
#endif
}

// A file that refuses to be opened for writing: its write rights taken (a user; on Windows the
// read-only attribute), or the immutable flag (root). Empty when done, else why not.
inline std::string MakeFileReadOnly(const std::filesystem::path& file, bool readOnly) {
  using std::filesystem::perms;
#ifndef _WIN32
  if (::geteuid() == 0) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK);
    int flags = 0;
    std::string why;
    if (fd < 0 || ::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
      why = "this file system has no immutable flag";
    } else {
      flags = readOnly ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
      if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0) why = "the immutable flag cannot be set here";
    }
    if (fd >= 0) ::close(fd);
    return why;
  }
#endif
  std::filesystem::permissions(file, perms::owner_write | perms::group_write | perms::others_write,
                               readOnly ? std::filesystem::perm_options::remove : std::filesystem::perm_options::add);
  return "";
}

// Every file under a folder with its bytes, and every folder under it, each named relative to it
// with "/" between the names.
struct FolderSnapshot {
  std::map<std::string, std::string> files;
  std::set<std::string> folders;
  bool operator==(const FolderSnapshot&) const = default;
};

inline FolderSnapshot SnapshotOf(const std::filesystem::path& root) {
  FolderSnapshot snapshot;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const std::string name = std::filesystem::relative(entry.path(), root).generic_string();
    if (entry.is_directory()) {
      snapshot.folders.insert(name);
    } else if (entry.is_regular_file()) {
      snapshot.files[name] = ReadFile(entry.path()).value_or("<unreadable>");
    } else {
      snapshot.files[name] = "<no plain file>";  // a pipe is not opened: that would wait for a writer
    }
  }
  return snapshot;
}

// Names, sizes and a hash of the bytes: enough to see what differs, without megabytes in the log.
inline void PrintTo(const FolderSnapshot& snapshot, std::ostream* out) {
  *out << "{";
  for (const auto& [name, bytes] : snapshot.files) {
    uint32_t hash = 2166136261u;  // FNV-1a
    for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    *out << "\n  " << name << " (" << bytes.size() << " bytes, #" << std::hex << hash << std::dec << ")";
  }
  for (const std::string& name : snapshot.folders) *out << "\n  " << name << "/";
  *out << "\n}";
}

// A folder of its own under the system's temporary folder, removed with all it holds when the
// object goes, read-only files and folders included.
class TempDir {
 public:
  explicit TempDir(std::string_view label = "test") {
    static std::atomic<unsigned> serial{0};
    std::random_device random;
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    // Several test programs may run at once: take a name that this call creates, not one it finds.
    do {
      path_ = std::filesystem::temp_directory_path() /
              ("tq8-" + std::string(label) + "-" + std::to_string(random()) + "-" +
               std::to_string(static_cast<long long>(stamp)) + "-" + std::to_string(serial++));
    } while (!std::filesystem::create_directories(path_));
  }
  ~TempDir() {
    namespace stdfs = std::filesystem;
    std::error_code ec;
    stdfs::permissions(path_, stdfs::perms::owner_all, stdfs::perm_options::add, ec);
    for (auto it = stdfs::recursive_directory_iterator(path_, ec);
         it != stdfs::recursive_directory_iterator(); it.increment(ec)) {
      stdfs::permissions(it->path(), stdfs::perms::owner_all, stdfs::perm_options::add, ec);
    }
    stdfs::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The native name of a file or folder in it; relative may hold "/".
  std::string File(std::string_view relative) const { return (path_ / relative).string(); }
  // The name a day log gives a file in it: on POSIX on the drive M:, which fs is mapped to this
  // folder for; on Windows its native name.
  std::string Playout(FileSystem& fs, std::string_view relative) const {
#ifndef _WIN32
    fs.MapDrive('M', path_.string());
    std::string path = "M:\\" + std::string(relative);
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
#else
    static_cast<void>(fs);
    return File(relative);
#endif
  }

  // Returns the file's native name.
  std::string Write(std::string_view relative, std::string_view bytes) const {
    WriteFile(path_ / relative, bytes);
    return File(relative);
  }
  std::optional<std::string> Read(std::string_view relative) const { return ReadFile(path_ / relative); }
  std::vector<std::string> Names(std::string_view relative = "") const { return NamesIn(path_ / relative); }
  FolderSnapshot Snapshot() const { return SnapshotOf(path_); }

 private:
  std::filesystem::path path_;
};

// ---------------------------------------------------------------------------------------------
// Stations

// Text of INI lines, each followed by CR LF as the playout system writes them.
inline std::string IniText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// A sidecar from the lines of its Settings section.
inline std::string SidecarText(const std::vector<std::string>& settingsLines) {
  return "[Settings]\r\n" + IniText(settingsLines);
}

// One record of a day log: the audio file's playout path and what the day log says of it.
struct Play {
  Play(std::string path_, std::string performer_ = "", std::string title_ = "",
       std::optional<std::string> producer_ = {}, std::string playedTime_ = "")
      : path(std::move(path_)),
        performer(std::move(performer_)),
        title(std::move(title_)),
        producer(std::move(producer_)),
        playedTime(std::move(playedTime_)) {}
  std::string path;
  std::string performer;                // Interpret_i
  std::string title;                    // Song_i
  std::optional<std::string> producer;  // Producer_i, left out when not given
  std::string playedTime;               // PlayedTime_i, left out when empty
};

inline std::string DayLogText(const std::vector<Play>& plays) {
  std::string text = "[Global]\r\nItems=" + std::to_string(plays.size()) + "\r\n[Data]\r\n";
  for (size_t i = 0; i < plays.size(); ++i) {
    const Play& play = plays[i];
    const std::string n = std::to_string(i + 1);
    text += "FileName_" + n + "=" + play.path + "\r\nInterpret_" + n + "=" + play.performer + "\r\nSong_" +
            n + "=" + play.title + "\r\n";
    if (play.producer) text += "Producer_" + n + "=" + *play.producer + "\r\n";
    if (!play.playedTime.empty()) text += "PlayedTime_" + n + "=" + play.playedTime + "\r\n";
  }
  return text;
}

// A playout installation in a temporary folder, with its Logs and Music folders. BaseDir is that
// folder followed by its separator; the station's files are named by playout paths (BaseDir and
// backslash-separated names), and relative native names go through dir(). Day logs name songs on
// the drive S:, which on POSIX is mapped to the folder (on Windows they lie under BaseDir).
class TempStation {
 public:
  explicit TempStation(std::string_view label = "station")
      : dir_(label),
        base_(dir_.path().string() + static_cast<char>(std::filesystem::path::preferred_separator)) {
    std::filesystem::create_directories(dir_.path() / "Logs");
    std::filesystem::create_directories(dir_.path() / "Music");
#ifndef _WIN32
    fs_.MapDrive('S', dir_.path().string());
    fs_.SetBaseFolder(dir_.path().string());
#endif
  }

  const TempDir& dir() const { return dir_; }
  const std::filesystem::path& root() const { return dir_.path(); }
  const std::string& base() const { return base_; }
  const FileSystem& fs() const { return fs_; }

  std::string Music(std::string_view name) const { return SongsPrefix() + "Music\\" + std::string(name); }
#ifndef _WIN32
  // What the playout paths of the station's songs begin with.
  static std::string SongsPrefix() { return "S:\\"; }
  // The tq8report option that maps their drive, with a blank in front.
  std::string DriveOption() const { return " --drive \"S=" + dir_.path().string() + "\""; }
#else
  std::string SongsPrefix() const { return base_; }
  std::string DriveOption() const { return ""; }
#endif
  std::string Song(std::string_view name) const { return Music(name) + ".mp3"; }
  std::string Store() const { return ReportStorePath(base_); }
  std::string Output() const { return base_ + "selector.prn"; }
  std::filesystem::path Native(const std::string& playoutPath) const {
    return std::filesystem::path(fs_.NativePath(playoutPath).value());
  }

  void Write(const std::string& playoutPath, std::string_view bytes) const {
    WriteFile(Native(playoutPath), bytes);
  }
  std::optional<std::string> Read(const std::string& playoutPath) const {
    return ReadFile(Native(playoutPath));
  }
  void DayLog(const Date& day, const std::vector<Play>& plays) const {
    Write(DayLogPath(base_, day), DayLogText(plays));
  }
  void Sidecar(const std::string& songPath, const std::vector<std::string>& settingsLines) const {
    Write(SidecarPath(songPath), SidecarText(settingsLines));
  }
  FolderSnapshot Snapshot() const { return dir_.Snapshot(); }

  // Takes the write rights from a file and, on POSIX, from its folder, so that replacing it and
  // deleting it are refused where the system enforces rights. False when it can still be replaced.
  bool MakeUnwritable(const std::string& playoutPath) const {
    const std::filesystem::path native = Native(playoutPath);
    RemoveWriteRights(native);
#ifndef _WIN32
    RemoveWriteRights(native.parent_path());
#endif
    try {
      fs_.Replace(playoutPath, Read(playoutPath).value_or(""));
    } catch (const FileError&) {
      return true;
    }
    return false;
  }
  void MakeWritable(const std::string& playoutPath) const {
    using std::filesystem::perms;
    const std::filesystem::path native = Native(playoutPath);
    std::filesystem::permissions(native.parent_path(), perms::owner_all, std::filesystem::perm_options::add);
    std::filesystem::permissions(native, perms::owner_read | perms::owner_write,
                                 std::filesystem::perm_options::add);
  }

 private:
  TempDir dir_;
  std::string base_;
  FileSystem fs_;
};

// One entry of the report store as the file holds it; "<missing>" and -1 for keys it lacks.
struct StoredEntry {
  std::string fileName, performer, title, producer, length;
  int32_t counter = 0;
  bool operator==(const StoredEntry&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const StoredEntry& e) {
  return out << "{" << e.fileName << " | " << e.performer << " | " << e.title << " | " << e.producer << " | "
             << e.length << " | " << e.counter << "}";
}

// The report store read afresh from its file.
inline std::vector<StoredEntry> StoredEntries(const FileSystem& fs, const std::string& storePath) {
  IniFile store(fs, storePath);
  std::vector<StoredEntry> entries;
  const int32_t items = store.ReadInteger("Global", "Items", 0);
  for (int32_t k = 1; k <= items; ++k) {
    auto text = [&](const char* prefix) {
      return store.ReadString("Data", IndexedKey(prefix, k), "<missing>");
    };
    entries.push_back({text("FileName_"), text("Interpret_"), text("Song_"), text("Producer_"),
                       text("Length_"), store.ReadInteger("Data", IndexedKey("Counter_", k), -1)});
  }
  return entries;
}

inline std::vector<StoredEntry> StoredEntries(const TempStation& station) {
  return StoredEntries(station.fs(), station.Store());
}

// ---------------------------------------------------------------------------------------------
// The built command-line tool

#ifdef TQ8REPORT_EXE

struct ToolRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

#ifndef _WIN32
// The locale variables a scheduled job may run with (LC_ALL, LC_TIME, LANG), put back as they were
// when the object goes.
class LocaleVariables {
 public:
  LocaleVariables() {
    for (const char* name : kNames) {
      const char* value = std::getenv(name);
      saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
  }
  ~LocaleVariables() {
    for (size_t k = 0; k < saved_.size(); ++k) SetOne(kNames[k], saved_[k] ? saved_[k]->c_str() : nullptr);
  }
  LocaleVariables(const LocaleVariables&) = delete;
  LocaleVariables& operator=(const LocaleVariables&) = delete;

  // Each value, or unset for nullptr.
  static void Set(const char* lcAll, const char* lcTime, const char* lang) {
    const char* values[] = {lcAll, lcTime, lang};
    for (size_t k = 0; k < 3; ++k) SetOne(kNames[k], values[k]);
  }

 private:
  static constexpr const char* kNames[] = {"LC_ALL", "LC_TIME", "LANG"};
  static void SetOne(const char* name, const char* value) {
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  std::vector<std::optional<std::string>> saved_;
};
#endif

inline std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

// The tool's refusal of a range that ends before it starts, in the bytes it prints: UTF-8 natively,
// the ANSI code page 1250 under Wine.
inline std::string ReversedRangeMessage() {
#ifdef _WIN32
  return "tq8report: Zadan\xe9 datum DO je men\x9a\xed, ne\x9e datum OD.";
#else
  return "tq8report: " + std::string(tq8::kReversedRangeText);
#endif
}

// Runs the built tq8report with args (quoted by the caller where needed), in workingDir when one is
// given. Standard output comes through a pipe; standard error through a file of its own, outside
// every folder a test looks at. On Windows it starts without a shell and its standard error is read
// as text, so its CR LF become LF.
inline ToolRun RunTq8report(const std::string& args, const std::filesystem::path& workingDir = {}) {
  std::string exe = TQ8REPORT_EXE;
  const TempDir errFolder("stderr");
  const std::filesystem::path errFile = errFolder.path() / "stderr.txt";
  ToolRun run;
#ifdef _WIN32
  if (!exe.empty() && exe[0] == '/') exe = "Z:" + exe;  // the build's Unix path, seen from Wine
  std::replace(exe.begin(), exe.end(), '/', '\\');
  const std::string command = Quoted(exe) + " " + args;
  StartedRun started = RunCommandLine(command, workingDir, errFile.string());
  if (!started.started) {
    ADD_FAILURE() << "cannot run " << command << ": " << started.problem;
    return run;
  }
  run.out = std::move(started.out);
  run.exitCode = started.exitCode;
#else
  const std::string cd = workingDir.empty() ? "" : "cd " + Quoted(workingDir.string()) + " && ";
  const std::string command = cd + Quoted(exe) + " " + args + " 2>" + Quoted(errFile.string());
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    ADD_FAILURE() << "cannot start " << command;
    return run;
  }
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.out.append(buffer, n);
  const int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
  run.err = ReadFile(errFile).value_or("");
#ifdef _WIN32
  std::string err;
  for (size_t i = 0; i < run.err.size(); ++i) {
    if (run.err[i] != '\r' || i + 1 == run.err.size() || run.err[i + 1] != '\n') err += run.err[i];
  }
  run.err = std::move(err);
#endif
  return run;
}

#endif  // TQ8REPORT_EXE

}  // namespace tq8::test
