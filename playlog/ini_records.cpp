#include "playlog/ini_records.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <limits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "playlog/ini_file.h"
#include "playlog/ini_rules.h"
#include "playlog/text.h"

namespace tq8 {

namespace {

using ini::CutView;
using ini::IsProfileBlank;
using ini::kLower;
using ini::NameOf;
using ini::ReadableValue;
using ini::SameName;

constexpr uint32_t kPresent = 1u << 31;

// What ends a name as it is spelled in most lines: "=", a blank or a NUL byte.
constexpr std::array<bool, 256> kNameEnd = [] {
  std::array<bool, 256> end{};
  for (int c = 0; c < 256; ++c) end[c] = c == '=' || c == '\0' || ini::IsProfileBlank(static_cast<char>(c));
  return end;
}();  // a record's mark: some key names it; bit p: prefix p taken

constexpr std::array<bool, 256> kBlank = [] {
  std::array<bool, 256> blank{};
  for (int c = 0; c < 256; ++c) blank[c] = ini::IsProfileBlank(static_cast<char>(c));
  return blank;
}();

// The first byte at or after from, before end, that ends a name as kNameEnd tells: eight bytes at a
// time, since nearly every line of a file is a key line whose name is walked.
size_t NameEnd(const char* data, size_t from, size_t end) {
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full, kOnes = 0x0101010101010101ull, kEquals = kOnes * '=';
  for (; from + 8 <= end; from += 8) {
    uint64_t word;
    std::memcpy(&word, data + from, 8);
    // High bit of each byte below 0x21 (every blank and NUL among them) and of each "=".
    const uint64_t low = ~(((word & kLow7) + kOnes * (0x80 - 0x21)) | word | kLow7);
    const uint64_t equals = ~((((word ^ kEquals) & kLow7) + kLow7) | (word ^ kEquals) | kLow7);
    if (const uint64_t hits = low | equals) {
      from += static_cast<size_t>(std::countr_zero(hits) / 8);  // little-endian
      if (kNameEnd[static_cast<unsigned char>(data[from])]) return from;
      break;  // another control character: byte by byte from here
    }
  }
  while (from < end && !kNameEnd[static_cast<unsigned char>(data[from])]) ++from;
  return from;
}

// The name of the key line bytes[s, end) and where its "=" is (eq; end for a line without one): most
// key lines are "<name>=<value>" with nothing around the name, found in one walk over it.
std::string_view KeyOfLine(std::string_view bytes, size_t s, size_t end, size_t& eq) {
  const char* const data = bytes.data();
  eq = NameEnd(data, s, end);
  if (eq != end && data[eq] == '=') return bytes.substr(s, eq - s);
  const void* const equals = std::memchr(data + eq, '=', end - eq);
  eq = equals ? static_cast<size_t>(static_cast<const char*>(equals) - data) : end;
  return NameOf(bytes.substr(s, eq - s));
}

// A key of a record met where the table of rows does not reach yet, in the order of the file.
struct Hit {
  int32_t number;
  int32_t prefix;  // -1: a key of the record that is none of the prefixes
  std::optional<std::string_view> value;
};

// The record a key "<name>_<i>" names: i in decimal without leading zeros, within the 32-bit range
// (no count reaches beyond it); 0 for any other key. name_ goes to name.
int32_t RecordOf(std::string_view key, std::string_view& name) {
  // The digits from the end back: "_" must stand right before them, or the last "_" is followed by
  // something else.
  size_t d = key.size();
  while (d > 0 && key.size() - d <= 10 && key[d - 1] >= '0' && key[d - 1] <= '9') --d;
  const size_t digits = key.size() - d;
  if (digits == 0 || digits > 10 || d == 0 || key[d - 1] != '_' || key[d] == '0') return 0;
  int64_t i = 0;
  for (size_t k = d; k < key.size(); ++k) i = i * 10 + (key[k] - '0');
  if (i > std::numeric_limits<int32_t>::max()) return 0;
  name = key.substr(0, d);
  return static_cast<int32_t>(i);
}

// The first CR or LF at or after from, before n (n when none): sixteen bytes at a time where the
// processor offers it, as every line of a file is ended by one.
size_t BreakAt(const char* data, size_t from, size_t n) {
#ifdef __SSE2__
  const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
  for (; from + 16 <= n; from += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from));
    const int hits = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
    if (hits) return from + static_cast<size_t>(std::countr_zero(static_cast<unsigned>(hits)));
  }
#endif
  while (from < n && data[from] != '\r' && data[from] != '\n') ++from;
  return from;
}

}  // namespace

