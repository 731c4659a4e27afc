// The check's findings as one CSV, the bytes tq8report check --format csv writes and the check
// window saves, and the counting of errors and notes both faces share.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "rights/check.h"

namespace tq8 {

// A finding's severity as counted: with strict, a note counts as an error.
CheckSeverity CountedSeverity(const CheckItem& item, bool strict);

struct CheckCounts {
  size_t errors = 0;
  size_t notes = 0;
};
CheckCounts CountSeverities(const std::vector<CheckItem>& items, bool strict);

// A header line "section;severity;day;record;path;detail", then one line per finding, section by
// section in their order: the section's number, "error" or "note", the day as yyyy-mm-dd and the
// record number (each empty when the finding has none), the path and the detail in the files' own
// bytes, fields as the day CSV writes them. With summary: a header "section;errors;notes" and one
// line per section. Every line ends with CR LF. In Czech the header and severities are the check
// window's words; the whole file is Windows-1250.
std::string CheckCsv(const CheckResult& result, bool strict = false, bool summary = false,
                     Language language = Language::kEnglish);

}  // namespace tq8
