// The words of the day list's totals and of the search over a range, in both languages (UTF-8, {k}
// where values go in).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "playlog/language.h"

namespace tq8 {

enum class PlayText {
  kTotals,             // {1} plays, {2} of them reportable, {3} their length as clock text
  kSearchButton,       // the main window's button that opens the search window, and its caption
  kFind,               // the search window's button that starts a search
  kSearchFor,          // the label of the text box
  kReadingDay,         // {1} the day a search is reading, {2} the range's days
  kFoundCount,         // {1} the plays found, as a counted noun (kPlays)
  kPlays,              // a counted noun (Counted)
  kNoneFound,          // {1} and {2} the range's days, {3} the text
  kDayLogUnreadable,   // {1} the day log, {2} the reason
  kSidecarUnreadable,  // {1} the song sidecar, {2} the reason
  kBarDay,             // {1} the day, {2} its plays, {3} of them reportable
  kBarNoDayLog,        // {1} the day
  kBarNoFindings,      // said after kBarDay or kBarNoDayLog of a day without findings
  kUnreachable,        // {1} the roots a day's plays name that cannot be reached, joined by ", "
  kCount
};

std::string_view PlayWords(Language language, PlayText id);
// The words with their values filled in.
std::string SayPlay(Language language, PlayText id, std::initializer_list<std::string_view> values = {});

// "Přehrání: 618, z toho do reportu 402, celkem 38:12:40"; the length in whole seconds.
std::string TotalsText(Language language, int64_t plays, int64_t reportable, int64_t seconds);
// "Nedostupné: M:, \\srv\share (…)" for the roots a day's plays name that cannot be reached (their
// names as the day log spells them, Windows-1250 bytes); UTF-8, empty when there are none.
std::string UnreachableText(Language language, const std::vector<std::string>& roots);

}  // namespace tq8
