// Small text helpers every part of the program shares: ISO dates, Windows-1250 and UTF-8, ASCII
// character classes, zero padding and counted nouns.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "playlog/calendar.h"

namespace tq8 {

// yyyy-mm-dd
std::string IsoDateText(const Date& d);
// Exactly YYYY-MM-DD naming a real calendar day; nullopt otherwise.
std::optional<Date> ParseIsoDate(std::string_view text);

// Windows-1250 bytes as UTF-8; the five bytes that code page leaves undefined become U+FFFD.
std::string Cp1250ToUtf8(std::string_view text);
// UTF-8 as Windows-1250: a character that code page lacks becomes "?" ("??" beyond U+FFFF, as
// through UTF-16), and so does each invalid sequence.
std::string Utf8ToCp1250(std::string_view text);
// Appends a code point below U+10000 as UTF-8.
void AppendUtf8(std::string& out, char32_t c);

// ASCII only, whatever the C locale says about the upper half.
constexpr bool IsAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
constexpr bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
constexpr bool IsBlank(char c) {  // space or tab
  return c == ' ' || c == '\t';
}
constexpr char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
constexpr char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The value in decimal with leading zeros up to width characters (a minus sign counts): 7, 2 -> "07".
std::string ZeroPadded(int64_t value, int width);

// "1 play", "3 plays": the count and the noun in English number.
std::string CountText(int64_t n, std::string_view one, std::string_view more);

// The refusal of a range whose last day comes before its first, in both faces (UTF-8).
inline constexpr std::string_view kReversedRangeText = "Zadané datum DO je menší, než datum OD.";

}  // namespace tq8
