// The Windows half of the file-system layer: ANSI paths as they stand, wide calls where a name is
// built, byte-range locks with LockFileEx, replacement by one rename over the file.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "playlog/file_error.h"
#include "playlog/file_system.h"
#include "playlog/file_system_common.h"
#include "playlog/playout_path.h"
#include "playlog/text.h"
#include "playlog/win32_text.h"
#include "playlog/windows/system_calls.h"

namespace tq8 {

using namespace file_system_detail;

const SystemCalls file_system_detail::kSystemCalls = {
    .createFileA = &::CreateFileA,
    .createFileW = &::CreateFileW,
    .readFile = &::ReadFile,
    .writeFile = &::WriteFile,
    .setEndOfFile = &::SetEndOfFile,
    .flushFileBuffers = &::FlushFileBuffers,
    .getFileAttributesA = &::GetFileAttributesA,
    .getFileAttributesW = &::GetFileAttributesW,
    .getFileAttributesExA = &::GetFileAttributesExA,
    .findFirstFileA = &::FindFirstFileA,
    .findNextFileA = &::FindNextFileA,
    .findFirstFileW = &::FindFirstFileW,
    .findNextFileW = &::FindNextFileW,
    .setFileInformationByHandle = &::SetFileInformationByHandle,
    .moveFileExW = &::MoveFileExW,
    .deleteFileA = &::DeleteFileA,
    .deleteFileW = &::DeleteFileW,
    .lockFileEx = &::LockFileEx,
    .getFinalPathNameByHandleW = &::GetFinalPathNameByHandleW,
};
const SystemCalls* file_system_detail::systemCalls = &kSystemCalls;

namespace {

// A reason in the system's own words.
FileReason SystemReason(DWORD code) {
  std::string reason =
      win32::Narrow(CP_ACP, win32::SystemMessage(code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)));
  if (reason.empty()) reason = "System error " + std::to_string(code);
  return FileReason(std::move(reason), code);
}

FileReason ReasonOf(DWORD code) {
  switch (code) {
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return FileProblem::kAccessDenied;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_FILE_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
      return FileProblem::kFolderMissing;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return FileProblem::kDiskFull;
    case ERROR_INVALID_NAME:
      return FileProblem::kInvalidName;
    default:  // also a share that cannot be reached: never a missing folder
      return SystemReason(code);
  }
}

// Why a file cannot be read: another program's share mode or lock is told apart from missing rights.
FileReason ReadReasonOf(DWORD code) {
  if (code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION) return FileProblem::kInUse;
  return ReasonOf(code);
}

// Every folder holds the devices (IsWindowsDeviceName), whatever the extension: opening "AUX.ini"
// reaches a serial port, and reading it waits for input. None of them is a file; after "\\?\" the
// system looks for no device.
bool IsDeviceName(std::string_view path) {
  if (IsVerbatimPath(path)) return false;
  const size_t slash = path.find_last_of("\\/");
  std::string_view name = path.substr(slash == std::string_view::npos ? 0 : slash + 1);
  if (name.size() >= 2 && name[1] == ':') name.remove_prefix(2);
  return IsWindowsDeviceName(name);
}

std::wstring Wide(std::string_view ansi) {
  return win32::Widen(CP_ACP, ansi);
}

// Full names for the rename and the final-path checks: a relative one depends on the current folder.
std::wstring FullPath(const std::wstring& path) {
  const DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (n == 0) return path;
  std::wstring full(n, L'\0');
  const DWORD got = GetFullPathNameW(path.c_str(), n, full.data(), nullptr);
  if (got == 0 || got >= n) return path;
  full.resize(got);
  return full;
}

// The name of the file an open handle reaches, links followed; nullopt when it cannot be told.
std::optional<std::wstring> FinalPathOf(HANDLE file) {
  std::wstring name(MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    const DWORD n = Sys().getFinalPathNameByHandleW(file, name.data(), static_cast<DWORD>(name.size()),
                                                    FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0) return std::nullopt;
    if (n < name.size()) {
      name.resize(n);
      return name;
    }
    name.resize(n + 1);
  }
  return std::nullopt;
}

std::wstring FinalPath(HANDLE file, const std::wstring& fallback) {
  return FinalPathOf(file).value_or(fallback);
}

// A final path without its "\\?\" and trailing separators: "M:", "UNC\srv\share\x".
std::wstring_view WithoutPrefix(std::wstring_view final) {
  if (final.starts_with(L"\\\\?\\")) final.remove_prefix(4);
  while (!final.empty() && final.back() == L'\\') final.remove_suffix(1);
  return final;
}

// Whether path is folder or lies under it, names compared as the system compares them.
bool WithinFolder(std::wstring_view path, std::wstring_view folder) {
  return path.size() >= folder.size() &&
         CompareStringOrdinal(path.data(), static_cast<int>(folder.size()), folder.data(),
                              static_cast<int>(folder.size()), TRUE) == CSTR_EQUAL &&
         (path.size() == folder.size() || path[folder.size()] == L'\\');
}

// Whether a file's final path ("\\?\X:\..." or "\\?\UNC\srv\share\...") lies on the drive or
// UNC root that the path it was reached by spells. A path with neither (a relative one) is taken as
// it is.
bool OnSpelledRoot(const std::string& given, const std::wstring& final) {
  const std::wstring_view rest = WithoutPrefix(final);
  std::string key;
  size_t restStart = 0;
  switch (SplitRoot(given, key, restStart)) {
    case PlayoutPath::Root::kNone:
      return true;
    case PlayoutPath::Root::kDrive:
      return WithinFolder(rest, Wide(key + ":"));
    case PlayoutPath::Root::kUnc:
      break;
  }
  return WithinFolder(rest, L"UNC" + win32::Widen(CP_UTF8, key.substr(1)));  // key: "\\SERVER\SHARE"
}

// The final path of the root a path spells (its drive or UNC share), opened as the folder it is;
// nullopt when it cannot be taken.
std::optional<std::wstring> RootFinalPath(const std::string& given, size_t restStart) {
  std::string root = given.substr(0, restStart);
  if (!root.ends_with('\\') && !root.ends_with('/')) root += '\\';
  const HANDLE folder =
      Sys().createFileW(Wide(root).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<std::wstring> final = FinalPathOf(folder);
  CloseHandle(folder);
  return final;
}

// Whether a file reached by the path given stays under the root that path names: its final path
// under the root's own final path (asked once per root and kept in roots), or, where the root's
// cannot be taken, on the root as spelled. final: the file's, nullopt when it could not be taken.
bool StaysUnderRoot(RootFinalPaths& roots, const std::string& given, const std::optional<std::wstring>& final,
                    const std::wstring& fallback) {
  std::string key;
  size_t restStart = 0;
  if (SplitRoot(given, key, restStart) == PlayoutPath::Root::kNone) return true;
  std::optional<std::wstring> root;
  {
    const std::lock_guard<std::mutex> lock(roots.mutex);
    auto found = roots.byRoot.find(key);
    if (found == roots.byRoot.end()) found = roots.byRoot.emplace(key, RootFinalPath(given, restStart)).first;
    root = found->second;
  }
  if (!root || !final) return OnSpelledRoot(given, final.value_or(fallback));
  return WithinFolder(WithoutPrefix(*final), WithoutPrefix(*root));
}

// What a replaced file keeps of its attributes (read-only ones are never replaced).
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                  FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

OVERLAPPED LockBytes() {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(kLockOffset & 0xffffffffu);
  at.OffsetHigh = static_cast<DWORD>(kLockOffset >> 32);
  return at;
}

bool LockHandle(HANDLE file) {
  OVERLAPPED at = LockBytes();
  return Sys().lockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, kLockLength, 0, &at) != 0;
}

void UnlockHandle(HANDLE file) {
  OVERLAPPED at = LockBytes();
  UnlockFileEx(file, 0, kLockLength, 0, &at);
}

// Where the name begins in a native path: after its last separator or its drive.
size_t NameStart(std::wstring_view native) {
  const size_t cut = native.find_last_of(L"\\/:");
  return cut == std::wstring_view::npos ? 0 : cut + 1;
}

// Writes every byte; 0 or the error.
DWORD WriteAllTo(HANDLE file, std::string_view bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(left, 1u << 24));
    DWORD written = 0;
    if (!Sys().writeFile(file, p, chunk, &written, nullptr) || written == 0) {
      const DWORD failure = GetLastError();
      return failure ? failure : ERROR_WRITE_FAULT;
    }
    p += written;
    left -= written;
  }
  return 0;
}