// The reading of one file's lines, complete ones given a window of its bytes at a time, or one by
// one as LongLine gives them; every rule in one place.
class RecordsInPieces::Scan {
 public:
  Scan(std::string_view section, std::span<const std::string_view> prefixes, std::string_view countSection,
       std::string_view countKey)
      : section_(section), prefixes_(prefixes.begin(), prefixes.end()), countSection_(countSection),
        countKey_(countKey) {}

  // Once, before the first line: whether the file is UTF-8 (the names asked for are matched in UTF-8).
  void Start(bool utf8) {
    utf8_ = utf8;
    auto asked = [utf8](std::string_view name) { return utf8 ? Cp1250ToUtf8(name) : std::string(name); };
    sectionName_ = NameOf(asked(section_));
    countSectionName_ = NameOf(asked(countSection_));
    countKeyName_ = NameOf(asked(countKey_));
    for (const std::string_view prefix : prefixes_) prefixNames_.push_back(asked(prefix));
    width_ = std::min<size_t>(prefixes_.size(), 31);
#ifdef __SSE2__
    for (const std::string& prefix : prefixNames_) {
      std::array<char, 16>& bytes = prefixBytes_.emplace_back();
      std::memcpy(bytes.data(), prefix.data(), std::min<size_t>(prefix.size(), 16));
    }
#endif
    // A record's keys mostly follow one another in the prefixes' order: the prefix after the one met
    // last is tried first, where no two prefixes are the same name.
    for (size_t a = 0; a < width_; ++a)
      for (size_t b = a + 1; b < width_; ++b) distinct_ = distinct_ && !SameName(prefixNames_[a], prefixNames_[b]);
    next_ = distinct_ ? 0 : width_;
    seenRecords_ = inRecords_ = sectionName_.empty();
    seenCount_ = inCount_ = countSectionName_.empty();
    sectionRoom_ = std::max(sectionName_.size(), countSectionName_.size()) + 1;
    keyRoom_ = countKeyName_.size();
    for (size_t k = 0; k < width_; ++k) keyRoom_ = std::max(keyRoom_, prefixNames_[k].size() + 10);
    ++keyRoom_;
  }
  bool utf8() const { return utf8_; }
  // Memory for the table, emptied; Finish's values are cells, when they can be.
  void Reuse(std::vector<uint32_t>& marks, std::vector<std::optional<std::string_view>>& cells) {
    marks_ = std::move(marks);
    cells_ = std::move(cells);
    marks_.clear();
    cells_.clear();
  }
  std::vector<uint32_t> TakeMarks() { return std::move(marks_); }
  // Names longer than these match none asked for.
  size_t sectionRoom() const { return sectionRoom_; }
  size_t keyRoom() const { return keyRoom_; }
  // Whether a key line here can matter.
  bool WantsKeys() const { return inRecords_ || (inCount_ && !countFound_); }

  // The lines of data[pos, n): every whole one, and with atEnd the last one too; where the first line
  // not read starts.
  size_t Lines(const char* data, size_t pos, size_t n, bool atEnd);

  void Section(std::string_view name) {
    const bool isRecords = SameName(name, sectionName_), isCount = SameName(name, countSectionName_);
    // A repeated section is not read.
    inRecords_ = isRecords && !seenRecords_;
    seenRecords_ = seenRecords_ || isRecords;
    inCount_ = isCount && !seenCount_;
    seenCount_ = seenCount_ || isCount;
  }

  // A key line: its name as matched, and its value as a lookup gives it, from value() when asked for.
  template <typename ValueFn>
  void Key(std::string_view key, bool valueless, ValueFn&& value);
  // Of Key: the prefix a record key's name is (-1: none), and the key of record i and prefix p.
  int32_t PrefixOf(std::string_view name);
  template <typename ValueFn>
  void Record(int32_t i, int32_t p, bool valueless, ValueFn&& value);

  // Whether the room bytes at text begin with prefix k exactly as asked: sixteen bytes compared at
  // once where the processor offers it and the text has them.
  bool SpelledAs(const char* text, size_t room, size_t k) const {
    const std::string& prefix = prefixNames_[k];
#ifdef __SSE2__
    if (room >= 16 && prefix.size() <= 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
      const unsigned same = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(prefixBytes_[k].data())))));
      const unsigned want = (1u << prefix.size()) - 1;
      return (same & want) == want;
    }
#endif
    return room >= prefix.size() && std::memcmp(text, prefix.data(), prefix.size()) == 0;
  }
