// In-memory line buffers the windows keep texts in: LineBuffer holds the lines of a file to be saved
// (the day's CSV), StringList an unsorted list of strings.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "playlog/file_system.h"

namespace tq8::ui {

// An unsorted list of 8-bit strings.
using StringList = std::vector<std::string>;

class LineBuffer {
 public:
  void Add(std::string line) { lines_.push_back(std::move(line)); }
  void Clear() { lines_.clear(); }
  // Replaces the lines with those of text (CR LF or LF separated; a last line break ends the last line).
  void SetText(std::string_view text);
  // Replaces the lines; each is one line, without its line break.
  void SetLines(std::vector<std::string> lines) { lines_ = std::move(lines); }
  // Every line followed by CR LF.
  std::string Text() const;

  const std::vector<std::string>& Lines() const { return lines_; }
  std::size_t Count() const { return lines_.size(); }

  // Writes Text() in place of the file, atomically, no byte-order mark; FileError names the file.
  void SaveToFile(const tq8::FileSystem& fs, std::string_view path) const;

 private:
  std::vector<std::string> lines_;
};

}  // namespace tq8::ui