// A stamp from what the system tells of a file, by name or by handle.
FileSystem::FileStamp StampOf(DWORD attributes, DWORD sizeHigh, DWORD sizeLow, const FILETIME& lastWrite,
                              const FILETIME& creation) {
  auto join = [](DWORD high, DWORD low) { return (static_cast<uint64_t>(high) << 32) | low; };
  FileSystem::FileStamp stamp;
  stamp.kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? FileSystem::FileKind::kDirectory
                                                       : FileSystem::FileKind::kRegular;
  stamp.size = join(sizeHigh, sizeLow);
  stamp.modified = static_cast<int64_t>(join(lastWrite.dwHighDateTime, lastWrite.dwLowDateTime));
  stamp.identity = join(creation.dwHighDateTime, creation.dwLowDateTime);
  return stamp;
}

// Writes every piece the writer makes; after a failure the rest are dropped. 0 or the error.
DWORD WriteProduced(HANDLE file, const FileSystem::ByteWriter& bytes) {
  DWORD failure = 0;
  bytes([&](std::string_view piece) {
    if (!failure) failure = WriteAllTo(file, piece);
  });
  return failure;
}

// Writes into a file as it stands: a regular file in place (cut to the new length and flushed), a
// device straight through.
void WriteInto(const std::string& given, const std::wstring& target, const FileSystem::ByteWriter& bytes,
               bool regular) {
  const HANDLE file = Sys().createFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw FileError(given, ReasonOf(GetLastError()));
  DWORD failure = 0;
  try {
    failure = WriteProduced(file, bytes);
  } catch (...) {
    CloseHandle(file);
    throw;
  }
  if (!failure && regular && !Sys().setEndOfFile(file)) failure = GetLastError();
  if (!failure && regular && !Sys().flushFileBuffers(file)) failure = GetLastError();
  CloseHandle(file);
  if (failure) throw FileError(given, ReasonOf(failure));
}

