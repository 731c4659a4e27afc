#include "daily/csv.h"

#include "daily/day_load.h"

namespace tq8 {

namespace {

bool NeedsQuotes(std::string_view value) {
  for (char c : value) {
    if (c == ';' || c == '"') return true;
  }
  return false;
}

void AppendField(std::string& out, std::string_view value) {
  if (!NeedsQuotes(value)) {
    out += value;
    return;
  }
  out += '"';
  for (char c : value) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

}  // namespace

std::string CsvField(std::string_view value) {
  std::string field;
  AppendField(field, value);
  return field;
}

std::string CsvLine(std::initializer_list<std::string_view> fields) {
  std::string line;
  bool first = true;
  for (std::string_view field : fields) {
    if (!first) line += ';';
    first = false;
    AppendField(line, field);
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