#ifdef __SSE2__
  // The keys "<prefix><i>=" of record i, each as the sixteen bytes a line starting with it begins
  // with and a mask of them (length 0: longer than sixteen bytes).
  struct KeyPattern {
    std::array<char, 32> bytes{};  // the prefix, then the number and "=" (and room for sixteen more)
    unsigned mask = 0;
    size_t length = 0;
  };
  void Patterns(uint64_t i) {
    if (patterns_.size() != width_) {
      patterns_.resize(width_);
      for (size_t k = 0; k < width_; ++k)
        std::memcpy(patterns_[k].bytes.data(), prefixNames_[k].data(), std::min<size_t>(prefixNames_[k].size(), 16));
    }
    patternRecord_ = i;
    char digits[24] = {};
    const auto [end, error] = std::to_chars(digits, digits + 16, i);
    const size_t count = error == std::errc() ? static_cast<size_t>(end - digits) : 16;
    digits[count] = '=';
    const bool number = i > 0 && i <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
    for (size_t k = 0; k < width_; ++k) {
      KeyPattern& key = patterns_[k];
      const size_t prefix = prefixNames_[k].size();
      key.length = number && prefix + count + 1 <= 16 ? prefix + count + 1 : 0;
      if (key.length == 0) continue;
      std::memcpy(key.bytes.data() + prefix, digits, 16);  // the number, "=" and what follows, unmasked
      key.mask = (1u << key.length) - 1;
    }
  }
#endif
  // A value of its own, for the views.
  std::string_view Keep(std::string value) {
    out_.converted.push_back(std::move(value));
    return out_.converted.back();
  }
  // Every value taken so far that is a view into [begin, end) gets a copy of its own, and so does
  // every value taken from now on: the buffer is to take other bytes.
  void Own(const char* begin, const char* end) {
    auto own = [&](std::optional<std::string_view>& v) {
      if (v && v->data() >= begin && v->data() < end) v = Keep(std::string(*v));
    };
    own(out_.count);
    for (std::optional<std::string_view>& cell : cells_) own(cell);
    for (Hit& hit : sparse_) own(hit.value);
    copies_ = true;
  }

  OnePassRecords Finish();

 private:
  // A value as a lookup gives it, from the text after its "=": blanks and quotes dropped, cut;
  // converted first in a UTF-8 file.
  std::string_view ValueOf(std::string_view raw, bool hasNul) {
    const std::string_view v = hasNul ? ReadableValue(raw) : ini::Unquoted(ini::Trim(raw));
    if (utf8_) return Keep(ini::Cut(Utf8ToCp1250(v)));
    return copies_ ? Keep(ini::Cut(v)) : CutView(v);
  }
  void Take(int32_t i, int32_t p, const std::optional<std::string_view>& value) {
    uint32_t& mark = marks_[static_cast<size_t>(i) - 1];
    mark |= kPresent;
    // The first line of a key counts, one without "=" too.
    if (p < 0 || (mark & (1u << p))) return;
    mark |= 1u << p;
    cells_[(static_cast<size_t>(i) - 1) * width_ + static_cast<size_t>(p)] = value;
  }
  void Grow(size_t rows) {
    marks_.resize(rows);
    cells_.resize(rows * width_);
    // Keys met before, in their order: they come first.
    for (const Hit& hit : sparse_)
      if (static_cast<size_t>(hit.number) <= rows) Take(hit.number, hit.prefix, hit.value);
    std::erase_if(sparse_, [rows](const Hit& hit) { return static_cast<size_t>(hit.number) <= rows; });
  }

  const std::string section_;
  const std::vector<std::string_view> prefixes_;
  const std::string countSection_, countKey_;
  bool utf8_ = false;
  std::string sectionName_, countSectionName_, countKeyName_;
  std::vector<std::string> prefixNames_;
#ifdef __SSE2__
  std::vector<std::array<char, 16>> prefixBytes_;  // each prefix's first sixteen bytes
#endif
  size_t width_ = 0, next_ = 0, sectionRoom_ = 0, keyRoom_ = 0;
  bool distinct_ = true;
  bool copies_ = false;
  OnePassRecords out_;
  // Record i's row is i - 1. The table grows with the record keys met, so that a damaged number costs
  // its key, not its size; a key beyond it waits in sparse until the table reaches it.
  std::vector<uint32_t> marks_;
  std::vector<std::optional<std::string_view>> cells_;
  std::vector<Hit> sparse_;
  size_t recordKeys_ = 0;
  uint64_t lastRecord_ = 0;  // of the last key taken at once
#ifdef __SSE2__
  uint64_t patternRecord_ = UINT64_MAX;  // the record patterns_ are of
  std::vector<KeyPattern> patterns_;
#endif
  // Keys before any section are in the section "".
  bool seenRecords_ = false, seenCount_ = false, inRecords_ = false, inCount_ = false, countFound_ = false;
};

template <typename ValueFn>
void RecordsInPieces::Scan::Key(std::string_view key, bool valueless, ValueFn&& value) {
  if (valueless && (key.empty() || key.front() == ';')) return;  // a comment
  if (inCount_ && !countFound_ && SameName(key, countKeyName_)) {
    countFound_ = true;
    if (!valueless) out_.count = value();
  }
  if (!inRecords_) return;
  std::string_view name;
  const int32_t i = RecordOf(key, name);
  if (i == 0) return;
  Record(i, PrefixOf(name), valueless, value);
}

