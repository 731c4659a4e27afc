// The rights-society report file: the header line, then one fixed-width line per report entry.
#pragma once

#include <string>
#include <vector>

#include "playlog/calendar.h"
#include "rights/report_store.h"

namespace tq8 {

// " ddmmyy ddmmyy"
std::string ReportHeaderLine(const Date& from, const Date& to);

// Song 24, counter 4 (never cut), length 7, performer 25, performer again 20, producer 25, each
// after one blank: 111 characters while the counter has at most four digits.
std::string ReportEntryLine(const ReportEntry& entry);

// Every line followed by CR LF, no byte-order mark.
std::string ReportFileBytes(const std::vector<std::string>& lines);

}  // namespace tq8
