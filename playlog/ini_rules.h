// The reading rules of INI-form files that every reader of them shares (IniFile's document and the
// one-pass record reader), so that both take every name and value alike.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "playlog/text.h"

namespace tq8::ini {

inline constexpr size_t kMaxValueLength = 2047;
inline constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

constexpr bool IsBreak(char c) {
  return c == '\r' || c == '\n';
}

// What the system's profile functions skip around names and values: space, tab, vertical tab, form
// feed and the end-of-file character of old text files.
constexpr bool IsProfileBlank(char c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1A';
}

inline std::string_view Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsProfileBlank(s[b])) ++b;
  while (e > b && IsProfileBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// AsciiLower by table: every name is compared or hashed, a day log's thousands of them.
inline constexpr std::array<unsigned char, 256> kLower = [] {
  std::array<unsigned char, 256> lower{};
  for (int c = 0; c < 256; ++c) lower[c] = static_cast<unsigned char>(AsciiLower(static_cast<char>(c)));
  return lower;
}();

inline bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  if (std::memcmp(a.data(), b.data(), a.size()) == 0) return true;  // mostly spelled alike
  for (size_t i = 0; i < a.size(); ++i) {
    if (kLower[static_cast<unsigned char>(a[i])] != kLower[static_cast<unsigned char>(b[i])]) return false;
  }
  return true;
}

// Names and values end at a NUL byte, as C strings do in the system's profile functions.
inline std::string_view UpToNul(std::string_view s) {
  return s.substr(0, std::min(s.size(), s.find('\0')));
}

// A name as it is matched: blanks around it dropped, ended by a NUL byte.
inline std::string_view NameOf(std::string_view raw) {
  return UpToNul(Trim(raw));
}

// A value as the reader returns it, before the cut: blanks dropped, one enclosing pair of double or
// single quotes removed (a lone or unpaired quote stays).
inline std::string_view Unquoted(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    v = v.substr(1, v.size() - 2);
  }
  return v;
}

inline std::string_view ReadableValue(std::string_view raw) {
  return Unquoted(UpToNul(Trim(raw)));
}

inline std::string_view CutView(std::string_view v) {
  return v.substr(0, std::min(v.size(), kMaxValueLength));
}

inline std::string Cut(std::string_view v) {
  return std::string(CutView(v));
}

// The offset of the first CR or LF at or after from in text, or text.size(): eight bytes at a time,
// as every line of a file is ended by one.
inline size_t LineContentEnd(std::string_view text, size_t from) {
  const char* p = text.data();
  const size_t n = text.size();
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full, kCr = 0x0D0D0D0D0D0D0D0Dull, kLf = 0x0A0A0A0A0A0A0A0Aull;
  auto zeroBytes = [](uint64_t x) {
    return ~(((x & kLow7) + kLow7) | x | kLow7);
  };  // high bit of each zero byte
  for (; from + 8 <= n; from += 8) {
    uint64_t word;
    std::memcpy(&word, p + from, 8);
    const uint64_t breaks = zeroBytes(word ^ kCr) | zeroBytes(word ^ kLf);
    if (breaks) return from + static_cast<size_t>(std::countr_zero(breaks) / 8);  // little-endian
  }
  while (from < n && !IsBreak(p[from])) ++from;
  return from;
}

}  // namespace tq8::ini
