// An INI-form text parsed once into an index of its sections and keys, as a small INI library parses
// a buffer: reads by section and key at the cost of a hash probe and their line, edits kept beside
// the bytes, and the whole text again with the edits (Serialise) leaving every other byte as it was.
// The reading rules are IniFile's (see ini_file.h); names and values are taken as the text holds
// them (a UTF-8 text's conversions are IniFile's).
#pragma once

#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "playlog/ini_rules.h"

namespace tq8 {

namespace ini {
uint32_t HashName(std::string_view s);  // without regard to ASCII letter case
struct NameHash {
  size_t operator()(std::string_view s) const { return HashName(s); }
};
struct NameEqual {
  bool operator()(std::string_view a, std::string_view b) const { return SameName(a, b); }
};
}  // namespace ini

// The bytes as given, an index into them, and the edits made since. Reads and edits cost O(1) plus
// the length of the line; only Serialise() walks the whole text.
class IniDocument {
 public:
  static constexpr uint32_t kNoSection = UINT32_MAX;

  // text: the whole file as read. writable false: a file that is there and cannot be read, whose
  // writes must not replace it (text is then empty).
  explicit IniDocument(std::string text = {}, bool writable = true);

  bool writable() const { return writable_; }
  // A file that starts with a UTF-8 byte-order mark holds UTF-8; names, values and writes are
  // converted at the IniFile's edge.
  bool utf8() const { return bodyStart_ != 0; }
  std::optional<std::string_view> Find(std::string_view section, std::string_view key) const;
  std::vector<int32_t> RecordNumbers(std::string_view section, int32_t last) const;
  bool HasSection(std::string_view section) const;
  // No byte but a byte-order mark was read.
  bool empty() const { return text_.size() == bodyStart_; }
  void Set(std::string_view section, std::string_view key, std::string_view value);
  std::string Serialise() const;

 private:
  struct Section {
    std::string_view name;  // into text_, or into newSectionNames_
    uint32_t insertAt = 0;  // where keys added to it go: after its last key line
    bool isNew = false;
    std::vector<uint32_t> appended;  // owned lines added to it, in order
  };
  // A key line that was replaced or added. Replaced lines keep everything of the old line up to
  // and including "=" and its line ending (a line without "=" gains one after its text); added
  // lines are key "=" value and the file's ending.
  struct OwnedLine {
    std::string key;  // added lines only
    std::string value;
    uint32_t keyAt = 0;  // replaced lines: offset of the original line's key
    bool added = false;
    bool valueless = false;  // replaced lines: the original line had no "="
  };
  // One slot of the open-addressing key index; 20 bytes per key keeps huge files affordable.
  struct Slot {
    uint32_t hash = 0;
    uint32_t section = kNoSection;  // kNoSection: empty
    uint32_t keyAt = 0;             // the key's offset in text_, blanks dropped
    uint32_t keyLength : 31 = 0;
    // A line without "=": a key as the system's functions see it (it hides a later line of that
    // key, and a write gives it a value), whose reads give the default.
    uint32_t valueless : 1 = 0;
    uint32_t owned = 0;  // 1 + index into owned_, or 0 while the line is untouched
  };

  void Parse();
  uint32_t LineContentEnd(uint32_t from) const;
  uint32_t EqualsOf(uint32_t keyAt) const;  // offset of the "=" after a key
  std::string_view KeyOf(const Slot& slot) const;
  std::optional<std::string_view> RawValueOf(const Slot& slot) const;
  std::optional<std::string_view> ValueOf(const Slot& slot) const;  // as a read of its key gives it
  static uint32_t SlotHash(uint32_t section, std::string_view key);
  size_t FindSlot(uint32_t section, std::string_view key, uint32_t hash) const;
  void InsertSlot(const Slot& slot);
  uint32_t FindSection(std::string_view name) const;
  uint32_t AddSection(std::string_view name, uint32_t insertAt, bool isNew);

  bool writable_;
  std::string text_;
  uint32_t bodyStart_ = 0;       // after a byte-order mark
  std::string ending_ = "\r\n";  // the ending of the first line; CR LF for a new file
  std::vector<Section> sections_;
  std::unordered_map<std::string_view, uint32_t, ini::NameHash, ini::NameEqual> sectionIndex_;
  std::list<std::string> newSectionNames_;  // stable addresses; empty costs nothing
  mutable uint32_t lastSection_ = kNoSection;
  std::vector<Slot> slots_;
  size_t usedSlots_ = 0;
  std::vector<OwnedLine> owned_;
};

}  // namespace tq8
