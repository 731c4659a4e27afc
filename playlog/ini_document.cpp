#include "playlog/ini_document.h"

#include <algorithm>
#include <cstring>

namespace tq8 {

uint32_t ini::HashName(std::string_view s) {
  uint32_t h = 2166136261u;
  for (const char c : s) {
    h ^= kLower[static_cast<unsigned char>(c)];
    h *= 16777619u;
  }
  return h;
}

namespace {

using ini::HashName;
using ini::IsBreak;
using ini::IsProfileBlank;
using ini::NameOf;
using ini::ReadableValue;
using ini::SameName;

// How often c occurs in text, eight bytes at a time: every file is counted once as it is parsed.
size_t CountByte(std::string_view text, char c) {
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  const uint64_t pattern = 0x0101010101010101ull * static_cast<unsigned char>(c);
  size_t count = 0, i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    const uint64_t x = word ^ pattern;  // a zero byte where c was
    // The high bit of each byte is set exactly when that byte of x is zero.
    const uint64_t zero = ~(((x & kLow7) + kLow7) | x | kLow7);
    count += static_cast<size_t>(((zero >> 7) * 0x0101010101010101ull) >> 56);
  }
  for (; i < text.size(); ++i) count += text[i] == c;
  return count;
}

}  // namespace

IniDocument::IniDocument(std::string text, bool writable) : writable_(writable), text_(std::move(text)) {
  Parse();
}

uint32_t IniDocument::LineContentEnd(uint32_t from) const {
  return static_cast<uint32_t>(ini::LineContentEnd(text_, from));
}

uint32_t IniDocument::EqualsOf(uint32_t keyAt) const {
  return static_cast<uint32_t>(text_.find('=', keyAt));
}

std::string_view IniDocument::KeyOf(const Slot& slot) const {
  if (slot.owned && owned_[slot.owned - 1].added) return owned_[slot.owned - 1].key;
  return std::string_view(text_).substr(slot.keyAt, slot.keyLength);
}

std::optional<std::string_view> IniDocument::RawValueOf(const Slot& slot) const {
  if (slot.owned) return owned_[slot.owned - 1].value;
  if (slot.valueless) return std::nullopt;
  const uint32_t eq = EqualsOf(slot.keyAt + slot.keyLength);
  return std::string_view(text_).substr(eq + 1, LineContentEnd(eq + 1) - (eq + 1));
}

uint32_t IniDocument::SlotHash(uint32_t section, std::string_view key) {
  uint32_t h = HashName(key) ^ (section * 0x9E3779B1u);
  h ^= h >> 16;
  h *= 0x85EBCA6Bu;
  h ^= h >> 13;
  return h;
}

size_t IniDocument::FindSlot(uint32_t section, std::string_view key, uint32_t hash) const {
  const size_t mask = slots_.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& s = slots_[i];
    if (s.section == kNoSection) return i;
    if (s.hash == hash && s.section == section && SameName(KeyOf(s), key)) return i;
  }
}

void IniDocument::InsertSlot(const Slot& slot) {
  if ((usedSlots_ + 1) * 2 > slots_.size()) {
    std::vector<Slot> old(std::max<size_t>(16, slots_.size() * 2));
    old.swap(slots_);
    const size_t mask = slots_.size() - 1;
    for (const Slot& s : old) {
      if (s.section == kNoSection) continue;
      size_t i = s.hash & mask;
      while (slots_[i].section != kNoSection) i = (i + 1) & mask;
      slots_[i] = s;
    }
  }
  const size_t mask = slots_.size() - 1;
  size_t i = slot.hash & mask;
  while (slots_[i].section != kNoSection) i = (i + 1) & mask;
  slots_[i] = slot;
  ++usedSlots_;
}

bool IniDocument::HasSection(std::string_view section) const {
  return FindSection(NameOf(section)) != kNoSection;
}

uint32_t IniDocument::FindSection(std::string_view name) const {
  // Readers ask for one section many times in a row.
  if (lastSection_ < sections_.size() && SameName(sections_[lastSection_].name, name)) return lastSection_;
  const auto found = sectionIndex_.find(name);
  if (found == sectionIndex_.end()) return kNoSection;
  lastSection_ = found->second;
  return found->second;
}

uint32_t IniDocument::AddSection(std::string_view name, uint32_t insertAt, bool isNew) {
  const uint32_t id = static_cast<uint32_t>(sections_.size());
  sections_.push_back({name, insertAt, isNew, {}});
  sectionIndex_.emplace(name, id);
  return id;
}

