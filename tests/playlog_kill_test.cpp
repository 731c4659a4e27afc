// Writers stopped at random moments while they replace files, hundreds of times: by a kill, which
// leaves no chance to clean up, and on POSIX by SIGINT and SIGTERM, which the writer answers by
// removing its temporary file. No file may be lost or cut short whatever the moment.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "playlog/file_system.h"
#include "tests/replace_rounds.h"
#include "tests/test_support.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace tq8 {
namespace {

namespace stdfs = std::filesystem;

using test::TempDir;

constexpr int kFiles = 6;

// A replace_writer process at work on a folder.
class Writer {
 public:
  Writer(const stdfs::path& folder, bool signals) {
    const std::string exe = TQ8_REPLACE_WRITER_EXE;
    const std::string files = std::to_string(kFiles);
#ifdef _WIN32
    std::string line = "\"" + exe + "\" \"" + folder.string() + "\" " + files;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    // Its errors go where this program's go.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION info{};
    // Under Wine on a busy machine a start now and then fails with an internal error before the
    // child exists: it is started again.
    for (int attempt = 0; attempt < 5 && !started_; ++attempt) {
      std::string copy = line;  // CreateProcessA may write into its command line
      started_ = CreateProcessA(exe.c_str(), copy.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                                &info) != 0;
      if (!started_ && GetLastError() != ERROR_INTERNAL_ERROR) break;
      if (!started_) Sleep(50);
    }
    if (started_) {
      CloseHandle(info.hThread);
      process_ = info.hProcess;
    }
    static_cast<void>(signals);
#else
    const std::string where = folder.string();
    std::vector<char*> argv = {const_cast<char*>(exe.c_str()), const_cast<char*>(where.c_str()),
                               const_cast<char*>(files.c_str())};
    if (signals) argv.push_back(const_cast<char*>("signals"));
    argv.push_back(nullptr);
    started_ = ::posix_spawn(&pid_, exe.c_str(), nullptr, nullptr, argv.data(), environ) == 0;
#endif
  }
  ~Writer() {
    if (started_ && !ended_) Stop(0);
  }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  bool started() const { return started_; }

  // Whether it ended by itself (it met an error it names on its standard error).
  bool Ended() const {
#ifdef _WIN32
    return WaitForSingleObject(process_, 0) == WAIT_OBJECT_0;
#else
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid_;
#endif
  }

  // Ends it: by a kill (0) or on POSIX by that signal; its wait status (POSIX) or exit code.
  int Stop(int signal) {
    ended_ = true;
#ifdef _WIN32
    static_cast<void>(signal);
    TerminateProcess(process_, 9);
    WaitForSingleObject(process_, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    CloseHandle(process_);
    return static_cast<int>(code);
#else
    ::kill(pid_, signal == 0 ? SIGKILL : signal);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    return status;
#endif
  }

 private:
  bool started_ = false;
  bool ended_ = false;
#ifdef _WIN32
  HANDLE process_ = nullptr;
#else
  pid_t pid_ = -1;
#endif
};

std::string SongName(int i) {
  return "song" + std::to_string(i) + ".ini";
}

// A file's bytes, read as the program reads (on Windows sharing the file with a rename over it, which
// a reader that does not share it would refuse the writer); nullopt when it is not there.
std::optional<std::string> ReadAsTheProgram(const TempDir& dir, const std::string& name) {
  FileSystem::ReadResult read = FileSystem().Read(dir.File(name));
  if (read.status != FileSystem::ReadStatus::kOk) return std::nullopt;
  return std::move(read.bytes);
}

// Waits until the writer has put a file in place, so that it is at work when it is stopped.
bool BeganWriting(const TempDir& dir, const Writer& writer) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < until && !writer.Ended()) {
    for (int i = 0; i < kFiles; ++i) {
      if (ReadAsTheProgram(dir, SongName(i)) != test::RoundContent(0)) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// What is wrong with the folder's files after a stop: "" when every one is there and whole.
std::string Damage(const TempDir& dir) {
  std::string damage;
  for (int i = 0; i < kFiles; ++i) {
    const std::optional<std::string> content = dir.Read(SongName(i));
    if (!content) {
      damage += " " + SongName(i) + " lost;";
    } else if (!test::IsWholeRound(*content)) {
      damage += " " + SongName(i) + " not whole;";
    }
  }
  return damage;
}

std::vector<std::string> TemporariesIn(const TempDir& dir) {
  std::vector<std::string> found;
  for (const std::string& name : dir.Names())
    if (name.starts_with("~tq8")) found.push_back(name);
  return found;
}

// Stops a new writer `stops` times, each at a random moment after it began writing (up to 20 ms,
// many writes on), checking the files after each stop. check(status) says what is wrong with how a
// stop ended the writer.
template <typename Check>
void StopAtRandomMoments(const TempDir& dir, int stops, int signal, bool signals, Check check) {
  for (int i = 0; i < kFiles; ++i) dir.Write(SongName(i), test::RoundContent(0));
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> delayUs(0, 20000);
  int losses = 0;
  for (int stop = 0; stop < stops; ++stop) {
    Writer writer(dir.path(), signals);
    ASSERT_TRUE(writer.started()) << TQ8_REPLACE_WRITER_EXE;
    ASSERT_TRUE(BeganWriting(dir, writer)) << "stop " << stop << ": the writer did not begin"
                                           << (writer.Ended() ? " (it ended by itself)" : "");
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
    const int status = writer.Stop(signal);
    check(status, stop);
    const std::string damage = Damage(dir);
    if (!damage.empty()) {
      ++losses;
      ADD_FAILURE() << "after stop " << stop << ":" << damage;
      if (losses == 3) return;
    }
    // The next writer starts from round 1 again, so the one before it is seen to begin.
    for (int i = 0; i < kFiles; ++i) dir.Write(SongName(i), test::RoundContent(0));
  }
}

// Kills at any moment lose no file, and the next writer's clean-up removes what the killed ones
// left; on Windows a leftover that may hold a whole file stays, and is named.
TEST(KilledWriter, NoFileIsLostWhateverTheMoment) {
  TempDir dir;
  StopAtRandomMoments(dir, 200, 0, false, [](int, int) {});
  FileSystem fs;
  fs.Replace(dir.File("other.ini"), "new");
  const std::vector<std::string> left = TemporariesIn(dir);
  std::vector<std::string> named;
  for (const std::string& name : left) {
    named.push_back(dir.File(name));
    EXPECT_TRUE(test::IsWholeRound(dir.Read(name).value_or(""))) << name << " stayed though it is not whole: "
                                                                 << dir.Read(name).value_or("").size() << " bytes";
  }
  EXPECT_EQ(fs.KeptLeftovers(), named);
#ifndef _WIN32
  EXPECT_EQ(left, std::vector<std::string>{});
#endif
  std::cout << "[          ] " << left.size() << " leftovers that may hold a whole file stayed\n";
}

#ifndef _WIN32
// SIGINT and SIGTERM at any moment: the writer removes its temporary file and ends by the signal.
TEST(SignalledWriter, LeavesNoTemporaryFileWhateverTheMoment) {
  for (const int signal : {SIGINT, SIGTERM}) {
    TempDir dir;
    StopAtRandomMoments(dir, 100, signal, true, [&](int status, int stop) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal)
          << "signal " << signal << ", stop " << stop << ", status " << status;
      const std::vector<std::string> left = TemporariesIn(dir);
      EXPECT_EQ(left, std::vector<std::string>{}) << "signal " << signal << ", stop " << stop;
    });
  }
}
#endif

}  // namespace
}  // namespace tq8
