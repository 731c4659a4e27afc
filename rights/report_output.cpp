#include "rights/report_output.h"

#include "playlog/calendar.h"
#include "playlog/typy.h"
#include "rights/report_run.h"

namespace tq8 {

std::string ReportHeaderLine(const Date& from, const Date& to) {
  return " " + FormatDdMmYy(from) + " " + FormatDdMmYy(to);
}

std::string ReportEntryLine(const ReportEntry& entry) {
  std::string line;
  line.reserve(112);
  line += ' ';
  line += FormatField(entry.song, 24, "TXT");
  line += ' ';
  line += FormatField(std::to_string(entry.counter), 4, "COUNTER");
  line += ' ';
  line += FormatField(entry.length, 7, "TIME");
  line += ' ';
  line += FormatField(entry.performer, 25, "TXT");
  line += ' ';
  line += FormatField(entry.performer, 20, "TXT");
  line += ' ';
  line += FormatField(entry.producer, 25, "TXT");
  return line;
}

std::string ReportFileBytes(const std::vector<std::string>& lines) {
  std::string bytes;
  size_t size = 0;
  for (const std::string& line : lines) size += line.size() + 2;
  bytes.reserve(size);
  for (const std::string& line : lines) {
    bytes += line;
    bytes += "\r\n";
  }
  return bytes;
}

}  // namespace tq8
