#include "rights/check_csv.h"

#include "daily/csv.h"
#include "playlog/text.h"
#include "rights/check_texts.h"

namespace tq8 {

CheckSeverity CountedSeverity(const CheckItem& item, bool strict) {
  return strict ? CheckSeverity::kError : item.severity;
}

CheckCounts CountSeverities(const std::vector<CheckItem>& items, bool strict) {
  CheckCounts counts;
  for (const CheckItem& item : items)
    ++(CountedSeverity(item, strict) == CheckSeverity::kError ? counts.errors : counts.notes);
  return counts;
}

std::string CheckCsv(const CheckResult& result, bool strict, bool summary, Language language) {
  std::string csv =
      Utf8ToCp1250(CheckWords(language, summary ? CheckText::kCsvSummaryHeader : CheckText::kCsvHeader));
  csv += kCsvLineEnd;
  const std::string severityName[] = {Utf8ToCp1250(CheckSeverityName(CheckSeverity::kError, language)),
                                      Utf8ToCp1250(CheckSeverityName(CheckSeverity::kNote, language))};
  for (int s = 1; s <= kCheckSectionCount; ++s) {
    const std::string section = std::to_string(s);
    const std::vector<CheckItem>& items = result.Section(static_cast<CheckSection>(s));
    if (summary) {
      if (!CheckSectionShown(result, static_cast<CheckSection>(s))) continue;
      const CheckCounts counts = CountSeverities(items, strict);
      csv += CsvLine({section, std::to_string(counts.errors), std::to_string(counts.notes)});
      csv += kCsvLineEnd;
      continue;
    }
    for (const CheckItem& item : items) {
      const std::string day = item.day ? IsoDateText(*item.day) : std::string();
      const std::string record = item.record != 0 ? std::to_string(item.record) : std::string();
      csv += CsvLine({section, severityName[static_cast<int>(CountedSeverity(item, strict))], day, record,
                      item.path, item.detail});
      csv += kCsvLineEnd;
    }
  }
  return csv;
}

}  // namespace tq8
