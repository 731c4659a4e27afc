// The check's words in each language: section titles, severities, the CSV's headers, the findings'
// descriptions and the summaries, the same for the check window and tq8report check. To add a text: a
// new id before kCount, and its row (both languages) in the table of check_texts.cpp, in the same place.
// Words are UTF-8 with {1} to {9} where values go in; counted nouns are "one|more" and "one|few|many".
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "playlog/language.h"

namespace tq8 {

enum class CheckText {
  // Section titles, in the order of CheckSection.
  kMissingDaysTitle,
  kWithoutSidecarTitle,
  kIncompleteEntriesTitle,
  kSplitSongsTitle,
  kCutTextsTitle,
  kLongCountersTitle,
  kProducerFillsTitle,
  kPlaysOffRootTitle,
  // Severities.
  kError,
  kNote,
  // The CSV's headers.
  kCsvHeader,
  kCsvSummaryHeader,
  // How a text from the files is quoted, and a song's performer and title: {1} / {2}.
  kQuoted,
  kSongLabel,
  // Findings of section 1.
  kNoDayLog,
  kNoMonthDirectory,  // {1} counted days
  kDayLogUnreadable,  // {1} the reason
  kRangeWithoutDayLog,
  kNoItems,
  kItemsNotNumber,    // {1} the Items text, quoted
  kItemsWithoutKeys,  // {1} the Items text, {2} the count it promises
  kItemsNone,         // {1} the Items text
  kDayLogDamaged,     // {1} the section it lacks
  // Section 2: {1} counted plays, {2} the song; a root that cannot be reached ({1} why, {2} counted
  // plays), a sidecar that cannot be read ({1} the reason), a root without any sidecar ({1} its plays).
  kPlaysWithoutSidecar,
  kRootUnreachable,
  kSidecarUnreadable,
  kRootWithoutSidecars,
  kSidecarDamaged,  // {1} counted plays
  // A finding about a report entry: {1} its number, {2} the rest.
  kEntry,
  // Section 3: {1} the song, {2} its problems joined by kListSeparator.
  kIncomplete,
  kListSeparator,
  kProducerStaysUnknown,  // {1} "Unknown", quoted
  kEmpty,                 // {1} kPerformer or kTitle
  kPlaceholder,           // {1} kPerformer or kTitle, {2} the placeholder, quoted
  kPerformer,
  kTitle,
  kLengthZero,
  kLengthShowsZero,  // {1} the clock text
  // Section 4: {1} the song, {2} the number of paths.
  kOneOfPaths,
  // Section 5: {1} the text, {2} and {3} what the report shows.
  kTitleCut,
  kPerformerCutTwice,
  kPerformerCutSecond,
  kProducerCut,
  // Section 6: {1} the song, {2} counted plays, {3} the line's length, {4} the layout's.
  kLongCounter,
  // Section 7: {1} "Unknown", {2} the origin, both quoted, {3} kNotReported or nothing.
  kProducerFill,
  kNotReported,
  // Section 8: {1} counted plays, {2} the song.
  kPlaysOffRoot,
  // Counted nouns.
  kDays,
  kDayLogs,
  kPlays,
  kReportEntries,
  kErrors,
  kNotes,
  // Summaries: the text report's first line ({1} to {3} the range and base, {4} to {7} counted days,
  // day logs, plays, entries), a finding without a path, the end without findings; the window's line.
  kTextHeading,
  kNoFileName,
  kNothingToFix,
  kOnlyNotes,  // {1} kNothingToFix, {2} counted notes
  kFound,      // {1} the counts
  // The check window's legend under its strip, one text per colour.
  kLegendPlays,
  kLegendNothingReportable,
  kLegendNoRecords,
  // The export window while a check reads: {1} the day of {2}.
  kReadingDay,
  kCount
};

// The words as the table holds them (UTF-8).
std::string_view CheckWords(Language language, CheckText id);
// The words with their values (UTF-8 words, values as they are).
std::string CheckSay(Language language, CheckText id, std::initializer_list<std::string_view> values = {});
// The count with its noun (kDays ... kNotes), UTF-8.
std::string CheckCounted(Language language, int64_t n, CheckText noun);

}  // namespace tq8