// The mark of a temporary file whose content is not whole yet: it is created with it, and loses it
// only in the step that gives it the attributes of the file it replaces, just before the rename. A
// leftover that carries it never began to take its target's place, and may go; one without it is
// whole and stays while its target is not there (or the folder keeps no such attribute).
constexpr DWORD kWritingMark = FILE_ATTRIBUTE_HIDDEN;

// A temporary file is named after its target: its digits are a hash of the target's name (letter
// case ignored) and of an attempt number, so a clean-up can tell whether a leftover's target is
// there. Attempts past the first are for a name that a live writer or a kept leftover holds.
constexpr unsigned kNameAttempts = 16;

}  // namespace

std::wstring file_system_detail::TempNameFor(std::wstring_view targetName, unsigned attempt) {
  uint32_t hash = 2166136261u;  // FNV-1a over the name's UTF-16 units, upper-cased where ASCII
  auto add = [&hash](uint32_t byte) { hash = (hash ^ byte) * 16777619u; };
  for (wchar_t c : targetName) {
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    add(static_cast<uint32_t>(c) & 0xff);
    add(static_cast<uint32_t>(c) >> 8);
  }
  add(attempt);
  static constexpr wchar_t kHex[] = L"0123456789abcdef";
  std::wstring name = L"~tq8";
  for (int shift = 28; shift >= 0; shift -= 4) name += kHex[(hash >> shift) & 15];
  return name += L".tmp";
}

namespace {

// Creates a new temporary file for target in folder (its name in temp), locked and marked as being
// written; INVALID_HANDLE_VALUE with the last error set when the folder refuses it. Shared for
// reading, writing and deleting, so that the file can be renamed while this handle holds it; a
// clean-up asks for it alone and is refused while the handle is open.
HANDLE CreateTemp(const std::wstring& folder, std::wstring_view targetName, std::wstring& temp) {
  for (unsigned attempt = 0; attempt < kNameAttempts; ++attempt) {
    temp = folder + TempNameFor(targetName, attempt);
    const HANDLE file = Sys().createFileW(temp.c_str(), GENERIC_WRITE | DELETE | READ_CONTROL | WRITE_DAC,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                          CREATE_NEW, kWritingMark, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      if (GetLastError() != ERROR_FILE_EXISTS) return file;
      continue;
    }
    // The lock tells a writer on another system that shares the folder (which cannot see this
    // handle) that the file is in use. Held elsewhere at this instant, the name is given up.
    if (!LockHandle(file)) {
      CloseHandle(file);
      Sys().deleteFileW(temp.c_str());
      continue;
    }
    return file;
  }
  SetLastError(ERROR_FILE_EXISTS);
  return INVALID_HANDLE_VALUE;
}

// Whether folder holds a file that a temporary file named temp may have been written for; nullopt
// when the folder's listing failed (only its end, or a drive's empty top folder, ends it well).
std::optional<bool> TargetThere(const std::wstring& folder, std::wstring_view temp) {
  WIN32_FIND_DATAW found;
  const HANDLE search = Sys().findFirstFileW((folder + L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    if (GetLastError() == ERROR_FILE_NOT_FOUND) return false;
    return std::nullopt;
  }
  bool there = false;
  do {
    const std::wstring_view name = found.cFileName;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY || name.starts_with(L"~tq8")) continue;
    for (unsigned attempt = 0; attempt < kNameAttempts && !there; ++attempt) {
      there = TempNameFor(name, attempt).size() == temp.size() &&
              std::equal(temp.begin(), temp.end(), TempNameFor(name, attempt).begin(),
                         [](wchar_t a, wchar_t b) { return std::towlower(a) == std::towlower(b); });
    }
  } while (!there && Sys().findNextFileW(search, &found));
  const DWORD ended = there ? ERROR_NO_MORE_FILES : GetLastError();
  FindClose(search);
  if (ended != ERROR_NO_MORE_FILES) return std::nullopt;
  return there;
}

// Removes a file through a handle that has it open for deleting. True when it is gone (on the last
// close of the file).
bool DeleteOpened(HANDLE file) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  return Sys().setFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

// What a replaced file keeps and its replacement is given before it takes the file's place: the
// attributes (read-only ones are never replaced), the creation time, the access rights and, where
// this process may set it, the owner.
struct KeptOfOld {
  DWORD attributes = 0;
  FILETIME creation{};
  std::vector<BYTE> access;  // the access list; empty when it could not be read
  std::vector<BYTE> owner;   // owner and group; empty when they could not be read
};

// A file's security descriptor of those parts; empty when it cannot be read.
std::vector<BYTE> SecurityOf(HANDLE file, SECURITY_INFORMATION parts) {
  DWORD needed = 0;
  GetKernelObjectSecurity(file, parts, nullptr, 0, &needed);
  std::vector<BYTE> descriptor(needed);
  if (needed == 0 || !GetKernelObjectSecurity(file, parts, descriptor.data(), needed, &needed)) descriptor.clear();
  return descriptor;
}

// Wine keeps rights as Unix mode bits, derives an access list from them and sets them from one it is
// given, which does not give the bits back (0600 became 0770): there the bits a new file gets stay.
bool UnderWine() {
  static const bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
  return wine;
}

KeptOfOld KeepOf(HANDLE old, const BY_HANDLE_FILE_INFORMATION* info) {
  KeptOfOld kept;
  if (info) {
    kept.attributes = info->dwFileAttributes & kKeptAttributes;
    kept.creation = info->ftCreationTime;
  }
  if (!UnderWine()) {
    kept.access = SecurityOf(old, DACL_SECURITY_INFORMATION);
    kept.owner = SecurityOf(old, OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION);
  }
  return kept;
}

// Gives a temporary file (open as CreateTemp opens it) what the file it replaces keeps, which also
// takes its mark away; 0 or the error. An access list that differs from the one the new file got
// must be given; the owner and group only where this process may set them.
DWORD GiveKept(HANDLE file, const std::wstring& temp, const KeptOfOld* kept) {
  FILE_BASIC_INFO basic{};  // times left at 0: unchanged
  basic.FileAttributes = kept && kept->attributes ? kept->attributes : FILE_ATTRIBUTE_NORMAL;
  if (kept) {
    basic.CreationTime.LowPart = kept->creation.dwLowDateTime;
    basic.CreationTime.HighPart = static_cast<LONG>(kept->creation.dwHighDateTime);
  }
  if (kept && !kept->access.empty() && SecurityOf(file, DACL_SECURITY_INFORMATION) != kept->access &&
      !SetKernelObjectSecurity(file, DACL_SECURITY_INFORMATION, const_cast<BYTE*>(kept->access.data()))) {
    return GetLastError();
  }
  if (kept && !kept->owner.empty()) {
    const HANDLE owner = Sys().createFileW(temp.c_str(), READ_CONTROL | WRITE_OWNER,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (owner != INVALID_HANDLE_VALUE) {
      if (SecurityOf(owner, OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION) != kept->owner) {
        SetKernelObjectSecurity(owner, OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION,
                                const_cast<BYTE*>(kept->owner.data()));
      }
      CloseHandle(owner);
    }
  }
  return Sys().setFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic) ? 0 : GetLastError();
}

// Renames the file an open handle holds (opened for deleting) to target, replacing it; with
// posixSemantics also while others have the target open. False with the last error set.
bool RenameByHandle(HANDLE file, const std::wstring& target, bool posixSemantics) {
  constexpr DWORD kReplaceIfExists = 0x1, kPosixSemantics = 0x2;  // FILE_RENAME_FLAG_*
  constexpr auto kRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);  // FileRenameInfoEx
  const size_t nameBytes = target.size() * sizeof(wchar_t);
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + nameBytes, 0);
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  // The flags of FileRenameInfoEx take the place of ReplaceIfExists, the layout is the same.
  const DWORD flags = posixSemantics ? kReplaceIfExists | kPosixSemantics : TRUE;
  std::memcpy(buffer.data(), &flags, posixSemantics ? sizeof flags : sizeof info->ReplaceIfExists);
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(nameBytes);
  std::memcpy(info->FileName, target.data(), nameBytes);
  return Sys().setFileInformationByHandle(file, posixSemantics ? kRenameInfoEx : FileRenameInfo,
                                          buffer.data(), static_cast<DWORD>(buffer.size())) != 0;
}

