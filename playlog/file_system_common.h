// What the two platform halves of the file-system layer share (playlog/posix/,
// file_system_windows.cpp): the temporary files' names, the lock byte, reading a file once it is open,
// and the removal of temporary files that crashed writers left. Not for use outside the layer.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "playlog/file_system.h"

namespace tq8::file_system_detail {

#ifdef _WIN32
using NativeName = std::wstring;  // names are built with the wide calls
constexpr bool kNamesIgnoreCase = true;
#else
using NativeName = std::string;
constexpr bool kNamesIgnoreCase = false;
#endif

// The native path of a file about to be written, created or locked; FileError naming the path as
// given for an unmapped drive or an empty name.
std::string NativeForWriting(const FileSystem& fs, const std::string& given);

#ifndef _WIN32
// The system's text for errno err, safe on any thread (strerror is not: the day-log workers read too).
std::string ErrnoText(int err);
#endif

#ifdef _WIN32
// Whether a failed look or open (its GetLastError code) means that the file is not there: a name on
// the way missing or not a folder, a drive that does not exist, a name no file can have. A refused
// access, a share or server that cannot be reached, a device or I/O error are errors of their own.
bool MeansNoFile(unsigned long code);
#endif

// The names in a native folder ("." and ".." left out); empty when it cannot be listed, and then
// refused, when given, tells why unless the folder is not there (not there, or not a folder).
std::vector<std::string> FolderEntries(const std::string& folder, std::optional<FileReason>* refused = nullptr);

// A new name for a temporary file, "~tq8" and eight random hexadecimal digits ".tmp".
std::string TempName();
// True when name is one Replace gives its temporary files (letter case ignored where names ignore it).
bool IsTempName(std::string_view name, bool ignoreCase);

// Locks are taken on one byte far beyond any content the program writes (kMaxFileSize): a Windows
// byte-range lock is mandatory, so it must not cover what the writer writes. Every platform locks
// the same byte, so a lock taken through a network share by another system is seen too.
// Two bytes: a Windows writer hands its lock from its writing handle to a reading one (see Replace).
constexpr uint64_t kLockOffset = 0x7ffffffe;
constexpr uint32_t kLockLength = 2;
static_assert(kLockOffset > FileSystem::kMaxFileSize);

// Most files the readers open (sidecars, day logs) are small: the first read goes into a buffer on
// the stack, and one that comes back short has reached the end, so a small file costs one open, one
// read and one close. read(buf, n) gives the count read, 0 at the end, -1 on an error.
constexpr size_t kHeadSize = 16384;

// Takes in the rest of a file whose first kHeadSize bytes are in bytes, up to its end however far
// it has grown since sizeHint was taken; a file that shrank meanwhile ends early. False on an
// error or beyond the size limit.
template <typename ReadFn>
bool ReadRest(ReadFn read, uint64_t sizeHint, std::string& bytes, uint64_t limit = FileSystem::kMaxFileSize) {
  size_t have = bytes.size();
  bytes.resize(std::max<uint64_t>(sizeHint, have) + kHeadSize);
  for (;;) {
    if (have == bytes.size()) {
      if (bytes.size() > limit) return false;
      bytes.resize(bytes.size() + std::max(bytes.size() / 2, kHeadSize));
    }
    const long long got = read(bytes.data() + have, bytes.size() - have);
    if (got < 0) return false;
    if (got == 0) break;
    have += static_cast<size_t>(got);
  }
  bytes.resize(have);
  return have <= limit;
}

// The rest of Read once the platform has opened a regular file (result says kUnreadable):
// read(buf, n), size() and close() as ReadRest takes them; reason() tells why the last read failed.
// limit and admit as FileSystem::ReadNative takes them.
template <typename ReadFn, typename SizeFn, typename CloseFn, typename ReasonFn>
FileSystem::ReadResult ReadOpened(ReadFn read, SizeFn size, CloseFn close, ReasonFn reason,
                                  FileSystem::ReadResult result, uint64_t limit = FileSystem::kMaxFileSize,
                                  const std::function<void(uint64_t)>* admit = nullptr,
                                  FileSystem::Pieces* pieces = nullptr) {
  // Closed on every way out, also when memory for a large file runs out or admit throws.
  struct Closer {
    CloseFn& close;
    ~Closer() { close(); }
  } closer{close};
  const FileReason tooLarge =
      limit < FileSystem::kMaxFileSize ? FileProblem::kSidecarTooLarge : FileProblem::kTooLargeToRead;
  if (pieces) {
    uint64_t total = 0;
    const bool tooLargeNow = size() > limit;
    for (long long got = 0; !tooLargeNow;) {
      const std::span<char> room = pieces->Room();
      got = read(room.data(), room.size());
      if (got < 0) {
        result.reason = reason();
        return result;
      }
      if (got == 0) {
        result.status = FileSystem::ReadStatus::kOk;
        return result;
      }
      total += static_cast<uint64_t>(got);
      if (total > limit) break;
      pieces->Took(static_cast<size_t>(got));
    }
    result.reason = tooLarge;
    return result;
  }
  char head[kHeadSize];
  const long long got = read(head, sizeof head);
  if (got < 0) {
    result.reason = reason();
    return result;
  }
  std::string bytes(head, static_cast<size_t>(got));
  if (static_cast<size_t>(got) == sizeof head) {
    const uint64_t sizeHint = size();
    if (sizeHint > limit) {
      result.reason = tooLarge;
      return result;
    }
    if (admit && *admit) (*admit)(sizeHint);
    bool readFailed = false;
    auto tracked = [&](char* buf, size_t n) {
      const long long got = read(buf, n);
      readFailed = got < 0;
      return got;
    };
    if (!ReadRest(tracked, sizeHint, bytes, limit)) {
      result.reason = readFailed ? reason() : tooLarge;
      return result;
    }
  }
  result.status = FileSystem::ReadStatus::kOk;
  result.bytes = std::move(bytes);
  return result;
}

// The folders a file system has listed for leftover temporary files, and what is still there;
// kept: the leftovers a clean-up left in place because they may hold a file's only whole content.
struct StaleTemps {
  std::mutex mutex;
  std::map<NativeName, std::vector<NativeName>> listed;
  std::vector<NativeName> kept;
};

// The final paths of the roots a confined file system has written under (Windows), by root key
// (PlayoutPath::rootKey); nullopt for a root whose final path could not be taken.
struct RootFinalPaths {
  std::mutex mutex;
  std::map<std::string, std::optional<NativeName>> byRoot;
};

// Thrown inside a platform's ReplaceIf where unchanged() said no; caught there, never beyond it.
struct ChangedMeanwhile {};
inline void StillUnchanged(const std::function<bool()>& unchanged) {
  if (unchanged && !unchanged()) throw ChangedMeanwhile{};
}

// What a clean-up did with a file named as a temporary file.
enum class Leftover {
  kRemoved,  // its writer was gone and it held nothing whole: it is no longer there
  kInUse,    // its writer may still be at work, or what decides could not be seen: left alone, to be
             // looked at again
  kKept,     // its writer is gone, but it is whole and its target is missing: left in place for good
};

#ifdef _WIN32
// The name of a Windows temporary file for a target of that name (the attempt-th of its names).
std::wstring TempNameFor(std::wstring_view targetName, unsigned attempt);
#endif

// Each platform's: an absolute folder (a native path up to a name), the files in it named as
// temporary files (nullopt when the folder could not be listed to its end), and what a clean-up does
// with one.
bool IsAbsoluteFolder(const NativeName& folder);
std::string NarrowName(const NativeName& name);
std::optional<std::vector<NativeName>> TempNamesIn(const NativeName& folder);
Leftover RemoveIfAbandoned(const NativeName& path);

// A crash between writing a temporary file and putting it in place leaves the temporary file
// behind; the next replace in that folder removes it, unless its writer still runs (it holds the
// file open or locked, which a crashed writer's system ends) or it may be a file's only whole copy.
// Each file system (and its copies) lists a folder once: leftovers come from programs that ended
// before it looked (this one removes its own on every failure), and a music folder of thousands of
// files is then not listed again for every producer written back; a leftover in use is tried again
// at the next replace, and a folder whose listing failed at the next replace into it. A relative
// folder depends on the current directory, so it is listed every time, as is every folder without a
// cache. key, when given, names the folder in the cache instead of its path (a path through a folder
// handle, which names another folder once the handle is closed).
void RemoveStaleTemps(StaleTemps* cache, const NativeName& folder, const NativeName* key = nullptr);

// A run's folders whose renames are not yet made durable (POSIX; null on Windows).
std::shared_ptr<FolderSyncs> MakeFolderSyncs();

}  // namespace tq8::file_system_detail