// Lines end with CR LF, LF or CR alone. A section repeated later in the file, and a key repeated
// within a section, are ignored: the first occurrence is the one read and written, as the
// system's own profile functions do. Key lines before any section belong to the section "",
// which therefore always exists at the top of the file (so a later "[]" is a repeat of it).
void IniDocument::Parse() {
  const std::string_view text(text_);
  const uint32_t n = static_cast<uint32_t>(text.size());
  // A UTF-8 byte-order mark is not part of the first line.
  bodyStart_ = text.starts_with(ini::kUtf8Mark) ? 3 : 0;
  uint32_t pos = bodyStart_;
  sections_.reserve(4);  // a sidecar or day log has two or three
  uint32_t current = AddSection("", pos, false);
  // Every key line has an "=": room for that many keys spares the index its growth steps. The
  // bound keeps a file of little else but "=" from reserving more than its own size.
  const size_t equals = CountByte(text, '=');
  size_t capacity = 16;
  while (capacity < 2 * std::min<size_t>(equals, n / 24)) capacity *= 2;
  slots_.resize(capacity);
  // The next CR and LF at or after pos, each found by one forward search over the whole text.
  auto find = [&text, n](char c, uint32_t from) {
    const void* hit = from < n ? std::memchr(text.data() + from, c, n - from) : nullptr;
    return hit ? static_cast<uint32_t>(static_cast<const char*>(hit) - text.data()) : n;
  };
  uint32_t nextCr = find('\r', pos), nextLf = find('\n', pos);
  bool inRepeatedSection = false;
  bool firstLine = true;
  while (pos < n) {
    const uint32_t start = pos;
    if (nextCr < start) nextCr = find('\r', start);
    if (nextLf < start) nextLf = find('\n', start);
    const uint32_t end = std::min(nextCr, nextLf);
    uint32_t next = end;
    if (end < n) next = text[end] == '\r' && end + 1 < n && text[end + 1] == '\n' ? end + 2 : end + 1;
    if (firstLine) {
      if (next > end) ending_ = std::string(text.substr(end, next - end));
      firstLine = false;
    }
    pos = next;

    uint32_t s = start;
    while (s < end && IsProfileBlank(text[s])) ++s;
    if (s < end && text[s] == '[') {
      uint32_t close = end - 1;
      while (close > s && text[close] != ']') --close;
      if (close == s) continue;  // no closing bracket: neither form
      const std::string_view name = NameOf(text.substr(s + 1, close - s - 1));
      current = FindSection(name);
      inRepeatedSection = current != kNoSection;
      if (!inRepeatedSection) current = AddSection(name, next, false);
      continue;
    }
    if (s == end || inRepeatedSection) continue;
    const size_t eq = text.substr(s, end - s).find('=');
    const bool valueless = eq == std::string_view::npos;
    const std::string_view key = NameOf(text.substr(s, valueless ? end - s : eq));
    // A comment stays a comment: keys added to its section go before it.
    if (valueless && (key.empty() || key.front() == ';')) continue;
    sections_[current].insertAt = next;
    const uint32_t hash = SlotHash(current, key);
    const size_t at = FindSlot(current, key, hash);
    if (slots_[at].section != kNoSection) continue;
    Slot slot{hash, current, static_cast<uint32_t>(key.data() - text.data()), 0, 0, 0};
    slot.keyLength = static_cast<uint32_t>(key.size()) & 0x7FFFFFFFu;
    slot.valueless = valueless;
    if ((usedSlots_ + 1) * 2 > slots_.size()) {
      InsertSlot(slot);  // grows the index
    } else {
      slots_[at] = slot;  // where the search ended: the first free slot of its run
      ++usedSlots_;
    }
  }
}

std::optional<std::string_view> IniDocument::Find(std::string_view section, std::string_view key) const {
  const uint32_t sec = FindSection(NameOf(section));
  if (sec == kNoSection || slots_.empty()) return std::nullopt;
  key = NameOf(key);
  const Slot& slot = slots_[FindSlot(sec, key, SlotHash(sec, key))];
  if (slot.section == kNoSection) return std::nullopt;
  return ValueOf(slot);
}

std::optional<std::string_view> IniDocument::ValueOf(const Slot& slot) const {
  const std::optional<std::string_view> raw = RawValueOf(slot);
  if (!raw) return std::nullopt;
  return ReadableValue(*raw);
}

std::vector<int32_t> IniDocument::RecordNumbers(std::string_view section, int32_t last) const {
  std::vector<int32_t> numbers;
  const uint32_t sec = FindSection(NameOf(section));
  if (sec == kNoSection || last < 1) return numbers;
  // A day log has several keys per record: for a count within reach of its keys, one mark per
  // number spares sorting them all.
  const bool marks = static_cast<uint64_t>(last) <= 4 * static_cast<uint64_t>(usedSlots_);
  std::vector<uint8_t> present(marks ? static_cast<size_t>(last) + 1 : 0);
  for (const Slot& slot : slots_) {
    if (slot.section != sec) continue;
    const std::string_view key = KeyOf(slot);
    const size_t underscore = key.rfind('_');
    if (underscore == std::string_view::npos) continue;
    const std::string_view digits = key.substr(underscore + 1);
    // Decimal without leading zeros; more than ten digits is beyond any Items.
    if (digits.empty() || digits.size() > 10 || digits[0] == '0') continue;
    int64_t i = 0;
    for (const char c : digits) {
      if (c < '0' || c > '9') {
        i = -1;
        break;
      }
      i = i * 10 + (c - '0');
    }
    if (i < 1 || i > last) continue;
    if (!marks) {
      numbers.push_back(static_cast<int32_t>(i));
    } else if (!present[static_cast<size_t>(i)]) {
      present[static_cast<size_t>(i)] = 1;
      numbers.push_back(static_cast<int32_t>(i));
    }
  }
  if (marks && numbers.size() == static_cast<size_t>(last)) {
    for (int32_t i = 0; i < last; ++i) numbers[static_cast<size_t>(i)] = i + 1;  // all of them, as written
    return numbers;
  }
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  return numbers;
}

void IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
  section = NameOf(section);
  key = NameOf(key);
  uint32_t sec = FindSection(section);
  if (sec == kNoSection) {
    newSectionNames_.emplace_back(section);
    sec = AddSection(newSectionNames_.back(), 0, true);
  }
  const uint32_t hash = SlotHash(sec, key);
  if (!slots_.empty()) {
    Slot& slot = slots_[FindSlot(sec, key, hash)];
    if (slot.section != kNoSection) {
      if (slot.owned) {
        owned_[slot.owned - 1].value = value;
      } else {
        owned_.push_back({{}, std::string(value), slot.keyAt, false, slot.valueless != 0});
        slot.owned = static_cast<uint32_t>(owned_.size());
      }
      return;
    }
  }
  owned_.push_back({std::string(key), std::string(value), 0, true, false});
  const uint32_t id = static_cast<uint32_t>(owned_.size());
  sections_[sec].appended.push_back(id - 1);
  Slot slot{hash, sec, 0, 0, 0, id};
  InsertSlot(slot);
}

std::string IniDocument::Serialise() const {
  struct Edit {
    uint32_t at;
    // 0: a replaced value, 1: "=" and a value after a line that had none, 2: keys added after a
    // section's last key line (after 1 when a last line without ending is both).
    uint32_t kind;
    uint32_t until;
    uint32_t id;
    bool operator<(const Edit& o) const { return at != o.at ? at < o.at : kind < o.kind; }
  };
  std::vector<Edit> edits;
  size_t extra = 0;
  for (uint32_t i = 0; i < owned_.size(); ++i) {
    const OwnedLine& line = owned_[i];
    extra += line.key.size() + line.value.size() + 4;
    if (line.added) continue;
    if (line.valueless) {
      const uint32_t lineEnd = LineContentEnd(line.keyAt);
      edits.push_back({lineEnd, 1, lineEnd, i});
      continue;
    }
    // The blanks between "=" and the old value stay, like the rest of the line before the value.
    uint32_t valueStart = EqualsOf(line.keyAt) + 1;
    const uint32_t valueEnd = LineContentEnd(valueStart);
    while (valueStart < valueEnd && IsProfileBlank(text_[valueStart])) ++valueStart;
    edits.push_back({valueStart, 0, valueEnd, i});
  }
  for (uint32_t i = 0; i < sections_.size(); ++i) {
    const Section& s = sections_[i];
    if (!s.isNew && !s.appended.empty()) edits.push_back({s.insertAt, 2, s.insertAt, i});
    if (s.isNew) extra += s.name.size() + 4;
  }
  std::sort(edits.begin(), edits.end());

  // Written through a cursor into a buffer of the largest size it can take: a store of thousands of
  // short lines is serialised at every flush. Each line ending that breakIfNeeded adds (at most one
  // per section) is two bytes at most.
  std::string out(text_.size() + extra + 2 * sections_.size(), '\0');
  char* const begin = out.data();
  char* p = begin;
  auto put = [&p](std::string_view s) {
    std::memcpy(p, s.data(), s.size());
    p += s.size();
  };
  // Only the last line of the file can lack its line ending; what follows it needs one first.
  auto breakIfNeeded = [&] {
    if (static_cast<size_t>(p - begin) > bodyStart_ && !IsBreak(p[-1])) put(ending_);
  };
  auto appendLines = [&](const Section& s) {
    for (const uint32_t id : s.appended) {
      put(owned_[id].key);
      *p++ = '=';
      put(owned_[id].value);
      put(ending_);
    }
  };
  const std::string_view text(text_);
  uint32_t pos = 0;
  for (const Edit& e : edits) {
    put(text.substr(pos, e.at - pos));
    if (e.kind != 2) {
      if (e.kind == 1) *p++ = '=';
      put(owned_[e.id].value);
      pos = e.until;
    } else {
      breakIfNeeded();
      appendLines(sections_[e.id]);
      pos = e.at;
    }
  }
  put(text.substr(pos));
  for (const Section& s : sections_) {
    if (!s.isNew) continue;
    breakIfNeeded();
    *p++ = '[';
    put(s.name);
    *p++ = ']';
    put(ending_);
    appendLines(s);
  }
  out.resize(static_cast<size_t>(p - begin));
  return out;
}

}  // namespace tq8
