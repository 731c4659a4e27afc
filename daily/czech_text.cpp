#include "daily/czech_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>

#include "playlog/text.h"

namespace tq8 {

namespace {

// The code page's letters with accents, and the same letters without them, in lower case.
constexpr std::string_view kAccented =
    "ŠŚŤŽŹšśťžźŁĄŞŻłąşĽľżŔÁÂĂÄĹĆÇČÉĘËĚÍÎĎĐŃŇÓÔŐÖŘŮÚŰÜÝŢŕáâăäĺćçčéęëěíîďđńňóôőöřůúűüýţ";
constexpr std::string_view kAccentedLower =
    "šśťžźšśťžźłąşżłąşľľżŕáâăäĺćçčéęëěíîďđńňóôőöřůúűüýţŕáâăäĺćçčéęëěíîďđńňóôőöřůúűüýţ";
constexpr std::string_view kPlain = "sstzzsstzzlaszlasllzraaaalccceeeeiiddnnooooruuuuytraaaalccceeeeiiddnnooooruuuuyt";
// The letters with a háček that Czech sorts as letters of their own, after their base letter.
constexpr std::string_view kOwnLetters = "ČčŘřŠšŽž";

struct ByteKeys {
  std::array<char, 256> folded{};       // FoldedForSearch's byte
  std::array<uint16_t, 256> primary{};  // the letter, digit or other byte, in sorting order
  std::array<uint8_t, 256> accent{};    // 0 without one
  std::array<uint8_t, 256> upper{};     // 1 for a capital letter
};

constexpr uint16_t kDigits = 300;
constexpr uint16_t kLetters = 400;
// Czech alphabetical order: each base letter's place, "ch" between h and i, č ř š ž after c r s z.
uint16_t LetterWeight(char base, bool own = false) {
  const int place = base - 'a';  // 0 .. 25
  int weight = place * 2 + (own ? 1 : 0);
  if (base > 'h') weight += 2;  // room for "ch" after h
  return static_cast<uint16_t>(kLetters + weight);
}
constexpr uint16_t kCh = kLetters + ('h' - 'a') * 2 + 2;

ByteKeys MakeKeys() {
  ByteKeys k;
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    const auto i = static_cast<size_t>(b);
    k.folded[i] = AsciiLower(c);
    if (IsAsciiLetter(c)) {
      k.primary[i] = LetterWeight(AsciiLower(c));
      k.upper[i] = c != AsciiLower(c);
    } else if (IsDigit(c)) {
      k.primary[i] = static_cast<uint16_t>(kDigits + (c - '0'));
    } else {
      k.primary[i] = static_cast<uint16_t>(1 + b);
    }
  }
  const std::string accented = Utf8ToCp1250(kAccented);
  const std::string lower = Utf8ToCp1250(kAccentedLower);
  const std::string own = Utf8ToCp1250(kOwnLetters);
  for (size_t i = 0; i < accented.size() && i < kPlain.size() && i < lower.size(); ++i) {
    const auto b = static_cast<unsigned char>(accented[i]);
    const bool ownLetter = own.find(accented[i]) != std::string::npos;
    k.folded[b] = kPlain[i];
    k.primary[b] = LetterWeight(kPlain[i], ownLetter);
    // The small letter's byte tells the accent apart from the others, the same for both cases.
    k.accent[b] = ownLetter ? 0 : static_cast<uint8_t>(lower[i]);
    k.upper[b] = lower[i] != accented[i];
  }
  return k;
}

const ByteKeys& Keys() {
  static const ByteKeys keys = MakeKeys();
  return keys;
}

// The text's letters as the three levels of comparison see them, "ch" as one.
struct SortKey {
  std::vector<uint16_t> primary;
  std::vector<uint8_t> accent, upper;
};

SortKey KeyOf(std::string_view text) {
  const ByteKeys& k = Keys();
  SortKey key;
  key.primary.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if ((text[i] == 'c' || text[i] == 'C') && i + 1 < text.size() && (text[i + 1] == 'h' || text[i + 1] == 'H')) {
      key.primary.push_back(kCh);
      key.accent.push_back(0);
      key.upper.push_back(k.upper[b]);
      ++i;
      continue;
    }
    key.primary.push_back(k.primary[b]);
    key.accent.push_back(k.accent[b]);
    key.upper.push_back(k.upper[b]);
  }
  return key;
}

template <typename T>
int CompareLevel(const std::vector<T>& a, const std::vector<T>& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

std::string FoldedForSearch(std::string_view text) {
  const ByteKeys& k = Keys();
  std::string folded(text);
  for (char& c : folded) c = k.folded[static_cast<unsigned char>(c)];
  return folded;
}

bool HoldsFolded(std::string_view text, std::string_view folded) {
  if (folded.size() > text.size()) return false;
  const std::array<char, 256>& fold = Keys().folded;
  const size_t last = text.size() - folded.size();
  for (size_t at = 0; at <= last; ++at) {
    size_t n = 0;
    while (n < folded.size() && fold[static_cast<unsigned char>(text[at + n])] == folded[n]) ++n;
    if (n == folded.size()) return true;
  }
  return false;
}

int CompareCzech(std::string_view a, std::string_view b) {
  const SortKey ka = KeyOf(a), kb = KeyOf(b);
  if (const int c = CompareLevel(ka.primary, kb.primary)) return c;
  if (const int c = CompareLevel(ka.accent, kb.accent)) return c;
  if (const int c = CompareLevel(ka.upper, kb.upper)) return c;
  return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

std::vector<size_t> SortedRows(size_t count, const std::function<int(size_t, size_t)>& compare, bool descending) {
  std::vector<size_t> rows(count);
  std::iota(rows.begin(), rows.end(), size_t{0});
  std::stable_sort(rows.begin(), rows.end(), [&](size_t x, size_t y) {
    return descending ? compare(y, x) < 0 : compare(x, y) < 0;
  });
  return rows;
}

}  // namespace tq8