// Renames a whole temporary file (open as CreateTemp opens it) over target; 0 or the error. Where the
// system offers it (Windows 10 and later), a rename that replaces the target also while others have
// it open; else the plain one.
DWORD RenameOver(HANDLE file, const std::wstring& temp, const std::wstring& target) {
  if (RenameByHandle(file, target, true)) return 0;
  if (Sys().moveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
  return GetLastError();
}

// Where a system refuses to rename over a file open elsewhere (Wine, older Windows) it may still
// rename that file: the old file is renamed to a temporary name first and removed once the new one
// is in place. Between the two renames both are whole and without the writer's mark, so no clean-up
// removes either. 0 or the error; refused, the error of the rename over the target, where the old
// file could not be set aside.
DWORD RenameSettingAside(const std::wstring& temp, const std::wstring& target, DWORD refused) {
  const std::wstring folder = target.substr(0, NameStart(target));
  for (unsigned attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::wstring aside = folder + TempNameFor(std::wstring_view(target).substr(folder.size()), attempt);
    if (!Sys().moveFileExW(target.c_str(), aside.c_str(), MOVEFILE_WRITE_THROUGH)) {
      if (GetLastError() == ERROR_ALREADY_EXISTS || GetLastError() == ERROR_FILE_EXISTS) continue;
      return refused;
    }
    if (!Sys().moveFileExW(temp.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
      const DWORD failure = GetLastError();
      Sys().moveFileExW(aside.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
      return failure;
    }
    Sys().deleteFileW(aside.c_str());
    return 0;
  }
  return refused;
}

// Puts a temporary file, open as CreateTemp opens it and whole, in target's place: one rename over
// the target, and where that is refused as access denied and setAside allows it, the old file set
// aside first. 0 or the error.
DWORD PutInPlace(HANDLE file, const std::wstring& temp, const std::wstring& target, bool setAside) {
  const DWORD refused = RenameOver(file, temp, target);
  if (refused != ERROR_ACCESS_DENIED || !setAside) return refused;
  return RenameSettingAside(temp, target, refused);
}

// What a replace learns of the file it is to replace, from one handle opened on it.
struct TargetLook {
  bool existed = false;
  bool onDisk = false;  // a file on a disk, not a device or pipe reached by its name
  bool known = false;   // info was read
  BY_HANDLE_FILE_INFORMATION info{};
  KeptOfOld kept;                     // of a file on a disk
  std::optional<std::wstring> final;  // the file's final path, where it could be told
};

// Opening follows links: the file it reaches is the one to write. Its rights are read to be kept;
// a file whose rights cannot be read is still written, with those its folder gives.
TargetLook LookAtTarget(const std::wstring& target) {
  TargetLook look;
  constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  HANDLE probe = Sys().createFileW(target.c_str(), READ_CONTROL, kShareAll, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (probe == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) {
    probe = Sys().createFileW(target.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  }
  if (probe == INVALID_HANDLE_VALUE) return look;
  look.existed = true;
  look.onDisk = GetFileType(probe) == FILE_TYPE_DISK;
  look.known = GetFileInformationByHandle(probe, &look.info) != 0;
  if (look.onDisk) look.kept = KeepOf(probe, look.known ? &look.info : nullptr);
  look.final = FinalPathOf(probe);
  CloseHandle(probe);
  return look;
}

// A read-only file is never replaced, and a folder is no file to write.
void RefuseReadOnlyOrFolder(const std::string& given, const TargetLook& look) {
  if (look.known && (look.info.dwFileAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))) {
    throw FileError(given, FileProblem::kAccessDenied);
  }
}

// Writes a regular file in place, asking unchanged() first: for a file with several hard links,
// which a rename would part from the others, and in a folder that takes no new files.
void WriteInPlace(const std::string& given, const std::wstring& target, const FileSystem::ByteWriter& bytes,
                  const std::function<bool()>& unchanged) {
  StillUnchanged(unchanged);
  WriteInto(given, target, bytes, true);
}

// A temporary file open as CreateTemp opens it, let go of once: removed unless it took its target's
// place. One let go of by no one (an error thrown) is removed.
class OpenTemp {
 public:
  explicit OpenTemp(HANDLE file) : file_(file) {}
  OpenTemp(const OpenTemp&) = delete;
  OpenTemp& operator=(const OpenTemp&) = delete;
  ~OpenTemp() {
    if (file_ != INVALID_HANDLE_VALUE) Release(true);
  }
  HANDLE handle() const { return file_; }
  void Release(bool remove) {
    if (remove) DeleteOpened(file_);
    UnlockHandle(file_);
    CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE file_;
};

// Gives a new temporary file its whole content: the bytes written and flushed, then what the old file
// keeps (kept; nullptr for a new file), which takes the writer's mark away. 0 or the error.
DWORD FillTemp(HANDLE file, const std::wstring& temp, const FileSystem::ByteWriter& bytes, const KeptOfOld* kept) {
  DWORD failure = WriteProduced(file, bytes);
  if (!failure && !Sys().flushFileBuffers(file)) failure = GetLastError();
  if (!failure) failure = GiveKept(file, temp, kept);
  return failure;
}

// The replace proper: the folder's leftovers cleaned up, a temporary file made beside the target,
// filled, unchanged() asked, and put in place while its handle still holds it, so no clean-up can
// take it meanwhile. A folder that takes no new files may still let its file be written in place.
void ReplaceThroughTemp(const std::string& given, const std::wstring& target, const TargetLook& look,
                        const FileSystem::ByteWriter& bytes, const std::function<bool()>& unchanged,
                        StaleTemps* staleTemps) {
  const std::wstring folder = target.substr(0, NameStart(target));
  RemoveStaleTemps(staleTemps, folder);
  std::wstring temp;
  const HANDLE created = CreateTemp(folder, std::wstring_view(target).substr(folder.size()), temp);
  if (created == INVALID_HANDLE_VALUE) {
    const DWORD err = GetLastError();
    if (look.existed && err == ERROR_ACCESS_DENIED) return WriteInPlace(given, target, bytes, unchanged);
    throw FileError(given, ReasonOf(err));
  }
  OpenTemp file(created);
  DWORD failure = FillTemp(file.handle(), temp, bytes, look.existed ? &look.kept : nullptr);
  if (!failure && unchanged && !unchanged()) {
    file.Release(true);
    throw ChangedMeanwhile{};
  }
  // An old file with the writer's mark (a hidden one) is never set aside: it would look unfinished.
  const bool setAside = look.existed && !(look.kept.attributes & kWritingMark);
  if (!failure) failure = PutInPlace(file.handle(), temp, target, setAside);
  file.Release(failure != 0);
  if (failure) throw FileError(given, ReasonOf(failure));
}

}  // namespace

bool file_system_detail::IsAbsoluteFolder(const std::wstring& folder) {
  return folder.starts_with(L"\\\\") ||
         (folder.size() >= 3 && folder[1] == L':' && (folder[2] == L'\\' || folder[2] == L'/'));
}

// As a user spells it: a final path's "\\?\" dropped ("\\?\UNC\srv" is "\\srv").
std::string file_system_detail::NarrowName(const std::wstring& name) {
  std::wstring_view shown = name;
  if (shown.starts_with(L"\\\\?\\UNC\\")) return "\\" + win32::Narrow(CP_ACP, shown.substr(7));
  if (shown.starts_with(L"\\\\?\\")) shown.remove_prefix(4);
  return win32::Narrow(CP_ACP, shown);
}

// The files of a folder (a native path up to a name) that are named as temporary files.
std::optional<std::vector<std::wstring>> file_system_detail::TempNamesIn(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  const HANDLE search = Sys().findFirstFileW((folder + L"~tq8*.tmp").c_str(), &found);
  // No name that matches ends the listing well; any other failure (a lost share, a refusal) does not.
  if (search == INVALID_HANDLE_VALUE) {
    if (GetLastError() == ERROR_FILE_NOT_FOUND) return names;
    return std::nullopt;
  }
  do {
    std::string ascii;
    for (const wchar_t* c = found.cFileName; *c; ++c) ascii += *c < 128 ? static_cast<char>(*c) : '?';
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsTempName(ascii, kNamesIgnoreCase)) {
      names.emplace_back(found.cFileName);
    }
  } while (Sys().findNextFileW(search, &found));
  const DWORD ended = GetLastError();
  FindClose(search);
  if (ended != ERROR_NO_MORE_FILES) return std::nullopt;
  return names;
}

// A writer holds its temporary file open from its creation to its rename: a clean-up that asks for
// the file alone is refused while it does, and never holds a file a writer may still ask for. A lock
// tells of a writer on another system sharing the folder. A whole leftover whose target is missing
// is kept: a rename that did not happen, or an old file set aside, may have left the only copy.
Leftover file_system_detail::RemoveIfAbandoned(const std::wstring& path) {
  const HANDLE file = Sys().createFileW(path.c_str(), GENERIC_READ | DELETE, 0, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD err = GetLastError();
    return err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND ? Leftover::kRemoved : Leftover::kInUse;
  }
  Leftover fate = Leftover::kInUse;
  BY_HANDLE_FILE_INFORMATION info{};
  if (LockHandle(file) && GetFileInformationByHandle(file, &info)) {
    // Unmarked and not empty, it is whole: the only copy of its file while that file is not there.
    const size_t nameStart = NameStart(path);
    const bool whole = !(info.dwFileAttributes & kWritingMark) && (info.nFileSizeLow || info.nFileSizeHigh);
    // A listing that failed proves neither: the leftover is left alone, as one in use is.
    const std::optional<bool> targetThere =
        whole ? TargetThere(path.substr(0, nameStart), std::wstring_view(path).substr(nameStart)) : true;
    if (targetThere && !*targetThere) {
      fate = Leftover::kKept;
    } else if (targetThere && DeleteOpened(file)) {
      fate = Leftover::kRemoved;
    }
  }
  UnlockHandle(file);
  CloseHandle(file);
  return fate;
}

bool file_system_detail::MeansNoFile(unsigned long code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY:  // a name on the way is a file's, not a folder's
    case ERROR_INVALID_DRIVE:
    // A name no file can have: not one the system takes, or longer than the ANSI functions reach.
    case ERROR_INVALID_NAME:
    case ERROR_FILENAME_EXCED_RANGE:
      return true;
    default:
      return false;
  }
}

std::vector<std::string> file_system_detail::FolderEntries(const std::string& folder,
                                                           std::optional<FileReason>* refused) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  const HANDLE search = Sys().findFirstFileA((folder + "\\*").c_str(), &found);
  DWORD err = 0;
  if (search == INVALID_HANDLE_VALUE) {
    err = GetLastError();
  } else {
    do {
      const std::string_view name = found.cFileName;
      if (name != "." && name != "..") names.emplace_back(name);
    } while (Sys().findNextFileA(search, &found));
    err = GetLastError();
    FindClose(search);
  }
  // The end of a listing, or a drive's empty top folder, is no refusal.
  if (err == ERROR_NO_MORE_FILES || (search == INVALID_HANDLE_VALUE && err == ERROR_FILE_NOT_FOUND)) return names;
  names.clear();
  if (refused && !MeansNoFile(err)) *refused = ReadReasonOf(err);
  return names;
}

std::optional<std::string> FileSystem::NativePath(std::string_view path) const {
  return std::string(path);
}

std::optional<std::string> FileSystem::ReachedPath(std::string_view path) const {
  return std::string(path);
}

bool FileSystem::NamesPlayoutFile(std::string_view) const {
  return true;
}

std::string FileSystem::UnmappedRoot(std::string_view) const {
  return {};
}

std::optional<FileSystem::Located> FileSystem::Locate(std::string_view path) const {
  Located found{std::string(path), {}, {}};
  if (found.native.empty() || IsDeviceName(found.native)) return found;
  // One look for what is there and its stamp: one round trip on a network share.
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (Sys().getFileAttributesExA(found.native.c_str(), GetFileExInfoStandard, &data)) {
    found.stamp = StampOf(data.dwFileAttributes, data.nFileSizeHigh, data.nFileSizeLow, data.ftLastWriteTime,
                          data.ftCreationTime);
    return found;
  }
  const DWORD err = GetLastError();
  if (!MeansNoFile(err)) found.unreadable = ReadReasonOf(err);
  return found;
}

void FileSystem::SetBaseFolder(std::string nativeFolder) {
  baseFolder_ = std::move(nativeFolder);
}

bool FileSystem::IsUnmountedMountPoint(const std::string&) const {
  return false;
}

void FileSystem::UseMountTables(std::string fstab, std::string mountInfo) {
  fstab_ = std::move(fstab);
  mountInfo_ = std::move(mountInfo);
}

FileSystem::Look FileSystem::LookAt(std::string_view path) const {
  Look look;
  const std::string native(path);
  if (native.empty() || IsDeviceName(native)) return look;
  const DWORD attributes = Sys().getFileAttributesA(native.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    look.kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? FileKind::kDirectory : FileKind::kRegular;
    return look;
  }
  const DWORD err = GetLastError();
  if (!MeansNoFile(err)) look.unreadable = ReadReasonOf(err);
  return look;
}

FileSystem::FileStamp FileSystem::StampNative(const std::string& native) const {
  FileStamp stamp;
  if (native.empty()) return stamp;
  if (IsDeviceName(native)) return stamp;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!Sys().getFileAttributesExA(native.c_str(), GetFileExInfoStandard, &data)) return stamp;
  return StampOf(data.dwFileAttributes, data.nFileSizeHigh, data.nFileSizeLow, data.ftLastWriteTime,
                 data.ftCreationTime);
}

