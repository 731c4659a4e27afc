#include "playlog/ini_records.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>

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

// A key of a record met where the table of rows does not reach yet, in the order of the file.
struct Hit {
  int32_t number;
  int32_t prefix;  // -1: a key of the record that is none of the prefixes
  std::optional<std::string_view> value;
};

// The record a key "<name>_<i>" names: i in decimal without leading zeros, within the 32-bit range
// (no count reaches beyond it); 0 for any other key. name_ goes to name.
int32_t RecordOf(std::string_view key, std::string_view& name) {
  const size_t underscore = key.rfind('_');
  if (underscore == std::string_view::npos) return 0;
  const std::string_view digits = key.substr(underscore + 1);
  if (digits.empty() || digits.size() > 10 || digits[0] == '0') return 0;
  int64_t i = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return 0;
    i = i * 10 + (c - '0');
  }
  if (i > std::numeric_limits<int32_t>::max()) return 0;
  name = key.substr(0, underscore + 1);
  return static_cast<int32_t>(i);
}

}  // namespace

OnePassRecords ReadRecordsInOnePass(std::string_view bytes, std::string_view section,
                                    std::span<const std::string_view> prefixes, std::string_view countSection,
                                    std::string_view countKey) {
  OnePassRecords out;
  const bool utf8 = bytes.starts_with(ini::kUtf8Mark);
  // The names asked for as a lookup matches them: in a UTF-8 file, in UTF-8.
  auto asked = [utf8](std::string_view name) { return utf8 ? Cp1250ToUtf8(name) : std::string(name); };
  const std::string sectionName(NameOf(asked(section))), countSectionName(NameOf(asked(countSection))),
      countKeyName(NameOf(asked(countKey)));
  std::vector<std::string> prefixNames;
  for (const std::string_view prefix : prefixes) prefixNames.push_back(asked(prefix));
  const size_t width = std::min<size_t>(prefixes.size(), 31);
  // A record's keys mostly follow one another in the prefixes' order: the prefix after the one met
  // last is tried first, where no two prefixes are the same name.
  bool distinct = true;
  for (size_t a = 0; a < width; ++a)
    for (size_t b = a + 1; b < width; ++b) distinct = distinct && !SameName(prefixNames[a], prefixNames[b]);
  size_t next = distinct ? 0 : width;

  // A file without a NUL byte, as nearly all are, spares each value its search for one.
  const bool hasNul = !bytes.empty() && std::memchr(bytes.data(), '\0', bytes.size()) != nullptr;
  // A value as a lookup gives it: blanks and quotes dropped, cut; converted first in a UTF-8 file.
  auto valueOf = [&](std::string_view raw) -> std::string_view {
    const std::string_view v = hasNul ? ReadableValue(raw) : ini::Unquoted(ini::Trim(raw));
    if (!utf8) return CutView(v);
    out.converted.push_back(ini::Cut(Utf8ToCp1250(v)));
    return out.converted.back();
  };

  // Record i's row is i - 1. The table grows with the record keys met, so that a damaged number costs
  // its key, not its size; a key beyond it waits in sparse until the table reaches it.
  std::vector<uint32_t> marks;
  std::vector<std::optional<std::string_view>> cells;
  std::vector<Hit> sparse;
  size_t recordKeys = 0;
  auto take = [&](int32_t i, int32_t p, const std::optional<std::string_view>& value) {
    uint32_t& mark = marks[static_cast<size_t>(i) - 1];
    mark |= kPresent;
    // The first line of a key counts, one without "=" too.
    if (p < 0 || (mark & (1u << p))) return;
    mark |= 1u << p;
    cells[(static_cast<size_t>(i) - 1) * width + static_cast<size_t>(p)] = value;
  };
  auto grow = [&](size_t rows) {
    marks.resize(rows);
    cells.resize(rows * width);
    // Keys met before, in their order: they come first.
    for (const Hit& hit : sparse)
      if (static_cast<size_t>(hit.number) <= rows) take(hit.number, hit.prefix, hit.value);
    std::erase_if(sparse, [rows](const Hit& hit) { return static_cast<size_t>(hit.number) <= rows; });
  };

  const char* const data = bytes.data();
  const size_t n = bytes.size();
  size_t pos = utf8 ? ini::kUtf8Mark.size() : 0;
  // Keys before any section are in the section "".
  bool seenRecords = sectionName.empty(), seenCount = countSectionName.empty();
  bool inRecords = seenRecords, inCount = seenCount, countFound = false;
  // The next CR and LF at or after pos, each found by one forward search over the whole text.
  auto find = [data, n](char c, size_t from) {
    const void* hit = from < n ? std::memchr(data + from, c, n - from) : nullptr;
    return hit ? static_cast<size_t>(static_cast<const char*>(hit) - data) : n;
  };
  size_t nextCr = find('\r', pos), nextLf = find('\n', pos);
  while (pos < n) {
    const size_t start = pos;
    if (nextCr < start) nextCr = find('\r', start);
    if (nextLf < start) nextLf = find('\n', start);
    const size_t end = std::min(nextCr, nextLf);
    pos = end;
    if (end < n) pos = data[end] == '\r' && end + 1 < n && data[end + 1] == '\n' ? end + 2 : end + 1;

    size_t s = start;
    while (s < end && IsProfileBlank(data[s])) ++s;
    if (s == end) continue;
    if (data[s] == '[') {
      size_t close = end - 1;
      while (close > s && data[close] != ']') --close;
      if (close == s) continue;  // no closing bracket: neither a section nor a key
      const std::string_view name = NameOf(bytes.substr(s + 1, close - s - 1));
      const bool isRecords = SameName(name, sectionName), isCount = SameName(name, countSectionName);
      // A repeated section is not read.
      inRecords = isRecords && !seenRecords;
      seenRecords = seenRecords || isRecords;
      // A count read before the records sizes the table at once, within what the rest of the file
      // can hold as records of a few lines each; more grow the table as they come.
      if (inRecords && out.count && marks.empty()) {
        const int32_t count = ParseProfileInteger(*out.count).value_or(0);
        if (count > 0) grow(std::min(static_cast<size_t>(count), (n - pos) / 64 + 1));
      }
      inCount = isCount && !seenCount;
      seenCount = seenCount || isCount;
      continue;
    }
    if (!inRecords && (!inCount || countFound)) continue;
    // Most key lines are "<name>=<value>" with nothing around the name: found in one walk over it.
    size_t eq = NameEnd(data, s, end);
    std::string_view key = bytes.substr(s, eq - s);
    if (eq == end || data[eq] != '=') {
      const void* const equals = std::memchr(data + eq, '=', end - eq);
      eq = equals ? static_cast<size_t>(static_cast<const char*>(equals) - data) : end;
      key = NameOf(bytes.substr(s, eq - s));
    }
    const bool valueless = eq == end;
    if (valueless && (key.empty() || key.front() == ';')) continue;  // a comment
    const std::string_view raw = valueless ? std::string_view() : bytes.substr(eq + 1, end - eq - 1);
    if (inCount && !countFound && SameName(key, countKeyName)) {
      countFound = true;
      if (!valueless) out.count = valueOf(raw);
    }
    if (!inRecords) continue;
    std::string_view name;
    const int32_t i = RecordOf(key, name);
    if (i == 0) continue;
    int32_t p = -1;
    // Length and first letter tell most names apart before SameName compares them whole.
    auto named = [&name, &prefixNames](size_t k) {
      const std::string_view prefix = prefixNames[k];
      return name.size() == prefix.size() &&
             kLower[static_cast<unsigned char>(name[0])] == kLower[static_cast<unsigned char>(prefix[0])] &&
             SameName(name, prefix);
    };
    if (next < width && named(next)) {
      p = static_cast<int32_t>(next);
    } else {
      for (size_t k = 0; k < width; ++k) {
        if (named(k)) {
          p = static_cast<int32_t>(k);
          break;
        }
      }
    }
    if (p >= 0 && distinct) next = (static_cast<size_t>(p) + 1) % width;
    ++recordKeys;
    const size_t reach = 2 * recordKeys + 64;
    if (static_cast<size_t>(i) > marks.size() && static_cast<size_t>(i) <= reach)
      grow(std::min(std::max(static_cast<size_t>(i), 2 * marks.size()), reach));
    if (static_cast<size_t>(i) <= marks.size()) {
      const uint32_t mark = marks[static_cast<size_t>(i) - 1];
      // A later line of a key is not converted.
      const bool first = p >= 0 && !(mark & (1u << p));
      take(i, p, first && !valueless ? std::optional<std::string_view>(valueOf(raw)) : std::nullopt);
    } else {
      sparse.push_back(
          {i, p, p >= 0 && !valueless ? std::optional<std::string_view>(valueOf(raw)) : std::nullopt});
    }
  }

  out.hasSection = seenRecords;
  out.hasCountSection = seenCount;
  const int32_t last = ParseProfileInteger(out.count.value_or("")).value_or(0);
  if (last < 1) return out;
  // The table's records up to last, then the keys beyond it, whose numbers are all larger.
  const size_t dense = std::min(marks.size(), static_cast<size_t>(last));
  for (size_t r = 0; r < dense; ++r)
    if (marks[r] & kPresent) out.numbers.push_back(static_cast<int32_t>(r + 1));
  std::stable_sort(sparse.begin(), sparse.end(),
                   [](const Hit& a, const Hit& b) { return a.number < b.number; });
  std::erase_if(sparse, [last](const Hit& hit) { return hit.number > last; });
  if (out.numbers.size() == dense && sparse.empty()) {
    cells.resize(dense * width);  // every record from 1 on: the table as it is
    out.values = std::move(cells);
    return out;
  }
  out.values.reserve((out.numbers.size() + sparse.size()) * width);
  for (const int32_t i : out.numbers) {
    const auto row = cells.begin() + static_cast<std::ptrdiff_t>((static_cast<size_t>(i) - 1) * width);
    out.values.insert(out.values.end(), row, row + static_cast<std::ptrdiff_t>(width));
  }
  uint32_t mark = 0;
  for (size_t k = 0; k < sparse.size(); ++k) {
    const Hit& hit = sparse[k];
    if (k == 0 || hit.number != sparse[k - 1].number) {
      out.numbers.push_back(hit.number);
      out.values.resize(out.values.size() + width);
      mark = 0;
    }
    if (hit.prefix < 0 || (mark & (1u << hit.prefix))) continue;
    mark |= 1u << hit.prefix;
    out.values[out.values.size() - width + static_cast<size_t>(hit.prefix)] = hit.value;
  }
  return out;
}

}  // namespace tq8
