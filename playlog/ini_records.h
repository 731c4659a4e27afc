// The numbered records of one section of an INI-form file ("<name>_<i>" keys, as a day log's [Data]
// holds them) and the record count they are read up to, taken in one pass over the file's bytes,
// without a table of its keys: what a reader that looks up each key through IniFile gets, for a
// file that is read and not written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "playlog/file_system.h"

namespace tq8 {

struct OnePassRecords {
  // The count key's value as IniFile::FindValue gives it; nullopt when it is missing.
  std::optional<std::string_view> count;
  // As IniFile::RecordNumbers(section, last) gives them, last being the count read as an integer
  // (IniFile::ReadInteger with default 0).
  std::vector<int32_t> numbers;
  // Record by record, prefix by prefix: the value of "<prefix><i>" as IniFile::FindValue gives it.
  std::vector<std::optional<std::string_view>> values;
  // The values of a UTF-8 file, converted; the views above point into these or into the bytes.
  std::deque<std::string> converted;
  // Whether the file has the records' section and the count's, as IniFile::HasSection tells.
  bool hasSection = false;
  bool hasCountSection = false;
};

// The records of section in bytes (a whole file as read), with the values of the keys "<prefix><i>",
// and the count at countSection/countKey. Every reading rule of IniFile holds: names without regard
// to ASCII letter case, the first occurrence of a section and of a key counts, a line without "="
// is a key without a value that hides a later line of its key, blanks and one pair of quotes around
// a value dropped, a NUL byte ends a name or value, values cut to 2047 characters, a file with a
// UTF-8 byte-order mark read as UTF-8. Prefixes are plain names ending in "_", at most 31 of them.
// The views are good while bytes and the result live; moving the result keeps them.
OnePassRecords ReadRecordsInOnePass(std::string_view bytes, std::string_view section,
                                    std::span<const std::string_view> prefixes, std::string_view countSection,
                                    std::string_view countKey);

// The values of the keys names in section of bytes (a whole file as read), each as IniFile::FindValue
// gives it (nullopt: missing), and whether the file has the section (IniFile::HasSection): by the
// rules of ReadRecordsInOnePass, in one pass, without a table of the keys. At most 32 names.
struct OnePassKeys {
  std::vector<std::optional<std::string_view>> values;  // of each of names
  std::deque<std::string> converted;  // the values of a UTF-8 file; the views point here or into bytes
  bool hasSection = false;
};
OnePassKeys ReadKeysInOnePass(std::string_view bytes, std::string_view section,
                              std::span<const std::string_view> names);

// Memory that a reader of a file keeps from file to file: the buffer, and the table of records'
// marks and values, whose capacity stays (memory used again costs no new pages of the system).
struct ReadBuffer {
  std::unique_ptr<char[]> data;
  size_t size = 0;
  std::vector<uint32_t> marks;
  std::vector<std::optional<std::string_view>> cells;
};

// ReadRecordsInOnePass of the bytes given piece by piece (FileSystem::ReadInPieces) into a buffer of
// bufferSize bytes (at least 4), buffer's memory when it has that many: a file that fits is read
// as one piece, its values views into the buffer; of a larger one the values taken are copied
// before the buffer takes further bytes, and a line longer than the buffer is read as it passes,
// keeping of its name and value only what the rules can still use. The memory is the buffer's and
// the values', whatever the file's size.
class RecordsInPieces final : public FileSystem::Pieces {
 public:
  RecordsInPieces(std::string_view section, std::span<const std::string_view> prefixes,
                  std::string_view countSection, std::string_view countKey, ReadBuffer buffer, size_t bufferSize);
  ~RecordsInPieces();
  RecordsInPieces(const RecordsInPieces&) = delete;
  RecordsInPieces& operator=(const RecordsInPieces&) = delete;

  std::span<char> Room() override;
  void Took(size_t n) override;
  // What ReadRecordsInOnePass gives for every byte taken; once, after the last piece. Its views
  // point into the buffer or into its own converted.
  OnePassRecords Finish();
  // The bytes taken, and whether they began with a UTF-8 byte-order mark (known after Finish).
  std::uint64_t size() const { return total_; }
  bool utf8() const { return utf8_; }
  // The buffer, for the views of Finish's result, and later for the next file.
  ReadBuffer TakeBuffer();

  // The reading of the lines, and of a line longer than the buffer (ini_records.cpp).
  class Scan;
  class LongLine;

 private:
  void Begin();

  std::unique_ptr<Scan> scan_;
  std::unique_ptr<LongLine> long_;  // the line that is longer than the buffer, while it passes
  ReadBuffer buffer_;
  size_t have_ = 0;  // bytes in the buffer
  size_t done_ = 0;  // of them, those read (up to the start of a line not yet whole)
  std::uint64_t total_ = 0;
  bool started_ = false, utf8_ = false, copies_ = false;
};

}  // namespace tq8