bool FileSystem::FileExists(std::string_view path) const {
  const auto native = NativePath(path);
  if (!native || native->empty()) return false;
  if (IsDeviceName(*native)) return false;
  const DWORD attributes = Sys().getFileAttributesA(native->c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FileSystem::DirectoryExists(std::string_view path) const {
  const auto native = NativePath(path);
  if (!native || native->empty()) return false;
  const DWORD attributes = Sys().getFileAttributesA(native->c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void FileSystem::RefuseLink(std::string_view path) const {
  const std::string native(path);
  if (native.empty() || IsDeviceName(native)) return;
  const DWORD attributes = Sys().getFileAttributesA(native.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    throw FileError(native, FileProblem::kLinkInPlace);
  }
}

bool FileSystem::Delete(std::string_view path, Links links) const {
  const auto native = NativePath(path);
  if (!native || native->empty()) return true;
  if (IsDeviceName(*native)) return true;
  if (links == Links::kRefuse) {
    RefuseLink(path);
    // The name itself: a link put there since is what goes, its target stays.
    Sys().deleteFileA(native->c_str());
    return !FileExists(path);
  }
  const HANDLE probe =
      Sys().createFileW(Wide(*native).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (probe != INVALID_HANDLE_VALUE) {
    BY_HANDLE_FILE_INFORMATION info{};
    const bool file = GetFileType(probe) == FILE_TYPE_DISK && GetFileInformationByHandle(probe, &info) &&
                      !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    const std::wstring target = FinalPath(probe, FullPath(Wide(*native)));
    CloseHandle(probe);
    if (file) Sys().deleteFileW(target.c_str());
  }
  return !FileExists(path);
}

FileSystem::ReadResult FileSystem::Read(std::string_view path) const {
  return ReadNative(std::string(path));
}

FileSystem::ReadResult FileSystem::ReadNative(const std::string& native, FileStamp& stamp, std::uint64_t limit,
                                              const std::function<void(std::uint64_t)>& admit,
                                              Pieces* pieces) const {
  stamp = FileStamp{};
  ReadResult result;
  if (native.empty()) return result;
  if (IsDeviceName(native)) return result;
  // A directory cannot be opened this way: it is refused as access denied, so it reads as unreadable.
  HANDLE file =
      Sys().createFileA(native.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD err = GetLastError();
    if (!MeansNoFile(err)) {
      result.status = ReadStatus::kUnreadable;
      result.reason = ReadReasonOf(err);
    }
    return result;
  }
  if (GetFileType(file) != FILE_TYPE_DISK) {  // a pipe or a device reached by another name
    CloseHandle(file);
    return result;
  }
  // The stamp StampNative takes, from the open file.
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileInformationByHandle(file, &info)) {
    stamp = StampOf(info.dwFileAttributes, info.nFileSizeHigh, info.nFileSizeLow, info.ftLastWriteTime,
                    info.ftCreationTime);
  }
  result.status = ReadStatus::kUnreadable;
  auto read = [file](char* buf, size_t n) -> long long {
    DWORD got = 0;
    if (!Sys().readFile(file, buf, static_cast<DWORD>(std::min<size_t>(n, 1u << 24)), &got, nullptr)) return -1;
    return got;
  };
  auto size = [file]() -> uint64_t {
    LARGE_INTEGER s;
    return GetFileSizeEx(file, &s) ? static_cast<uint64_t>(s.QuadPart) : UINT64_MAX;
  };
  auto close = [file] { CloseHandle(file); };
  auto reason = [] { return ReadReasonOf(GetLastError()); };
  return ReadOpened(read, size, close, reason, std::move(result), limit, &admit, pieces);
}

void FileSystem::ReplaceChecked(std::string_view path, const ByteWriter& bytes,
                                const std::function<bool()>& unchanged, Links links) const {
  const std::string given(path);
  const std::string native = NativeForWriting(*this, given);
  if (links == Links::kRefuse) RefuseLink(path);
  if (IsDeviceName(native)) return WriteInto(given, Wide(native), bytes, false);
  std::wstring target = FullPath(Wide(native));
  const TargetLook look = LookAtTarget(target);
  if (look.existed) {
    if (writesConfined_ && !StaysUnderRoot(*rootFinals_, given, look.final, target)) {
      throw FileError(given, FileProblem::kOutsideRoot);
    }
    if (look.final) target = *look.final;
    if (!look.onDisk) return WriteInto(given, target, bytes, false);
    RefuseReadOnlyOrFolder(given, look);
    if (look.known && look.info.nNumberOfLinks > 1) return WriteInPlace(given, target, bytes, unchanged);
  }
  ReplaceThroughTemp(given, target, look, bytes, unchanged, staleTemps_.get());
}

void FileSystem::CheckReplaceable(std::string_view path) const {
  const std::string given(path);
  const std::string native = NativeForWriting(*this, given);
  if (IsDeviceName(native)) return;
  const std::wstring target = FullPath(Wide(native));
  // Without its drive every look below would only say that a folder is missing.
  if (target.size() >= 2 && target[1] == L':' &&
      GetDriveTypeW(target.substr(0, 2).append(L"\\").c_str()) == DRIVE_NO_ROOT_DIR) {
    throw FileError(given, FileProblem::kNoSuchDrive);
  }
  // A look that fails otherwise than on a missing name (a lost share, a refusal) tells why.
  const DWORD attributes = Sys().getFileAttributesW(target.c_str());
  if (const DWORD err = attributes == INVALID_FILE_ATTRIBUTES ? GetLastError() : 0;
      err && !MeansNoFile(err)) {
    throw FileError(given, ReasonOf(err));
  }
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) throw FileError(given, FileProblem::kIsFolder);
    if (attributes & FILE_ATTRIBUTE_READONLY) throw FileError(given, FileProblem::kReadOnly);
    // Opened for writing and closed again: nothing in it changes. Refused by its rights or a
    // write-protected disk, the file is read-only as with its attribute.
    const HANDLE file = Sys().createFileW(target.c_str(), GENERIC_WRITE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      const DWORD err = GetLastError();
      if (err == ERROR_ACCESS_DENIED || err == ERROR_WRITE_PROTECT)
        throw FileError(given, FileProblem::kReadOnly);
      throw FileError(given, ReadReasonOf(err));
    }
    CloseHandle(file);
    return;
  }
  const std::wstring folder = target.substr(0, NameStart(target));
  const DWORD folderAttributes = Sys().getFileAttributesW(folder.c_str());
  if (const DWORD err = folderAttributes == INVALID_FILE_ATTRIBUTES ? GetLastError() : 0;
      err && !MeansNoFile(err)) {
    throw FileError(given, ReasonOf(err));
  }
  if (folderAttributes == INVALID_FILE_ATTRIBUTES || !(folderAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    throw FileError(given, FileProblem::kFolderMissing);
  }
  ProbeNewFile(given);
}

std::optional<FileLock> FileSystem::TryLockExclusive(std::string_view path, Links links) const {
  const std::string given(path);
  const std::string native = NativeForWriting(*this, given);
  if (IsDeviceName(native)) throw FileError(given, FileProblem::kDeviceName);
  if (links == Links::kRefuse) RefuseLink(path);
  const FileAction action =
      Sys().getFileAttributesA(native.c_str()) == INVALID_FILE_ATTRIBUTES ? FileAction::kWrite : FileAction::kOpen;
  // Refusing links, the link itself would be opened, never its target.
  const HANDLE file = Sys().createFileA(
      native.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | (links == Links::kRefuse ? FILE_FLAG_OPEN_REPARSE_POINT : 0),
      nullptr);
  if (file == INVALID_HANDLE_VALUE) throw FileError(given, ReasonOf(GetLastError()), action);
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    throw FileError(given, FileProblem::kAccessDenied);
  }
  if (LockHandle(file)) return FileLock(reinterpret_cast<std::intptr_t>(file));
  const DWORD err = GetLastError();
  CloseHandle(file);
  if (err == ERROR_LOCK_VIOLATION || err == ERROR_SHARING_VIOLATION || err == ERROR_IO_PENDING)
    return std::nullopt;
  throw FileError(given, ReasonOf(err));
}

FileLock::~FileLock() {
  if (handle_ == -1) return;
  const HANDLE file = reinterpret_cast<HANDLE>(handle_);
  UnlockHandle(file);
  CloseHandle(file);
}

// A temporary file a stopped writer leaves is removed by the next write into its folder.
void FileSystem::RemoveTemporaryFilesOnSignals() {}

void FileSystem::ProbeNewFile(std::string_view path) const {
  const std::string given(path);
  const std::string native = NativeForWriting(*this, given);
  const std::wstring target = FullPath(Wide(native));
  const std::wstring folder = target.substr(0, NameStart(target));
  std::wstring probe;
  const HANDLE file = CreateTemp(folder, std::wstring_view(target).substr(folder.size()), probe);
  if (file == INVALID_HANDLE_VALUE) throw FileError(given, ReasonOf(GetLastError()));
  DeleteOpened(file);
  CloseHandle(file);
}

}  // namespace tq8
