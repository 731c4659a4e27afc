#include "playlog/file_system.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <random>
#include <string_view>
#include <utility>
#include <vector>

#include "playlog/file_error.h"
#include "playlog/file_system_common.h"
#include "playlog/playout_path.h"
#include "playlog/text.h"

namespace tq8 {

using namespace file_system_detail;

namespace {

// Temporary files are named "~tq8" and eight hexadecimal digits ".tmp", whatever the target: short,
// so that a target whose name is near the system's limit can still be written.
constexpr std::string_view kTempPrefix = "~tq8";
constexpr std::string_view kTempExtension = ".tmp";
constexpr size_t kTempDigits = 8;
constexpr size_t kTempNameSize = kTempPrefix.size() + kTempDigits + kTempExtension.size();

#ifndef _WIN32
// strerror_r returns its text (GNU) or 0 with the text in the buffer (XSI).
[[maybe_unused]] const char* StrerrorText(const char* text, const char*) {
  return text;
}
[[maybe_unused]] const char* StrerrorText(int result, const char* buffer) {
  return result == 0 ? buffer : "Unknown error";
}
#endif

}  // namespace

#ifndef _WIN32
std::string file_system_detail::ErrnoText(int err) {
  char buffer[256] = "";
  return StrerrorText(strerror_r(err, buffer, sizeof buffer), buffer);
}
#endif

std::string file_system_detail::NativeForWriting(const FileSystem& fs, const std::string& given) {
  auto native = fs.ReachedPath(given);
  if (!native) {
    const PlayoutPath parsed = ParsePlayoutPath(given);
    if (parsed.device) throw FileError(given, FileProblem::kDeviceName);
    if (parsed.forbidden) throw FileError(given, FileProblem::kInvalidName);
  }
  if (!native) throw FileError(given, FileProblem::kDriveNotMapped);
  if (native->empty()) throw FileError(given, FileProblem::kEmptyName);
  return std::move(*native);
}

std::string file_system_detail::TempName() {
  static std::mutex mutex;
  static std::mt19937_64 generator{std::random_device{}()};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string name(kTempPrefix);
  uint64_t r = 0;
  {
    const std::lock_guard<std::mutex> lock(mutex);
    r = generator();
  }
  for (size_t i = 0; i < kTempDigits; ++i, r >>= 4) name += kHex[r & 15];
  return name += kTempExtension;
}

bool file_system_detail::IsTempName(std::string_view name, bool ignoreCase) {
  if (name.size() != kTempNameSize) return false;
  auto same = [ignoreCase](std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [ignoreCase](char x, char y) {
      return ignoreCase ? AsciiUpper(x) == AsciiUpper(y) : x == y;
    });
  };
  const std::string_view digits = name.substr(kTempPrefix.size(), kTempDigits);
  return same(name.substr(0, kTempPrefix.size()), kTempPrefix) &&
         same(name.substr(kTempPrefix.size() + kTempDigits), kTempExtension) &&
         std::all_of(digits.begin(), digits.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

void file_system_detail::RemoveStaleTemps(StaleTemps* cache, const NativeName& folder, const NativeName* key) {
  if (!cache || (!key && !IsAbsoluteFolder(folder))) {
    for (const NativeName& candidate : TempNamesIn(folder).value_or(std::vector<NativeName>{}))
      RemoveIfAbandoned(folder + candidate);
    return;
  }
  const std::lock_guard<std::mutex> lock(cache->mutex);
  const NativeName& name = key ? *key : folder;
  auto found = cache->listed.find(name);
  if (found == cache->listed.end()) {
    // A listing that failed (a lost share, an I/O error) is not remembered: the next write looks again.
    std::optional<std::vector<NativeName>> names = TempNamesIn(folder);
    if (!names) return;
    found = cache->listed.emplace(name, std::move(*names)).first;
  }
  std::erase_if(found->second, [&](const NativeName& candidate) {
    const Leftover fate = RemoveIfAbandoned(folder + candidate);
    if (fate == Leftover::kKept) cache->kept.push_back(folder + candidate);
    return fate != Leftover::kInUse;
  });
}

std::vector<std::string> FileSystem::KeptLeftovers() const {
  const std::lock_guard<std::mutex> lock(staleTemps_->mutex);
  std::vector<std::string> names;
  for (const NativeName& name : staleTemps_->kept) names.push_back(NarrowName(name));
  return names;
}

#ifdef _WIN32
// ReplaceFileW and MoveFileExW make their renames durable themselves.
std::shared_ptr<FolderSyncs> file_system_detail::MakeFolderSyncs() { return nullptr; }
#endif

FileSystem::FileSystem() : staleTemps_(std::make_shared<StaleTemps>()) {}

bool FileSystem::MapRoot(std::string_view root, std::string nativeDir) {
  const std::string key = RootKeyOf(root);
  if (key.empty()) return false;
  while (nativeDir.size() > 1 && nativeDir.back() == '/') nativeDir.pop_back();
  return roots_.try_emplace(key, std::move(nativeDir)).second;
}

void FileSystem::MapDrive(char letter, std::string nativeDir) {
  roots_.erase(std::string(1, AsciiUpper(letter)));
  MapRoot(std::string(1, letter), std::move(nativeDir));
}

FileSystem FileSystem::WithWritesConfined() const {
  FileSystem confined(*this);
  confined.writesConfined_ = true;
  confined.rootFinals_ = std::make_shared<RootFinalPaths>();
  return confined;
}

FileSystem FileSystem::ForOneRun() const {
  FileSystem run(*this);
  run.listings_ = std::make_shared<FolderListings>();
  run.folderSyncs_ = MakeFolderSyncs();
  return run;
}

std::string FileSystem::KeyOfNative(std::string native) {
  if (!kNamesIgnoreCase) return native;
  // Windows resolves a path on a root by the name rules and compares names without regard to
  // letter case: every spelling of one file gives one key.
  std::string key;
  size_t restStart = 0;
  if (SplitRoot(native, key, restStart) != PlayoutPath::Root::kNone) {
    AppendNames(key, key.size(), std::string_view(native).substr(restStart), false);
    return FoldedName(key);
  }
  std::transform(native.begin(), native.end(), native.begin(), AsciiUpper);
  return native;
}

bool FileSystem::OnPlayoutRoot(std::string_view path) const {
  if (path == ".ini") return true;
  std::string key;
  size_t restStart = 0;
  if (SplitRoot(path, key, restStart) == PlayoutPath::Root::kNone) return false;
#ifdef _WIN32
  return true;
#else
  return roots_.contains(key);
#endif
}

FileSystem::ReadResult FileSystem::ReadInPieces(std::string_view path, Pieces& pieces) const {
  const auto native = ReachedPath(path);
  FileStamp stamp;
  return native ? ReadNative(*native, stamp, kMaxFileSize, {}, &pieces) : ReadResult{};
}

FileSystem::FileStamp FileSystem::Stamp(std::string_view path) const {
  const auto native = ReachedPath(path);
  return native ? StampNative(*native) : FileStamp{};
}

FileSystem::ReadResult FileSystem::ReadNative(const std::string& native) const {
  FileStamp stamp;
  return ReadNative(native, stamp);
}

FileSystem::ReadResult FileSystem::ReadNative(const std::string& native, FileStamp& stamp) const {
  return ReadNative(native, stamp, kMaxFileSize, {});
}

void FileSystem::Replace(std::string_view path, std::string_view bytes, Links links) const {
  ReplaceStreamed(path, [bytes](const std::function<void(std::string_view)>& write) { write(bytes); }, links);
}

void FileSystem::ReplaceStreamed(std::string_view path, const ByteWriter& bytes, Links links) const {
  ReplaceChecked(path, bytes, {}, links);
}

bool FileSystem::ReplaceIf(std::string_view path, std::string_view bytes, const std::function<bool()>& unchanged,
                           Links links) const {
  try {
    ReplaceChecked(
        path, [bytes](const std::function<void(std::string_view)>& write) { write(bytes); }, unchanged, links);
  } catch (const file_system_detail::ChangedMeanwhile&) {
    return false;
  }
  return true;
}

FileLock::FileLock(FileLock&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    FileLock gone(std::move(*this));
    handle_ = std::exchange(other.handle_, -1);
  }
  return *this;
}

}  // namespace tq8