int32_t RecordsInPieces::Scan::PrefixOf(std::string_view name) {
  int32_t p = -1;
  // Length and first letter tell most names apart before SameName compares them whole.
  auto named = [&name, this](size_t k) {
    const std::string_view prefix = prefixNames_[k];
    return name.size() == prefix.size() &&
           kLower[static_cast<unsigned char>(name[0])] == kLower[static_cast<unsigned char>(prefix[0])] &&
           SameName(name, prefix);
  };
  if (next_ < width_ && named(next_)) {
    p = static_cast<int32_t>(next_);
  } else {
    for (size_t k = 0; k < width_; ++k) {
      if (named(k)) {
        p = static_cast<int32_t>(k);
        break;
      }
    }
  }
  return p;
}

template <typename ValueFn>
void RecordsInPieces::Scan::Record(int32_t i, int32_t p, bool valueless, ValueFn&& value) {
  if (p >= 0 && distinct_) next_ = static_cast<size_t>(p) + 1 == width_ ? 0 : static_cast<size_t>(p) + 1;
  ++recordKeys_;
  const size_t reach = 2 * recordKeys_ + 64;
  if (static_cast<size_t>(i) > marks_.size() && static_cast<size_t>(i) <= reach)
    Grow(std::min(std::max(static_cast<size_t>(i), 2 * marks_.size()), reach));
  if (static_cast<size_t>(i) <= marks_.size()) {
    const uint32_t mark = marks_[static_cast<size_t>(i) - 1];
    // A later line of a key is not converted.
    const bool first = p >= 0 && !(mark & (1u << p));
    Take(i, p, first && !valueless ? std::optional<std::string_view>(value()) : std::nullopt);
  } else {
    sparse_.push_back({i, p, p >= 0 && !valueless ? std::optional<std::string_view>(value()) : std::nullopt});
  }
}

size_t RecordsInPieces::Scan::Lines(const char* data, size_t pos, size_t n, bool atEnd) {
  const std::string_view bytes(data, n);
  // A window without a NUL byte, as nearly all are, spares each value its search for one.
  const bool hasNul = pos < n && std::memchr(data + pos, '\0', n - pos) != nullptr;
  const bool asRead = !hasNul && !utf8_ && !copies_;  // values are the bytes between blanks and quotes
  while (pos < n) {
    const size_t start = pos;
    // Nearly every line of a file: "<the prefix after the one met last><i>=<value>" with nothing
    // around the name or the value, of a record the table has. Taken before its end is looked for.
    if (asRead && inRecords_ && next_ < width_ && !(inCount_ && !countFound_) && start + 16 <= n) {
      const size_t p = next_;
      const char* q = nullptr;  // the "=" after the line's key, of prefix p and record i
      uint64_t i = 0;
#ifdef __SSE2__
      // Mostly the key expected: prefix p and the record after the last one taken (the same one for
      // a later prefix), matched whole, "=" included, sixteen bytes at once.
      const uint64_t want = p == 0 ? lastRecord_ + 1 : lastRecord_;
      if (want != patternRecord_) Patterns(want);
      const KeyPattern& key = patterns_[p];
      if (key.length > 0) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + start));
        const __m128i expected = _mm_loadu_si128(reinterpret_cast<const __m128i*>(key.bytes.data()));
        const unsigned same = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, expected)));
        if ((same & key.mask) == key.mask) {
          q = data + start + key.length - 1;
          i = want;
        }
      }
