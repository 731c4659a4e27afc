#include "rights/check_texts.h"

namespace tq8 {
namespace {

using T = CheckText;

constexpr TextTables<CheckText> kCheckTexts{
    .english = {{
        {T::kMissingDaysTitle,
         "Days without a day log, months without a directory, day logs without records or that cannot be "
         "read"},
        {T::kWithoutSidecarTitle,
         "Plays without a sidecar (never reported): roots that cannot be reached, sidecars that cannot be "
         "read, roots without any sidecar, then files without one, most played first"},
        {T::kIncompleteEntriesTitle,
         "Report entries with producer \"Unknown\", an empty or placeholder performer or title, or no "
         "length"},
        {T::kSplitSongsTitle, "The same performer and title under more than one path (separate entries)"},
        {T::kCutTextsTitle, "Texts the report cuts (title 24, performer 25 and 20, producer 25 characters)"},
        {T::kLongCountersTitle, "Counters of 10000 or more (their lines are longer than the layout)"},
        {T::kProducerFillsTitle, "Producers the write-back would fill in, per sidecar"},
        {T::kPlaysOffRootTitle, "Plays of files on no mapped drive or UNC root (their sidecars cannot be looked for)"},
        {T::kError, "error"},
        {T::kNote, "note"},
        {T::kCsvHeader, "section;severity;day;record;path;detail"},
        {T::kCsvSummaryHeader, "section;errors;notes"},
        {T::kQuoted, "\"{1}\""},
        {T::kSongLabel, "{1} / {2}"},
        {T::kNoDayLog, "no day log"},
        {T::kNoMonthDirectory, "no month directory ({1} of the range)"},
        {T::kDayLogUnreadable, "cannot be read: {1} (the report run stops here)"},
        {T::kRangeWithoutDayLog, "no day log in the whole range: the report run refuses it"},
        {T::kNoItems, "no records (no Items)"},
        {T::kItemsNotNumber, "no records (Items {1} is not a number)"},
        {T::kItemsWithoutKeys, "no records (Items={1}, but no keys of records 1 to {2})"},
        {T::kItemsNone, "no records (Items={1})"},
        {T::kPlaysWithoutSidecar, "{1} of {2}"},
        {T::kRootUnreachable,
         "cannot be reached: {1}; {2} without their sidecars (the report run stops here)"},
        {T::kSidecarUnreadable, "the sidecar cannot be read: {1} (the report run stops here)"},
        {T::kRootWithoutSidecars, "none of the plays on it ({1}) has a sidecar"},
        {T::kEntry, "entry {1} {2}"},
        {T::kIncomplete, "{1}: {2}"},
        {T::kListSeparator, ", "},
        {T::kProducerStaysUnknown, "producer stays {1}"},
        {T::kEmpty, "{1} empty"},
        {T::kPlaceholder, "{1} {2}"},
        {T::kPerformer, "performer"},
        {T::kTitle, "title"},
        {T::kLengthZero, "length 0:00:00"},
        {T::kLengthShowsZero, "length {1} shows as 0000:00"},
        {T::kOneOfPaths, "{1}, one of {2} paths"},
        {T::kTitleCut, "title {1} -> {2}"},
        {T::kPerformerCutTwice, "performer {1} -> {2} and {3}"},
        {T::kPerformerCutSecond, "performer {1} -> {2} in its second field"},
        {T::kProducerCut, "producer {1} -> {2}"},
        {T::kLongCounter, "{1}: {2}, its line has {3} characters instead of {4}"},
        {T::kProducerFill, "Producer {1} -> {2}"},
        {T::kNotReported, " (the song is not reported)"},
        {T::kPlaysOffRoot, "{1} of {2}: the path is on no drive or UNC root that --drive maps"},
        {T::kDays, "day|days"},
        {T::kDayLogs, "day log|day logs"},
        {T::kPlays, "play|plays"},
        {T::kReportEntries, "report entry|report entries"},
        {T::kErrors, "error|errors"},
        {T::kNotes, "note|notes"},
        {T::kTextHeading, "Check of {1} to {2} under {3}: {4}, {5}, {6}, {7}"},
        {T::kNoFileName, "(no file name)"},
        {T::kNothingToFix, "Nothing to fix."},
        {T::kOnlyNotes, "{1} Only {2}."},
        {T::kFound, "Found: {1}."},
        {T::kReadingDay, "Checking day {1} of {2}"},
    }},
    .czech = {{
        {T::kMissingDaysTitle,
         "Dny bez denního záznamu, měsíce bez složky, denní záznamy bez přehrání nebo nečitelné"},
        {T::kWithoutSidecarTitle,
         "Přehrání skladeb bez informačního souboru (do reportu se nedostanou): nedostupné jednotky, "
         "nečitelné informační soubory, jednotky bez informačních souborů, pak skladby bez něj, nejhranější "
         "první"},
        {T::kIncompleteEntriesTitle,
         "Položky reportu s producentem „Unknown“, s prázdným nebo zástupným interpretem či názvem, nebo bez "
         "délky"},
        {T::kSplitSongsTitle, "Stejný interpret a název pod více cestami (v reportu samostatné položky)"},
        {T::kCutTextsTitle,
         "Texty, které report zkrátí (název na 24, interpret na 25 a 20, producent na 25 znaků)"},
        {T::kLongCountersTitle,
         "Počty přehrání 10000 a více (jejich řádky jsou delší, než formát reportu dovolí)"},
        {T::kProducerFillsTitle, "Producenti, které report doplní do informačních souborů"},
        {T::kPlaysOffRootTitle, "Skladby mimo přiřazené jednotky (jejich informační soubory nelze hledat)"},
        {T::kError, "chyba"},
        {T::kNote, "poznámka"},
        {T::kCsvHeader, "oddíl;závažnost;den;záznam;soubor;popis"},
        {T::kCsvSummaryHeader, "oddíl;chyby;poznámky"},
        {T::kQuoted, "„{1}“"},
        {T::kSongLabel, "{1} / {2}"},
        {T::kNoDayLog, "Den bez denního záznamu: v reportu bude chybět."},
        {T::kNoMonthDirectory, "Měsíc bez složky ({1} rozsahu): v reportu budou chybět."},
        {T::kDayLogUnreadable, "Denní záznam nelze přečíst ({1}): report se tu zastaví a nebude uložen."},
        {T::kRangeWithoutDayLog, "V celém období není žádný denní záznam: report se nespustí."},
        {T::kNoItems, "Denní záznam bez přehrání (chybí Items): den bude v reportu chybět."},
        {T::kItemsNotNumber, "Denní záznam bez přehrání (Items {1} není číslo): den bude v reportu chybět."},
        {T::kItemsWithoutKeys,
         "Denní záznam bez přehrání (Items={1}, ale žádný klíč záznamů 1 až {2}): den bude v reportu "
         "chybět."},
        {T::kItemsNone, "Denní záznam bez přehrání (Items={1}): den bude v reportu chybět."},
        {T::kPlaysWithoutSidecar, "Skladba bez informačního souboru, {1}: {2}. Do reportu se nedostane."},
        {T::kRootUnreachable,
         "Nedostupné: {1}; {2} bez informačních souborů. Report se tu zastaví a nebude uložen."},
        {T::kSidecarUnreadable,
         "Informační soubor nelze přečíst ({1}): report se tu zastaví a nebude uložen."},
        {T::kRootWithoutSidecars,
         "Žádná skladba přehraná odsud ({1} přehrání) nemá informační soubor: do reportu se nedostanou."},
        {T::kEntry, "položka {1}: {2}"},
        {T::kIncomplete, "{1}: {2}. Doplňte informační soubor."},
        {T::kListSeparator, ", "},
        {T::kProducerStaysUnknown, "producent zůstane {1}"},
        {T::kEmpty, "{1} chybí"},
        {T::kPlaceholder, "{1} je {2}"},
        {T::kPerformer, "interpret"},
        {T::kTitle, "název"},
        {T::kLengthZero, "délka 0:00:00"},
        {T::kLengthShowsZero, "délka {1} se v reportu ukáže jako 0000:00"},
        {T::kOneOfPaths, "{1}, jedna z {2} cest: v reportu jako samostatné položky."},
        {T::kTitleCut, "název {1} se zkrátí na {2}"},
        {T::kPerformerCutTwice, "interpret {1} se zkrátí na {2} a {3}"},
        {T::kPerformerCutSecond, "interpret {1} se ve druhém poli zkrátí na {2}"},
        {T::kProducerCut, "producent {1} se zkrátí na {2}"},
        {T::kLongCounter, "{1}: {2}, jeho řádek má {3} znaků místo {4}"},
        {T::kProducerFill, "Producent {1} se doplní na {2}"},
        {T::kNotReported, " (skladba se nereportuje)"},
        {T::kPlaysOffRoot, "Skladba mimo přiřazené jednotky, {1}: {2}. Její informační soubor nelze hledat."},
        {T::kDays, "den|dny|dnů"},
        {T::kDayLogs, "denní záznam|denní záznamy|denních záznamů"},
        {T::kPlays, "přehrání|přehrání|přehrání"},
        {T::kReportEntries, "položka reportu|položky reportu|položek reportu"},
        {T::kErrors, "chyba|chyby|chyb"},
        {T::kNotes, "poznámka|poznámky|poznámek"},
        {T::kTextHeading, "Kontrola {1} až {2} v {3}: {4}, {5}, {6}, {7}"},
        {T::kNoFileName, "(bez názvu souboru)"},
        {T::kNothingToFix, "Nebylo nalezeno nic, co by report zkreslilo."},
        {T::kOnlyNotes, "{1} Jen {2}."},
        {T::kFound, "Nalezeno: {1}."},
        {T::kReadingDay, "Kontrola čte den {1} z {2}"},
    }},
};
static_assert(EveryIdInOrder(kCheckTexts.english) && EveryIdInOrder(kCheckTexts.czech),
              "every check text, in the order of its id, in both languages");

}  // namespace

std::string_view CheckWords(Language language, CheckText id) {
  return kCheckTexts.Words(language, id);
}

std::string CheckSay(Language language, CheckText id, std::initializer_list<std::string_view> values) {
  return FillIn(CheckWords(language, id), values);
}

std::string CheckCounted(Language language, int64_t n, CheckText noun) {
  return Counted(language, n, CheckWords(language, noun));
}

}  // namespace tq8
