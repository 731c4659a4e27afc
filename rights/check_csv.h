// The check's findings as one CSV, the bytes tq8report check --format csv writes and the check
// window saves.
#pragma once

#include <string>

#include "rights/check.h"

namespace tq8 {

// A header line "section;day;record;path;detail", then one line per finding, section by section in
// their order: the section's number, the day as yyyy-mm-dd and the record number (each empty when
// the finding has none), the path and the detail in the files' own bytes, fields as the day CSV
// writes them; every line ends with CR LF.
std::string CheckCsv(const CheckResult& result);

}  // namespace tq8
