// Runs a command several times and prints what each run cost the machine: wall time, CPU time (user
// and system, of the command and its threads) and peak resident memory, then the median and range of
// each. Standard output of the command goes to --stdout FILE (default /dev/null); its standard error
// stays. The affinity of this process (taskset) is the command's.
//
//   run_timed [--runs N] [--stdout FILE] -- COMMAND [ARGS...]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Run {
  double wallMs, cpuMs;
  long peakKb;
};

double Ms(const timeval& t) {
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_usec) / 1000.0;
}

bool RunOnce(char** command, const char* out, Run& run) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    const int fd = open(out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) _exit(126);
    execvp(command[0], command);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return false;
  run.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  run.cpuMs = Ms(usage.ru_utime) + Ms(usage.ru_stime);
  run.peakKb = usage.ru_maxrss;
  if (!WIFEXITED(status) || WEXITSTATUS(status) >= 2) {
    std::fprintf(stderr, "run_timed: %s ended with status %d\n", command[0], status);
    return false;
  }
  return true;
}

template <typename T>
void Summary(const char* what, std::vector<T> values, const char* unit) {
  std::sort(values.begin(), values.end());
  const T median = values[values.size() / 2];
  std::printf("%s median %.1f %s (%.1f-%.1f)\n", what, static_cast<double>(median), unit,
              static_cast<double>(values.front()), static_cast<double>(values.back()));
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  const char* out = "/dev/null";
  int a = 1;
  for (; a < argc && std::strcmp(argv[a], "--") != 0; ++a) {
    if (std::strcmp(argv[a], "--runs") == 0 && a + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++a]));
    } else if (std::strcmp(argv[a], "--stdout") == 0 && a + 1 < argc) {
      out = argv[++a];
    } else {
      break;
    }
  }
  if (a >= argc - 1 || std::strcmp(argv[a], "--") != 0) {
    std::fprintf(stderr, "usage: run_timed [--runs N] [--stdout FILE] -- COMMAND [ARGS...]\n");
    return 2;
  }
  char** command = argv + a + 1;
  std::vector<double> wall, cpu;
  std::vector<long> peak;
  for (int r = 0; r < runs; ++r) {
    Run run{};
    if (!RunOnce(command, out, run)) return 1;
    std::printf("run %d: %.1f ms wall, %.1f ms CPU, %ld KB peak\n", r + 1, run.wallMs, run.cpuMs, run.peakKb);
    wall.push_back(run.wallMs);
    cpu.push_back(run.cpuMs);
    peak.push_back(run.peakKb);
  }
  Summary("wall", wall, "ms");
  Summary("cpu", cpu, "ms");
  Summary("peak", peak, "KB");
  return 0;
}
