// INI-form files read and written one value at a time, by section and key, with a default for
// every read. Opening records the path only; the file is read and parsed once, at the first
// access, and every later read of that opening is a hash lookup.
//
// Reading never fails: a missing or unreadable file, section or key gives the default. Names match
// without regard to ASCII letter case; blanks (space, tab, vertical tab, form feed, 0x1A) around
// names and values are dropped, and a value in one pair of double or of single quotes is read
// without them ("a" and 'a' read as a; a lone or unpaired quote stays). Values are cut to 2047
// characters.
// As the system's own profile functions read: lines end with CR LF, LF or CR; of a repeated
// section or key the first one counts; keys before any section belong to the section ""; a NUL
// byte ends a name or value; a line without "=" (not a ";" comment) is a key whose reads give the
// default (it hides a later line of that key, and a write gives it "=" and the value); a line
// "[section" without its bracket is ignored. A file that starts with a UTF-8 byte-order mark is
// UTF-8: its names and values are read as Windows-1250 (a character that lacks becomes "?"), and
// writes into it are UTF-8, the mark kept.
//
// Writes change only what they must: a replaced value rewrites its one line, a missing key is added
// at the end of its section, a missing section at the end of the file, a missing file is created.
// All other bytes stay as they were. Each write replaces the file atomically (FileSystem::Replace)
// unless writes are deferred, in which case Flush() writes them out in one go.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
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
  // Whether the reads see a section of that name; a file that is missing or cannot be read has none.
  bool HasSection(std::string_view section);
  // Whether the file held no byte (a byte-order mark aside); true too for one missing or unreadable.
  bool Empty();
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
  // Flush through FileSystem::ReplaceIf: false, with the writes still pending, when unchanged() said
  // the file changed since it was read.
  bool FlushIf(const std::function<bool()>& unchanged);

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
  std::deque<std::string> converted_;  // values of a UTF-8 file as FindValue gave them
  // Where each value's conversion is, by the value's place and size in the document.
  std::unordered_map<const char*, std::pair<size_t, size_t>> convertedAt_;
  bool deferred_ = false;
  bool dirty_ = false;
};

// A default as a text read returns it, as the profile functions do: trailing blanks dropped, cut to
// 2047 characters.
std::string ProfileDefault(std::string_view def);

// A value written with the system's profile functions, as the file then holds it (the blanks around
// it dropped when the file is next rewritten) and as a read gives it back (one pair of quotes
// dropped too, cut to 2047 characters): " Spaced " is stored and read as Spaced, "\"x\"" is stored
// as it is and read as x.
std::string ProfileStoredValue(std::string_view written);
// ProfileStoredValue in place: text keeps its buffer.
void ToProfileStoredValue(std::string& text);
std::string ProfileReadBack(std::string_view written);

// The integer rule of the private-profile functions: optional leading blanks; decimal with an
// optional sign within the 32-bit range; or "$", "x", "0x" (either case) and up to eight
// significant hexadecimal digits, two's complement from 80000000. Anything else: nullopt.
std::optional<int32_t> ParseProfileInteger(std::string_view text);

}  // namespace tq8
