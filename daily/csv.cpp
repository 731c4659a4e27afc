#include "daily/csv.h"

#include "daily/day_load.h"

namespace tq8 {

std::string CsvField(std::string_view value) {
  if (value.find_first_of(";\"") == std::string_view::npos) return std::string(value);
  std::string quoted;
  quoted.reserve(value.size() + 4);
  quoted += '"';
  for (char c : value) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

std::string CsvLine(std::initializer_list<std::string_view> fields) {
  std::string line;
  bool first = true;
  for (std::string_view field : fields) {
    if (!first) line += ';';
    first = false;
    line += CsvField(field);
  }
  return line;
}

std::string CsvHeaderLine() {
  return "Date:;Time:;Interpret:;Song:;Album:;Length:;Karta:;FileName:";
}

std::string CsvDayLine(std::string_view date, const DayRow& row) {
  return CsvLine({date, row.time, row.artist, row.song, row.album, row.length, row.card, row.path});
}

}  // namespace tq8
