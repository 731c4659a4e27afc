// The widths of the entry line's fields, for the report output and for what checks a range before
// the report goes out (which texts will be cut, which lines grow).
#pragma once

#include <cstddef>

namespace tq8 {

inline constexpr int kReportSongWidth = 24;
inline constexpr int kReportCounterWidth = 4;  // a longer counter is not cut: the line grows
inline constexpr int kReportLengthWidth = 7;
inline constexpr int kReportPerformerWidth = 25;
inline constexpr int kReportPerformerShortWidth = 20;  // the performer a second time
inline constexpr int kReportProducerWidth = 25;

// Each field after one blank.
inline constexpr size_t kReportEntryLineLength = 6 + kReportSongWidth + kReportCounterWidth +
                                                 kReportLengthWidth + kReportPerformerWidth +
                                                 kReportPerformerShortWidth + kReportProducerWidth;
static_assert(kReportEntryLineLength == 111);

}  // namespace tq8
