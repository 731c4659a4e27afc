#include "daily/play_texts.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "playlog/text.h"
#include "playlog/typy.h"

namespace tq8 {

namespace {

using T = PlayText;

constexpr TextTable<PlayText> kTexts{{{
    {T::kTotals, "{1} plays, {2} reportable, {3} in total",
     "Přehrání: {1}, z toho do reportu {2}, celkem {3}"},
    {T::kSearchButton, "Find plays…",
     "Hledat přehrání…"},
    {T::kFind, "Find",
     "Hledat"},
    {T::kSearchFor, "Performer, song or album holds:",
     "Interpret, song nebo album obsahuje:"},
    {T::kReadingDay, "Searching day {1} of {2}",
     "Hledání čte den {1} z {2}"},
    {T::kFoundCount, "Found: {1}",
     "Nalezeno: {1}"},
    {T::kPlays, "play|plays",
     "přehrání|přehrání|přehrání"},
    {T::kNoneFound, "no play from {1} to {2} has \"{3}\" in its performer, song or album",
     "V období od {1} do {2} žádné přehrání nemá „{3}“ v interpretovi, songu ani albu."},
    {T::kDayLogUnreadable, "cannot read the day log \"{1}\": {2}; the search is not complete",
     "Denní záznam „{1}“ nelze přečíst: {2}. Hledání není úplné."},
    {T::kSidecarUnreadable, "cannot read the song sidecar \"{1}\": {2}; the search is not complete",
     "Informační soubor „{1}“ nelze přečíst: {2}. Hledání není úplné."},
    {T::kBarDay, "{1}: {2} plays, {3} reportable",
     "{1}: {2} přehrání, {3} do reportu"},
    {T::kBarNoDayLog, "{1}: no day log",
     "{1}: bez denního záznamu"},
    {T::kBarNoFindings, " (no findings)",
     " (bez nálezů)"},
    {T::kUnreachable, "Cannot be reached: {1} (the plays from there show what the day log holds only)",
     "Nedostupné: {1} (přehrání odtud jen podle denního záznamu)"},
}}};
static_assert(EveryIdInOrder(kTexts.rows));

}  // namespace

std::string_view PlayWords(Language language, PlayText id) {
  return kTexts.Words(language, id);
}

std::string SayPlay(Language language, PlayText id, std::initializer_list<std::string_view> values) {
  return FillIn(PlayWords(language, id), values);
}

std::string TotalsText(Language language, int64_t plays, int64_t reportable, int64_t seconds) {
  const int32_t clock = static_cast<int32_t>(std::clamp<int64_t>(seconds, 0, std::numeric_limits<int32_t>::max()));
  return SayPlay(language, PlayText::kTotals,
                 {std::to_string(plays), std::to_string(reportable), SecondsToClock(clock)});
}

std::string UnreachableText(Language language, const std::vector<std::string>& roots) {
  if (roots.empty()) return {};
  std::string joined;
  for (const std::string& root : roots) joined += (joined.empty() ? "" : ", ") + Cp1250ToUtf8(root);
  return SayPlay(language, PlayText::kUnreachable, {joined});
}

}  // namespace tq8