#endif
      if (!q && SpelledAs(data + start, 16, p)) {
        const char* const from = data + start + prefixNames_[p].size();
        const char* const stop = data + std::min(n, start + prefixNames_[p].size() + 11);
        const char* d = from;
        if (*from != '0')
          for (unsigned digit; d < stop && (digit = static_cast<unsigned char>(*d) - 48u) < 10; ++d) i = i * 10 + digit;
        if (d > from && d < stop && *d == '=' && d - from <= 10) q = d;
      }
      if (q && i - 1 < marks_.size()) {
        const size_t eq = static_cast<size_t>(q - data), end = BreakAt(data, eq + 1, n);
        if (end == n && !atEnd) return start;  // the line goes on in the next window
        if (end > eq + 1 && !kBlank[static_cast<unsigned char>(data[eq + 1])] &&
            !kBlank[static_cast<unsigned char>(data[end - 1])] && data[eq + 1] != '"' && data[eq + 1] != '\'') {
          pos = end < n && data[end] == '\r' && end + 1 < n && data[end + 1] == '\n' ? end + 2 : std::min(end + 1, n);
          // What Record does for such a key: the first line of a key counts.
          next_ = p + 1 == width_ ? 0 : p + 1;
          ++recordKeys_;
          lastRecord_ = i;
          const size_t row = static_cast<size_t>(i) - 1;
          uint32_t& mark = marks_[row];
          const uint32_t bit = 1u << p;
          if (!(mark & bit)) cells_[row * width_ + p] = CutView(std::string_view(q + 1, end - eq - 1));
          mark |= bit | kPresent;
          continue;
        }
      }
    }
    const size_t end = BreakAt(data, start, n);
    if (end == n && !atEnd) return start;  // the line goes on in the next window
    pos = end;
    // A CR LF pair split by the window's end leaves an empty line, which reads as none.
    if (end < n) pos = data[end] == '\r' && end + 1 < n && data[end + 1] == '\n' ? end + 2 : end + 1;

    size_t s = start;
    while (s < end && kBlank[static_cast<unsigned char>(data[s])]) ++s;
    if (s == end) continue;
    if (data[s] == '[') {
      size_t close = end - 1;
      while (close > s && data[close] != ']') --close;
      if (close == s) continue;  // no closing bracket: neither a section nor a key
      Section(NameOf(bytes.substr(s + 1, close - s - 1)));
      // A count read before the records sizes the table at once, within what the rest of the window
      // can hold as records of a few lines each; more grow the table as they come.
      if (inRecords_ && out_.count && marks_.empty()) {
        const int32_t count = ParseProfileInteger(*out_.count).value_or(0);
        if (count > 0) Grow(std::min(static_cast<size_t>(count), (n - pos) / 64 + 1));
      }
      continue;
    }
    if (!WantsKeys()) continue;
    // Nearly every line of a file: "<the prefix after the one met last><i>=<value>", spelled as asked
    // and with nothing around the name, which is then that prefix and record i.
    if (inRecords_ && next_ < width_ && !(inCount_ && !countFound_)) {
      const std::string& prefix = prefixNames_[next_];
      const size_t digits = s + prefix.size();
      if (digits < end && SpelledAs(data + s, end - s, next_) && data[digits] != '0') {
        const char* const from = data + digits;
        const char* const stop = data + std::min(end, digits + 11);
        const char* q = from;
        uint64_t i = 0;
        for (unsigned digit; q < stop && (digit = static_cast<unsigned char>(*q) - 48u) < 10; ++q) i = i * 10 + digit;
        const size_t d = static_cast<size_t>(q - data);
        if (d < end && *q == '=' && q > from && q - from <= 10 && i <= std::numeric_limits<int32_t>::max()) {
          const std::string_view raw(q + 1, end - d - 1);
          auto value = [this, raw, hasNul] {
            // A value with nothing around it, in a file read as it is: the bytes themselves.
            if (!hasNul && !utf8_ && !copies_ && !raw.empty() && !IsProfileBlank(raw.front()) &&
                !IsProfileBlank(raw.back()) && raw.front() != '"' && raw.front() != '\'')
              return CutView(raw);
            return ValueOf(raw, hasNul);
          };
          const size_t row = static_cast<size_t>(i) - 1, p = next_;
          if (row < marks_.size()) {  // Record's way for a row the table has
            next_ = p + 1 == width_ ? 0 : p + 1;
            ++recordKeys_;
            uint32_t& mark = marks_[row];
            const uint32_t bit = 1u << p;
            if (!(mark & bit)) cells_[row * width_ + p] = value();
            mark |= bit | kPresent;
          } else {
            Record(static_cast<int32_t>(i), static_cast<int32_t>(p), false, value);
          }
          continue;
        }
      }
    }
    size_t eq = end;
    const std::string_view key = KeyOfLine(bytes, s, end, eq);
    const bool valueless = eq == end;
    Key(key, valueless, [&] { return ValueOf(bytes.substr(eq + 1, end - eq - 1), hasNul); });
  }
  return pos;
}

