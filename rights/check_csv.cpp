#include "rights/check_csv.h"

#include "daily/csv.h"

namespace tq8 {

std::string CheckCsv(const CheckResult& result) {
  std::string csv = CsvLine({"section", "day", "record", "path", "detail"});
  csv += kCsvLineEnd;
  for (int s = 1; s <= kCheckSectionCount; ++s) {
    const std::string section = std::to_string(s);
    for (const CheckItem& item : result.Section(static_cast<CheckSection>(s))) {
      const std::string day = item.day ? IsoDateText(*item.day) : std::string();
      const std::string record = item.record != 0 ? std::to_string(item.record) : std::string();
      csv += CsvLine({section, day, record, item.path, item.detail});
      csv += kCsvLineEnd;
    }
  }
  return csv;
}

}  // namespace tq8
