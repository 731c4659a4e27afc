// The report run's own sentences, in each language it speaks: its refusals, why a report would be
// short, and its closing words. The export window takes the Czech ones, tq8report osa the English
// ones. To add one: a new id before kCount, and its row (both languages) in the table of
// report_texts.cpp, in the same place.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "playlog/language.h"

namespace tq8 {

enum class ReportText {
  // The refusals and the end of a report run.
  kRunInProgress,      // {1} the station's lock file
  kReportSaved,        // {1} and {2} the range's days, {3} the report file, {4} its songs (kSongs)
  kRefusedWriteBacks,  // {1} the sidecars (kIntoSidecars)
  kSongs,              // a counted noun (Counted)
  kIntoSidecars,       // a counted noun, in Czech the genitive after "do"
  kKeptLeftovers,      // {1} the temporary files (kTemporaryFiles), {2} their names
  kTemporaryFiles,     // a counted noun
  // A report that would be short is not written.
  kNoDayLogInRange,      // {1} and {2} the range's days
  kDayLogUnreadable,     // {1} the day log, {2} the reason
  kSidecarUnreadable,    // {1} the song sidecar, {2} the reason
  kMonthFolderUnreadable,  // {1} the month's folder, {2} the reason
  kRootUnreachable,      // {1} the root (kDriveName, kShareName), {2} why (kRoot...), {3} the day log
  kDriveName,            // {1} "M:"
  kShareName,            // {1} "\\server\share"
  kRootUnmapped,         // {1} the root
  kRootFolderMissing,    // {1} the root, {2} its folder
  kRootFolderEmpty,      // {1} the root, {2} its folder
  kRootNotThere,         // {1} the root, as the system names it ("M:")
  kRootFolderRefused,    // {1} the root, {2} its folder, {3} the reason
  kRootNotMounted,       // {1} the root, {2} its folder
  kRootWithoutSidecars,  // {1} the root (kFromDrive, kFromShare), {2} its plays
  kFromDrive,            // {1} "M:", as kRootWithoutSidecars names it
  kFromShare,            // {1} "\\server\share"
  // What a finished run adds: {1} counted days (kDaysCounted), {2} their first dates (kDateRun...).
  kDaysWithoutRecords,
  kDamagedFiles,  // {1} counted files (kDayLogsCounted, kSidecarsCounted) joined by kListJoin
  kRunCheckFirst,
  kDaysCounted,
  kDayLogsCounted,
  kSidecarsCounted,
  kListJoin,
  kDateRun,    // {1} and {2} the first and last day of days in a row
  kMoreDates,  // after the dates shown, when there are more
  // The range a refused run was asked for: {1} and {2} its days.
  kRefusedRange,
  kCount
};

std::string_view ReportWords(Language language, ReportText id);
// The sentence with its values filled in (UTF-8 words; the values go in as they are).
std::string ReportSay(Language language, ReportText id, std::initializer_list<std::string_view> values = {});

}  // namespace tq8