OnePassRecords RecordsInPieces::Scan::Finish() {
  OnePassRecords out = std::move(out_);
  out.hasSection = seenRecords_;
  out.hasCountSection = seenCount_;
  const int32_t last = ParseProfileInteger(out.count.value_or("")).value_or(0);
  if (last < 1) return out;
  // The table's records up to last, then the keys beyond it, whose numbers are all larger.
  const size_t dense = std::min(marks_.size(), static_cast<size_t>(last));
  for (size_t r = 0; r < dense; ++r)
    if (marks_[r] & kPresent) out.numbers.push_back(static_cast<int32_t>(r + 1));
  std::stable_sort(sparse_.begin(), sparse_.end(), [](const Hit& a, const Hit& b) { return a.number < b.number; });
  std::erase_if(sparse_, [last](const Hit& hit) { return hit.number > last; });
  if (out.numbers.size() == dense && sparse_.empty()) {
    cells_.resize(dense * width_);  // every record from 1 on: the table as it is
    out.values = std::move(cells_);
    return out;
  }
  out.values.reserve((out.numbers.size() + sparse_.size()) * width_);
  for (const int32_t i : out.numbers) {
    const auto row = cells_.begin() + static_cast<std::ptrdiff_t>((static_cast<size_t>(i) - 1) * width_);
    out.values.insert(out.values.end(), row, row + static_cast<std::ptrdiff_t>(width_));
  }
  uint32_t mark = 0;
  for (size_t k = 0; k < sparse_.size(); ++k) {
    const Hit& hit = sparse_[k];
    if (k == 0 || hit.number != sparse_[k - 1].number) {
      out.numbers.push_back(hit.number);
      out.values.resize(out.values.size() + width_);
      mark = 0;
    }
    if (hit.prefix < 0 || (mark & (1u << hit.prefix))) continue;
    mark |= 1u << hit.prefix;
    out.values[out.values.size() - width_ + static_cast<size_t>(hit.prefix)] = hit.value;
  }
  return out;
}

// A line longer than the buffer, read as it passes. Of a name it keeps the first bytes, beyond which
// no name asked for can match, and its last eleven, which hold a record key's "_" and number; of a
// value the first bytes, beyond which the cut drops all (a UTF-8 text converts at most three bytes
// into each character); and of each the ends that the blanks, NUL and quotes rules look at.
class RecordsInPieces::LongLine {
 public:
  explicit LongLine(const Scan& scan) : sectionRoom_(scan.sectionRoom()), keyRoom_(scan.keyRoom()) {}

  // Takes the bytes of p[0, n) up to the line's end; how many (n: the line goes on).
  size_t Feed(const char* p, size_t n, const Scan& scan) {
    const char* cr = static_cast<const char*>(std::memchr(p, '\r', n));
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', cr ? static_cast<size_t>(cr - p) : n));
    const size_t len = lf ? static_cast<size_t>(lf - p) : cr ? static_cast<size_t>(cr - p) : n;
    size_t k = 0;
    if (part_ == Part::kLead) {
      while (k < len && IsProfileBlank(p[k])) ++k;
      if (k == len) return len;
      if (p[k] == '[') {
        part_ = Part::kSection;
        region_ = Region(sectionRoom_);
        ++k;
      } else if (!scan.WantsKeys()) {
        part_ = Part::kSkip;
      } else {
        part_ = Part::kKey;
        region_ = Region(keyRoom_);
        region_.leading = false;  // the key's first byte is no blank
      }
    }
    if (part_ == Part::kKey) {
      const char* eq = static_cast<const char*>(std::memchr(p + k, '=', len - k));
      const size_t keyEnd = eq ? static_cast<size_t>(eq - p) : len;
      region_.Add(p + k, keyEnd - k, false);
      if (!eq) return len;
      key_ = region_.Name();
      part_ = Part::kValue;
      region_ = Region(kValueRoom);
      k = keyEnd + 1;
    }
    if (part_ == Part::kSection || part_ == Part::kValue) region_.Add(p + k, len - k, part_ == Part::kSection);
    return len;
  }

  // The line ended: it goes to scan.
  void End(Scan& scan) {
    switch (part_) {
      case Part::kLead:
      case Part::kSkip:
        return;
      case Part::kSection:
        if (region_.close == kNone) return;  // no closing bracket
        scan.Section(region_.SectionName());
        return;
      case Part::kKey:
        scan.Key(region_.Name(), true, [] { return std::string_view(); });
        return;
      case Part::kValue:
        scan.Key(key_, false, [&] { return scan.Keep(region_.Value(scan.utf8())); });
        return;
    }
  }

 private:
  static constexpr uint64_t kNone = UINT64_MAX;
  static constexpr size_t kValueRoom = 3 * ini::kMaxValueLength + 8;
  static constexpr size_t kTail = 11;  // "_" and at most ten digits
  enum class Part { kLead, kSection, kKey, kValue, kSkip };
  // A name's or value's bytes, blanks before it skipped: its first room bytes, where its first NUL
  // is, its last byte that is no blank, and for a section the last "]" and the last no-blank before it.
  struct Region {
    explicit Region(size_t room = 0) : room(room) {}
    size_t room;
    std::string head;
    bool leading = true;
    uint64_t size = 0, firstNul = kNone, lastSolid = kNone, close = kNone, solidBeforeClose = kNone;
    char last = 0, beforeNul = 0, solid = 0;
    // The last bytes of the region so far, and those up to its first NUL and up to its last no-blank.
    std::string recent, tailNul, tailSolid;

