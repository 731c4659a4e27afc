// The Windows system calls through which the file-system layer (file_system_windows.cpp) reaches the
// disk, in one table: a test puts in a table of its own that fails one call as a full disk, a refused
// right or a lost share would, or changes a file between two calls as another program would, and
// passes every other call on to the system's. Not for use outside the layer and its tests.
//
// The table is read without a lock, also on the day-log workers' threads: a test puts its own in
// (ScopedSystemCalls) before it starts anything that reaches the file system from another thread,
// and the old one comes back only after those threads have ended.
#pragma once

#include <windows.h>

namespace tq8::file_system_detail {

struct SystemCalls {
  // Opening: reads and locks by the ANSI path as given, writes by the wide names built from it.
  decltype(&::CreateFileA) createFileA;
  decltype(&::CreateFileW) createFileW;
  // The bytes of an open file.
  decltype(&::ReadFile) readFile;
  decltype(&::WriteFile) writeFile;
  decltype(&::SetEndOfFile) setEndOfFile;
  decltype(&::FlushFileBuffers) flushFileBuffers;
  // Looks by name.
  decltype(&::GetFileAttributesA) getFileAttributesA;
  decltype(&::GetFileAttributesW) getFileAttributesW;
  decltype(&::GetFileAttributesExA) getFileAttributesExA;
  // Folder listings: the case lookups' (ANSI) and the leftover clean-up's (wide).
  decltype(&::FindFirstFileA) findFirstFileA;
  decltype(&::FindNextFileA) findNextFileA;
  decltype(&::FindFirstFileW) findFirstFileW;
  decltype(&::FindNextFileW) findNextFileW;
  // Putting in place and removing: the rename by handle, a removal through a handle and a file's
  // attributes all go through SetFileInformationByHandle (its class tells which).
  decltype(&::SetFileInformationByHandle) setFileInformationByHandle;
  decltype(&::MoveFileExW) moveFileExW;
  decltype(&::DeleteFileA) deleteFileA;
  decltype(&::DeleteFileW) deleteFileW;
  // The byte-range locks of the report run and of a writer's temporary file.
  decltype(&::LockFileEx) lockFileEx;
  // Where an open file's links lead (the confined write-back's check).
  decltype(&::GetFinalPathNameByHandleW) getFinalPathNameByHandleW;
};

// The system's own calls.
extern const SystemCalls kSystemCalls;

// The table in use: kSystemCalls unless a ScopedSystemCalls put another in.
extern const SystemCalls* systemCalls;
inline const SystemCalls& Sys() {
  return *systemCalls;
}

// Puts a copy of calls in use while it lives, and the table that was in use back when it ends
// (threads: see above).
class ScopedSystemCalls {
 public:
  explicit ScopedSystemCalls(const SystemCalls& calls) : calls_(calls), saved_(systemCalls) {
    systemCalls = &calls_;
  }
  ~ScopedSystemCalls() { systemCalls = saved_; }
  ScopedSystemCalls(const ScopedSystemCalls&) = delete;
  ScopedSystemCalls& operator=(const ScopedSystemCalls&) = delete;

 private:
  SystemCalls calls_;
  const SystemCalls* saved_;
};

}  // namespace tq8::file_system_detail
