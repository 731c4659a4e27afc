#include "rights/report_output.h"

#include "playlog/typy.h"
#include "rights/report_layout.h"

namespace tq8 {

std::string ReportHeaderLine(const Date& from, const Date& to) {
  return " " + FormatDdMmYy(from) + " " + FormatDdMmYy(to);
}

std::string ReportEntryLine(const ReportEntry& entry) {
  std::string line;
  line.reserve(kReportEntryLineLength + 1);
  line += ' ';
  line += FormatField(entry.song, kReportSongWidth, "TXT");
  line += ' ';
  line += FormatField(std::to_string(entry.counter), kReportCounterWidth, "COUNTER");
  line += ' ';
  line += FormatField(entry.length, kReportLengthWidth, "TIME");
  line += ' ';
  line += FormatField(entry.performer, kReportPerformerWidth, "TXT");
  line += ' ';
  line += FormatField(entry.performer, kReportPerformerShortWidth, "TXT");
  line += ' ';
  line += FormatField(entry.producer, kReportProducerWidth, "TXT");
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