    void Add(const char* p, size_t n, bool brackets) {
      if (n == 0) return;
      if (leading) {
        while (n > 0 && IsProfileBlank(*p)) ++p, --n;
        if (n == 0) return;
        leading = false;
      }
      // The last kTail bytes of the region before offset end of p.
      auto tailBefore = [&](size_t end) {
        std::string tail = recent + std::string(p + end - std::min(end, kTail), std::min(end, kTail));
        return tail.substr(tail.size() - std::min(tail.size(), kTail));
      };
      head.append(p, std::min(n, room - std::min(room, head.size())));
      if (firstNul == kNone) {
        if (const void* nul = std::memchr(p, '\0', n)) {
          const size_t at = static_cast<size_t>(static_cast<const char*>(nul) - p);
          firstNul = size + at;
          beforeNul = at > 0 ? p[at - 1] : last;
          tailNul = tailBefore(at);
        }
      }
      // The last no-blank of the region before offset end of p, or the one before p.
      auto solidBefore = [&](size_t end) {
        size_t k = end;
        while (k > 0 && IsProfileBlank(p[k - 1])) --k;
        return k > 0 ? size + k - 1 : lastSolid;
      };
      if (brackets) {
        for (size_t k = n; k > 0; --k) {
          if (p[k - 1] == ']') {
            close = size + k - 1;
            solidBeforeClose = solidBefore(k - 1);
            break;
          }
        }
      }
      size_t k = n;
      while (k > 0 && IsProfileBlank(p[k - 1])) --k;
      if (k > 0) {
        lastSolid = size + k - 1;
        solid = p[k - 1];
        tailSolid = tailBefore(k);
      }
      last = p[n - 1];
      recent = tailBefore(n);
      size += n;
    }
    // The name of a key: up to its last no-blank, ended by a NUL. One longer than room, which no
    // name asked for matches, as its first room bytes and its last ones: the same record number.
    std::string Name() const {
      const uint64_t end = std::min(firstNul, lastSolid == kNone ? 0 : lastSolid + 1);
      if (end <= head.size()) return head.substr(0, static_cast<size_t>(end));
      return head + (firstNul < kNone ? tailNul : tailSolid);
    }
    std::string_view SectionName() const {
      uint64_t end = solidBeforeClose == kNone ? 0 : solidBeforeClose + 1;
      if (firstNul < close) end = std::min(end, firstNul);
      return std::string_view(head).substr(0, static_cast<size_t>(std::min<uint64_t>(end, head.size())));
    }
    // The value as a lookup gives it: up to the last no-blank or the first NUL, one pair of quotes
    // around it dropped, cut (converted first in a UTF-8 file).
    std::string Value(bool utf8) const {
      uint64_t length = firstNul != kNone ? firstNul : lastSolid == kNone ? 0 : lastSolid + 1;
      const char back = firstNul != kNone ? beforeNul : solid;
      std::string_view v = std::string_view(head).substr(0, static_cast<size_t>(std::min<uint64_t>(length, head.size())));
      if (length >= 2 && (v.front() == '"' || v.front() == '\'') && back == v.front()) {
        length -= 2;
        v = v.substr(1, static_cast<size_t>(std::min<uint64_t>(length, v.size() - 1)));
      }
      return utf8 ? ini::Cut(Utf8ToCp1250(v)) : ini::Cut(v);
    }
  };

  const size_t sectionRoom_, keyRoom_;
  Part part_ = Part::kLead;
  Region region_;
  std::string key_;
};

OnePassRecords ReadRecordsInOnePass(std::string_view bytes, std::string_view section,
                                    std::span<const std::string_view> prefixes, std::string_view countSection,
                                    std::string_view countKey) {
  RecordsInPieces::Scan scan(section, prefixes, countSection, countKey);
  const bool utf8 = bytes.starts_with(ini::kUtf8Mark);
  scan.Start(utf8);
  scan.Lines(bytes.data(), utf8 ? ini::kUtf8Mark.size() : 0, bytes.size(), true);
  return scan.Finish();
}

