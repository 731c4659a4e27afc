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
  AppendCsvLine(line, fields);
  return line;
}

void AppendCsvLine(std::string& out, std::initializer_list<std::string_view> fields) {
  bool first = true;
  for (std::string_view field : fields) {
    if (!first) out += ';';
    first = false;
    AppendField(out, field);
  }
}

std::string CsvHeaderLine() {
  return "Date:;Time:;Interpret:;Song:;Album:;Length:;Karta:;FileName:";
}

std::string CsvDayLine(std::string_view date, const DayRow& row) {
  return CsvLine({date, row.time, row.artist, row.song, row.album, row.length, row.card, row.path});
}

}  // namespace tq8
