// The numbered records of one section of an INI-form file ("<name>_<i>" keys, as a day log's [Data]
// holds them) and the record count they are read up to, taken in one pass over the file's bytes,
// without a table of its keys: what a reader that looks up each key through IniFile gets, for a
// file that is read and not written.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

}  // namespace tq8