OnePassKeys ReadKeysInOnePass(std::string_view bytes, std::string_view section,
                              std::span<const std::string_view> names) {
  OnePassKeys out;
  out.values.resize(names.size());
  const bool utf8 = bytes.starts_with(ini::kUtf8Mark);
  auto asked = [utf8](std::string_view name) { return utf8 ? Cp1250ToUtf8(name) : std::string(name); };
  const std::string sectionName(NameOf(asked(section)));
  std::vector<std::string> keyNames;
  for (const std::string_view name : names) keyNames.push_back(std::string(NameOf(asked(name))));
  const size_t count = std::min<size_t>(names.size(), 32);
  const uint64_t all = (uint64_t{1} << count) - 1;
  uint64_t found = 0;  // bit k: the first line of key k met
  const char* const data = bytes.data();
  const size_t n = bytes.size();
  const bool hasNul = std::memchr(data, '\0', n) != nullptr;
  // Keys before any section are in the section "".
  bool seen = sectionName.empty(), in = seen;
  for (size_t pos = utf8 ? ini::kUtf8Mark.size() : 0; pos < n;) {
    const size_t start = pos, end = BreakAt(data, start, n);
    pos = end < n && data[end] == '\r' && end + 1 < n && data[end + 1] == '\n' ? end + 2 : std::min(end + 1, n);
    size_t s = start;
    while (s < end && kBlank[static_cast<unsigned char>(data[s])]) ++s;
    if (s == end) continue;
    if (data[s] == '[') {
      size_t close = end - 1;
      while (close > s && data[close] != ']') --close;
      if (close == s) continue;  // no closing bracket: neither a section nor a key
      const bool is = SameName(NameOf(bytes.substr(s + 1, close - s - 1)), sectionName);
      in = is && !seen;  // a repeated section is not read
      seen = seen || is;
      continue;
    }
    if (!in || found == all) continue;
    size_t eq = end;
    const std::string_view key = KeyOfLine(bytes, s, end, eq);
    const bool valueless = eq == end;
    if (valueless && (key.empty() || key.front() == ';')) continue;  // a comment
    for (size_t k = 0; k < count; ++k) {
      // The first line of a key counts, one without "=" too.
      if ((found & (uint64_t{1} << k)) || !SameName(key, keyNames[k])) continue;
      found |= uint64_t{1} << k;
      if (valueless) continue;
      const std::string_view raw = bytes.substr(eq + 1, end - eq - 1);
      const std::string_view v = hasNul ? ReadableValue(raw) : ini::Unquoted(ini::Trim(raw));
      if (utf8) {
        out.converted.push_back(ini::Cut(Utf8ToCp1250(v)));
        out.values[k] = out.converted.back();
      } else {
        out.values[k] = CutView(v);
      }
    }
  }
  out.hasSection = seen;
  return out;
}

RecordsInPieces::RecordsInPieces(std::string_view section, std::span<const std::string_view> prefixes,
                                 std::string_view countSection, std::string_view countKey, ReadBuffer buffer,
                                 size_t bufferSize)
    : scan_(std::make_unique<Scan>(section, prefixes, countSection, countKey)), buffer_(std::move(buffer)) {
  scan_->Reuse(buffer_.marks, buffer_.cells);
  bufferSize = std::max<size_t>(bufferSize, 4);
  // Not filled: the bytes read are all that is ever looked at.
  if (!buffer_.data || buffer_.size != bufferSize) {
    buffer_.data.reset(new char[bufferSize]);
    buffer_.size = bufferSize;
  }
}

RecordsInPieces::~RecordsInPieces() = default;

ReadBuffer RecordsInPieces::TakeBuffer() {
  buffer_.marks = scan_->TakeMarks();
  // A damaged file's huge table is not kept for the next one.
  if (buffer_.marks.capacity() > buffer_.size / sizeof(uint32_t)) buffer_.marks = {};
  return std::move(buffer_);
}

void RecordsInPieces::Begin() {
  utf8_ = have_ >= ini::kUtf8Mark.size() && std::string_view(buffer_.data.get(), 3) == ini::kUtf8Mark;
  scan_->Start(utf8_);
  done_ = utf8_ ? ini::kUtf8Mark.size() : 0;
  started_ = true;
}

std::span<char> RecordsInPieces::Room() {
  char* const data = buffer_.data.get();
  if (have_ == buffer_.size) {
    if (!copies_) {
      scan_->Own(data, data + buffer_.size);
      copies_ = true;
    }
    // The line not yet whole moves to the front; one that fills the buffer passes as a long line.
    std::memmove(data, data + done_, have_ - done_);
    have_ -= done_;
    done_ = 0;
    if (have_ == buffer_.size) {
      long_ = std::make_unique<LongLine>(*scan_);
      long_->Feed(data, have_, *scan_);
      have_ = 0;
    }
  }
  return {data + have_, buffer_.size - have_};
}

void RecordsInPieces::Took(size_t n) {
  have_ += n;
  total_ += n;
  if (!started_) {
    if (have_ < ini::kUtf8Mark.size()) return;
    Begin();
  }
  char* const data = buffer_.data.get();
  if (long_) {
    done_ += long_->Feed(data + done_, have_ - done_, *scan_);
    if (done_ == have_) return;
    long_->End(*scan_);
    long_.reset();
  }
  done_ = scan_->Lines(data, done_, have_, false);
}

OnePassRecords RecordsInPieces::Finish() {
  if (!started_) Begin();
  if (long_) {
    long_->End(*scan_);
    long_.reset();
  }
  scan_->Lines(buffer_.data.get(), done_, have_, true);
  return scan_->Finish();
}

}  // namespace tq8
