#include "playlog/typy.h"

#include <charconv>
#include <optional>

#include "playlog/text.h"

namespace tq8 {

namespace {

// A two-character clock part: two digits, or one digit after a blank or a minus sign.
std::optional<int32_t> ClockPart(char a, char b) {
  if (!IsDigit(b)) return std::nullopt;
  const int32_t low = b - '0';
  if (IsDigit(a)) return (a - '0') * 10 + low;
  if (a == ' ') return low;
  if (a == '-') return -low;
  return std::nullopt;
}

bool KindIs(std::string_view kind, std::string_view upper) {
  if (kind.size() != upper.size()) return false;
  for (size_t i = 0; i < kind.size(); ++i) {
    if (AsciiUpper(kind[i]) != upper[i]) return false;
  }
  return true;
}

}  // namespace

std::string SecondsToClock(int32_t seconds) {
  // Only a damaged length value in a playout file is negative; it shows as no length at all
  // rather than as a clock text that ClockToSeconds could not read back.
  if (seconds < 0) seconds = 0;
  const int32_t hours = seconds / 3600;
  const int32_t minutes = (seconds - hours * 3600) / 60;
  const int32_t rest = seconds - hours * 3600 - minutes * 60;
  // Made in place: a day load makes one for every play.
  char text[16];
  char* end = std::to_chars(text, text + 10, hours).ptr;
  for (const int32_t part : {minutes, rest}) {
    *end++ = ':';
    *end++ = static_cast<char>('0' + part / 10);
    *end++ = static_cast<char>('0' + part % 10);
  }
  return std::string(text, end);
}

int32_t ClockToSeconds(std::string_view text) {
  std::string t(text);
  if (t.size() == 5) t.insert(0, "00:");
  if (t.size() == 7) t.insert(0, "0");
  if (t.size() != 8) return 0;
  if (t[1] == ':') t.insert(0, "0");
  const auto hours = ClockPart(t[0], t[1]);
  const auto minutes = ClockPart(t[3], t[4]);
  const auto seconds = ClockPart(t[6], t[7]);
  if (!hours || !minutes || !seconds) return 0;
  const int32_t total = *hours * 3600 + *minutes * 60 + *seconds;
  // A minus sign in a part could make the sum negative; a length is never below zero.
  return total < 0 ? 0 : total;
}

std::string FormatField(std::string_view text, int width, std::string_view kind) {
  const size_t w = width < 0 ? 0 : static_cast<size_t>(width);
  std::string result;
  if (KindIs(kind, "TXT")) {
    // "Unknown" in Czech: plain, and with a-acute and y-acute as Windows-1250 bytes.
    if (text == "Neznamy" || text == "Nezn\xE1m\xFD" || text == "nezn\xE1m\xFD") {
      result = "Unknown";
    } else {
      result = text;
    }
    result.resize(w, ' ');
  } else if (KindIs(kind, "TIME")) {
    const int32_t s = ClockToSeconds(text);
    const int32_t hours = s / 3600;
    const int32_t minutes = (s - hours * 3600) / 60;
    const int32_t rest = s - hours * 3600 - minutes * 60;
    result = std::to_string(hours * 60 + minutes) + ":" + ZeroPadded(rest, 2);
    if (result.size() < 7) result.insert(0, 7 - result.size(), '0');
  } else if (KindIs(kind, "COUNTER")) {
    result = text;
    if (result.size() < w) result.insert(0, w - result.size(), '0');
  }
  return result;
}

}  // namespace tq8
