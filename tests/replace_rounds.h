// The contents tests/replace_writer gives its files, round after round, and the test of a whole one:
// a file cut short or mixed from two rounds is not whole.
#pragma once

#include <string>
#include <string_view>

namespace tq8::test {

inline std::string RoundContent(long round) {
  const std::string mark = std::to_string(round);
  return "[Settings]\r\nRound=" + mark + "\r\nPadding=" + std::string(4000, 'p') + "\r\nEnd=" + mark + "\r\n";
}

inline bool IsWholeRound(std::string_view content) {
  constexpr std::string_view kStart = "[Settings]\r\nRound=";
  if (!content.starts_with(kStart)) return false;
  const size_t end = content.find("\r\n", kStart.size());
  if (end == std::string_view::npos) return false;
  const std::string_view mark = content.substr(kStart.size(), end - kStart.size());
  if (mark.empty() || mark.find_first_not_of("0123456789") != std::string_view::npos) return false;
  return content == RoundContent(std::stol(std::string(mark)));
}

}  // namespace tq8::test
