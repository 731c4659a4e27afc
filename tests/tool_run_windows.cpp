// Starts a program straight through CreateProcess: a shell in between (as _popen would start) fails
// now and then under Wine to find or start it, and two starts at once from two threads may hand one
// child the other's pipe.
#include "tests/tool_run_windows.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <mutex>

namespace tq8::test {
namespace {

// Only the child's own ends may be inheritable while it starts, so starts are made one at a time.
std::mutex startLock;

struct Handle {
  HANDLE value = INVALID_HANDLE_VALUE;
  Handle() = default;
  explicit Handle(HANDLE h) : value(h) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { Close(); }
  void Close() {
    if (value != INVALID_HANDLE_VALUE && value != nullptr) CloseHandle(value);
    value = INVALID_HANDLE_VALUE;
  }
  bool Valid() const { return value != INVALID_HANDLE_VALUE && value != nullptr; }
};

}  // namespace

StartedRun RunCommandLine(const std::string& commandLine, const std::filesystem::path& workingDir,
                          const std::string& errFile) {
  // Wide, so that a folder's name with letters of any code page reaches the child as it is.
  std::wstring line(commandLine.size() + 1, L'\0');
  line.resize(static_cast<size_t>(MultiByteToWideChar(CP_ACP, 0, commandLine.data(),
                                                      static_cast<int>(commandLine.size()), line.data(),
                                                      static_cast<int>(line.size()))));
  return RunWideCommandLine(line, workingDir, errFile);
}

StartedRun RunWideCommandLine(std::wstring line, const std::filesystem::path& workingDir,
                              const std::string& errFile) {
  StartedRun run;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  Handle readEnd, writeEnd, input, error;
  PROCESS_INFORMATION process{};
  {
    const std::lock_guard lock(startLock);
    if (!CreatePipe(&readEnd.value, &writeEnd.value, &inherit, 0) ||
        !SetHandleInformation(readEnd.value, HANDLE_FLAG_INHERIT, 0)) {
      run.problem = "CreatePipe failed: " + std::to_string(GetLastError());
      return run;
    }
    input.value = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                              OPEN_EXISTING, 0, nullptr);
    error.value = CreateFileA(errFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (!input.Valid() || !error.Valid()) {
      run.problem = "cannot open NUL or " + errFile + ": " + std::to_string(GetLastError());
      return run;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input.value;
    startup.hStdOutput = writeEnd.value;
    startup.hStdError = error.value;
    const std::wstring folder = workingDir.wstring();
    // Under Wine on a busy machine a start now and then fails with an internal error before the
    // child exists; nothing of the child ran, so it is started again.
    DWORD failure = 0;
    for (int attempt = 0; attempt < 5; ++attempt) {
      std::wstring copy = line;  // CreateProcessW may write into its command line
      if (CreateProcessW(nullptr, copy.data(), nullptr, nullptr, TRUE, 0, nullptr,
                         folder.empty() ? nullptr : folder.c_str(), &startup, &process)) {
        failure = 0;
        break;
      }
      failure = GetLastError();
      if (failure != ERROR_INTERNAL_ERROR) break;
      Sleep(50);
    }
    if (failure != 0) {
      run.problem = "CreateProcess failed: " + std::to_string(failure);
      return run;
    }
    // The parent's copies go, so the pipe ends when the child ends.
    writeEnd.Close();
    input.Close();
    error.Close();
  }
  const Handle processHandle(process.hProcess), threadHandle(process.hThread);
  char buffer[4096];
  DWORD n = 0;
  while (ReadFile(readEnd.value, buffer, sizeof buffer, &n, nullptr) && n > 0) run.out.append(buffer, n);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  if (!GetExitCodeProcess(process.hProcess, &code)) {
    run.problem = "GetExitCodeProcess failed: " + std::to_string(GetLastError());
    return run;
  }
  run.started = true;
  run.exitCode = static_cast<int>(code);
  return run;
}

}  // namespace tq8::test
