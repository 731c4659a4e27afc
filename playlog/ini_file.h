// INI-form files read and written one value at a time, by section and key, with a default for
// every read. Opening records the path only; the file is read and parsed once, at the first
// access, and every later read of that opening is a hash lookup.
//
// Reading never fails: a missing or unreadable file, section or key gives the default. Names match
// without regard to ASCII letter case; blanks around names and values are dropped, and a value in
// one pair of double or of single quotes is read without them ("a" and 'a' read as a; a lone or
// unpaired quote stays). Values are cut to 2047 characters.
// As the system's own profile functions read: lines end with CR LF, LF or CR; of a repeated
// section or key the first one counts; keys before any section belong to the section ""; a NUL
// byte ends a name or value; lines that are neither "[section]" nor "key=value" are ignored.
//
// Writes change only what they must: a replaced value rewrites its one line, a missing key is added
// at the end of its section, a missing section at the end of the file, a missing file is created.
// All other bytes stay as they were. Each write replaces the file atomically (FileSystem::Replace)
// unless writes are deferred, in which case Flush() writes them out in one go.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "playlog/calendar.h"
#include "playlog/file_system.h"
#include "playlog/regional.h"

namespace tq8 {

class IniDocument;

class IniFile {
 public:
  IniFile(const FileSystem& fs, std::string path);
  // Opened with content that fs.Read(path) has just given, so the file is not read a second time.
  IniFile(const FileSystem& fs, std::string path, FileSystem::ReadResult content);
  ~IniFile();
  IniFile(IniFile&&) noexcept;
  IniFile& operator=(IniFile&&) noexcept;

  const std::string& path() const { return path_; }

  std::string ReadString(std::string_view section, std::string_view key, std::string_view def);
  // The value as ReadString gives it; nullopt when the file, the section or the key is missing.
  std::optional<std::string> ReadValue(std::string_view section, std::string_view key);
  // The same as a view into the parsed file, good until the next write, Reload or StartEmpty.
  std::optional<std::string_view> FindValue(std::string_view section, std::string_view key);
  int32_t ReadInteger(std::string_view section, std::string_view key, int32_t def);
  bool ReadBool(std::string_view section, std::string_view key, bool def);
  DateTime ReadDateTime(std::string_view section, std::string_view key, const DateTime& def,
                        const RegionalSettings& rs);

  // The numbers i from 1 to last, ascending and each once, for which the section has a key
  // "<name>_<i>" (any name, i in decimal without leading zeros), as the reads see the section:
  // its first occurrence, and keys added since by writes. Costs the section's keys, not last.
  std::vector<int32_t> RecordNumbers(std::string_view section, int32_t last);

  // Throws FileError (naming path()) when the file cannot be written; the file is then unchanged.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, int32_t value);

  // Deferred: writes change the in-memory text only, until Flush(). Default: write-through.
  // Turning deferral off flushes what is pending (and so may throw FileError). Writes still
  // pending when the IniFile is destroyed are lost.
  void SetDeferredWrites(bool deferred);
  bool HasUnflushedWrites() const;
  void Flush();  // throws FileError; nothing is written when nothing changed

  // Drops what was read, and any unflushed writes, so the next access reads the file again.
  void Reload();
  // Drops what was read, and any unflushed writes, and goes on as with a file that does not exist:
  // the file is not read again.
  void StartEmpty();

 private:
  IniDocument& Doc();

  const FileSystem* fs_;
  std::string path_;
  std::unique_ptr<IniDocument> doc_;
  bool deferred_ = false;
  bool dirty_ = false;
};

// A default as a text read returns it, as the profile functions do: trailing blanks dropped, cut to
// 2047 characters.
std::string ProfileDefault(std::string_view def);

// The integer rule of the private-profile functions: optional leading blanks; decimal with an
// optional sign within the 32-bit range; or "$", "x", "0x" (either case) and up to eight
// significant hexadecimal digits, two's complement from 80000000. Anything else: nullopt.
std::optional<int32_t> ParseProfileInteger(std::string_view text);

}  // namespace tq8
