#include "rights/check_texts.h"

namespace tq8 {
namespace {

using T = CheckText;

constexpr TextTable<CheckText> kCheckTexts{{{
    {T::kMissingDaysTitle,
     "Days without a day log, months without a directory, day logs without records or that cannot be "
     "read",
     "Dny bez denního záznamu, měsíce bez složky, denní záznamy bez přehrání nebo nečitelné"},
    {T::kWithoutSidecarTitle,
     "Plays without a sidecar (never reported): roots that cannot be reached, sidecars that cannot be "
     "read or are damaged, roots without any sidecar, then files without one, most played first",
     "Přehrání skladeb bez informačního souboru (do reportu se nedostanou): nedostupné jednotky, "
     "nečitelné a poškozené informační soubory, jednotky bez informačních souborů, pak skladby bez "
     "informačního souboru, od nejčastěji hraných"},
    {T::kIncompleteEntriesTitle,
     "Report entries with producer \"Unknown\", an empty or placeholder performer or title, or no "
     "length",
     "Položky reportu s producentem „Unknown“, s prázdným nebo zástupným interpretem či názvem, nebo bez "
     "délky"},
    {T::kSplitSongsTitle, "The same performer and title under more than one path (separate entries)",
     "Stejný interpret a název pod více cestami (v reportu samostatné položky)"},
    {T::kCutTextsTitle, "Texts the report cuts (title 24, performer 25 and 20, producer 25 characters)",
     "Texty, které report zkrátí (název na 24 znaků, interpret na 25 a ve druhém poli na 20, producent na "
     "25)"},
    {T::kLongCountersTitle, "Counters of 10000 or more (their lines are longer than the layout)",
     "Počty přehrání 10 000 a více (jejich řádky jsou delší, než formát reportu dovolí)"},
    {T::kProducerFillsTitle, "Producers the write-back would fill in, per sidecar",
     "Producenti, které report doplní do informačních souborů"},
    {T::kPlaysOffRootTitle,
     "Plays of files on no mapped drive or UNC root (their sidecars cannot be looked for)",
     "Skladby mimo přiřazené jednotky (jejich informační soubory nelze hledat)"},
    {T::kError, "error", "chyba"},
    {T::kNote, "note", "poznámka"},
    {T::kCsvHeader, "section;severity;day;record;path;detail", "oddíl;závažnost;den;záznam;soubor;popis"},
    {T::kCsvSummaryHeader, "section;errors;notes", "oddíl;chyby;poznámky"},
    {T::kQuoted, "\"{1}\"", "„{1}“"},
    {T::kSongLabel, "{1} / {2}", "{1} / {2}"},
    {T::kNoDayLog, "no day log", "Den bez denního záznamu: v reportu bude chybět."},
    {T::kNoMonthDirectory, "no month directory ({1} of the range)",
     "Chybí složka měsíce ({1} rozsahu): tyto dny budou v reportu chybět."},
    {T::kDayLogUnreadable, "cannot be read: {1} (the report run stops here)",
     "Denní záznam nelze přečíst ({1}): report se tu zastaví a nebude uložen."},
    {T::kRangeWithoutDayLog, "no day log in the whole range: the report run refuses it",
     "V celém období není žádný denní záznam: report se nespustí."},
    {T::kNoItems, "no records (no Items)",
     "Denní záznam bez přehrání (chybí Items): den bude v reportu chybět."},
    {T::kItemsNotNumber, "no records (Items {1} is not a number)",
     "Denní záznam bez přehrání (Items {1} není číslo): den bude v reportu chybět."},
    {T::kItemsWithoutKeys, "no records (Items={1}, but no keys of records 1 to {2})",
     "Denní záznam bez přehrání (Items={1}, ale žádný klíč záznamů 1 až {2}): den bude v reportu "
     "chybět."},
    {T::kItemsNone, "no records (Items={1})",
     "Denní záznam bez přehrání (Items={1}): den bude v reportu chybět."},
    {T::kDayLogDamaged, "damaged: the file has no section [{1}], so the day has no records",
     "Denní záznam je poškozený (nemá oddíl [{1}]): den bude v reportu chybět."},
    {T::kPlaysWithoutSidecar, "{1} of {2}",
     "Skladba bez informačního souboru, {1}: {2}. Do reportu se nedostane."},
    {T::kRootUnreachable, "cannot be reached: {1}; {2} without their sidecars (the report run stops here)",
     "Nedostupné: {1}; {2} bez informačních souborů. Report se tu zastaví a nebude uložen."},
    {T::kSidecarUnreadable, "the sidecar cannot be read: {1} (the report run stops here)",
     "Informační soubor nelze přečíst ({1}): report se tu zastaví a nebude uložen."},
    {T::kRootWithoutSidecars, "none of the plays on it ({1}) has a sidecar",
     "Žádná ze skladeb přehraných z této jednotky ({1} přehrání) nemá informační soubor, proto v reportu "
     "nejsou."},
    {T::kSidecarDamaged,
     "damaged: the file has no section [Settings], so its song ({1}) is missing from the report",
     "Informační soubor je poškozený (nemá oddíl [Settings]): jeho skladba ({1}) v reportu chybí."},
    {T::kEntry, "entry {1} {2}", "položka {1}: {2}"},
    {T::kIncomplete, "{1}: {2}", "{1}: {2}. Doplňte informační soubor."},
    {T::kListSeparator, ", ", ", "},
    {T::kProducerStaysUnknown, "producer stays {1}", "producent zůstane {1}"},
    {T::kEmpty, "{1} empty", "{1} chybí"},
    {T::kPlaceholder, "{1} {2}", "{1} je {2}"},
    {T::kPerformer, "performer", "interpret"},
    {T::kTitle, "title", "název"},
    {T::kLengthZero, "length 0:00:00", "délka 0:00:00"},
    {T::kLengthShowsZero, "length {1} shows as 0000:00", "délka {1} se v reportu ukáže jako 0000:00"},
    {T::kOneOfPaths, "{1}, one of {2} paths", "{1}, jedna z {2} cest: v reportu jako samostatné položky."},
    {T::kTitleCut, "title {1} -> {2}", "název {1} se zkrátí na {2}."},
    {T::kPerformerCutTwice, "performer {1} -> {2} and {3}", "interpret {1} se zkrátí na {2} a {3}."},
    {T::kPerformerCutSecond, "performer {1} -> {2} in its second field",
     "interpret {1} se ve druhém poli zkrátí na {2}."},
    {T::kProducerCut, "producer {1} -> {2}", "producent {1} se zkrátí na {2}."},
    {T::kLongCounter, "{1}: {2}, its line has {3} characters instead of {4}",
     "{1}: {2}, jeho řádek má {3} znaků místo {4}."},
    {T::kProducerFill, "Producer {1} -> {2}{3}", "Producent {1} se doplní na {2}{3}."},
    {T::kNotReported, " (the song is not reported)", " (skladba se nereportuje)"},
    {T::kPlaysOffRoot, "{1} of {2}: the path is on no drive or UNC root that --drive maps",
     "Skladba mimo přiřazené jednotky, {1}: {2}. Její informační soubor nelze hledat."},
    {T::kDays, "day|days", "den|dny|dní"},
    {T::kDayLogs, "day log|day logs", "denní záznam|denní záznamy|denních záznamů"},
    {T::kPlays, "play|plays", "přehrání|přehrání|přehrání"},
    {T::kReportEntries, "report entry|report entries", "položka reportu|položky reportu|položek reportu"},
    {T::kErrors, "error|errors", "chyba|chyby|chyb"},
    {T::kNotes, "note|notes", "poznámka|poznámky|poznámek"},
    {T::kTextHeading, "Check of {1} to {2} under {3}: {4}, {5}, {6}, {7}",
     "Kontrola {1} až {2} v {3}: {4}, {5}, {6}, {7}"},
    {T::kNoFileName, "(no file name)", "(bez názvu souboru)"},
    {T::kNothingToFix, "Nothing to fix.", "Nebylo nalezeno nic, co by report zkreslilo."},
    {T::kOnlyNotes, "{1} Only {2}.", "{1} Jen {2}."},
    {T::kFound, "Found: {1}.", "Nalezeno: {1}."},
    {T::kLegendPlays, "days with reportable plays (height: plays)", "dny s reportovanými skladbami (výška: přehrání)"},
    {T::kLegendNothingReportable, "days whose plays are none of them reported", "dny, kdy se nehrálo nic k reportu"},
    {T::kLegendNoRecords, "days without a day log or its records", "dny bez denního záznamu nebo jeho přehrání"},
    {T::kReadingDay, "Checking day {1} of {2}", "Kontrola čte den {1} z {2}"},
}}};
static_assert(EveryIdInOrder(kCheckTexts.rows),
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
