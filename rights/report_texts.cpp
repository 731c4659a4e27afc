#include "rights/report_texts.h"

namespace tq8 {
namespace {

using T = ReportText;

constexpr TextTable<ReportText> kReportTexts{{{
    {T::kRunInProgress, "Another report run of this station is in progress (\"{1}\" is locked)",
     "Na této stanici právě běží jiný report. Zkuste to znovu, až doběhne."},
    {T::kReportSaved, "The report for {1} to {2} was saved to {3}: {4}.",
     "Report za období {1} – {2} byl uložen do souboru „{3}“: {4}."},
    {T::kRefusedWriteBacks, "The producer could not be written into {1}.",
     "Producenta se nepodařilo zapsat do {1}."},
    {T::kSongs, "song|songs", "skladba|skladby|skladeb"},
    {T::kIntoSidecars, "song information file|song information files",
     "informačního souboru|informačních souborů|informačních souborů"},
    {T::kKeptLeftovers,
     "Kept {1} that a write which did not finish left whole in place of a missing file: {2}",
     "Ponecháno po nedokončeném zápisu: {1}. Každý může obsahovat celý chybějící soubor, jehož místo měl zaujmout: {2}"},
    {T::kTemporaryFiles, "temporary file|temporary files", "dočasný soubor|dočasné soubory|dočasných souborů"},
    {T::kNoDayLogInRange, "There is no day log in the range {1} to {2}; the report was not written",
     "V zadaném období není žádný denní záznam."},
    {T::kDayLogUnreadable, "Cannot read the day log \"{1}\": {2}; the report was not written",
     "Denní záznam „{1}“ nelze přečíst: {2}. Report nebyl uložen."},
    {T::kSidecarUnreadable, "Cannot read the song sidecar \"{1}\": {2}; the report was not written",
     "Informační soubor „{1}“ nelze přečíst: {2}. Report nebyl uložen."},
    {T::kMonthFolderUnreadable,
     "Cannot search the month folder \"{1}\" for its day logs: {2}; the report was not written",
     "Ve složce měsíce „{1}“ nelze hledat denní záznamy: {2}. Report nebyl uložen."},
    {T::kRootUnreachable,
     "Plays on {1} cannot be reached: {2} (\"{3}\" names them); the report was not written",
     "Report nebyl uložen: {2}, a skladby z ní by v něm chyběly (uvádí je denní záznam „{3}“)."},
    {T::kDriveName, "{1}", "jednotka {1}"},
    {T::kShareName, "{1}", "síťová složka {1}"},
    {T::kRootUnmapped, "it is not mapped to a folder", "{1} není přiřazena žádné složce"},
    {T::kRootFolderMissing, "the folder {2} mapped to it does not exist",
     "složka {2}, kam vede {1}, neexistuje"},
    {T::kRootFolderEmpty, "the folder {2} mapped to it is empty (a share that is not mounted?)",
     "složka {2}, kam vede {1}, je prázdná (není připojena?)"},
    {T::kRootNotThere, "{1}\\ does not exist (a network drive that is not connected?)",
     "{1} není dostupná (není připojena?)"},
    {T::kRootFolderRefused, "the folder {2} mapped to it cannot be reached: {3}",
     "složka {2}, kam vede {1}, není dostupná: {3}"},
    {T::kRootNotMounted, "the folder {2} mapped to it is a mount point with nothing mounted on it",
     "složka {2}, kam vede {1}, je přípojný bod, na kterém nic není připojeno"},
    {T::kRootWithoutSidecars,
     "none of the plays on {1} ({2}) has a song sidecar, so none of them is reported",
     "Žádná ze skladeb přehraných z {1} ({2} přehrání) nemá informační soubor, proto v reportu nejsou."},
    {T::kFromDrive, "{1}", "jednotky {1}"},
    {T::kFromShare, "{1}", "síťové složky {1}"},
    {T::kDaysWithoutRecords, "without a day log or its records: {1} ({2})", "Bez denního záznamu: {1} ({2})."},
    {T::kDamagedFiles, "damaged files: {1}", "Poškozené soubory: {1}."},
    {T::kRunCheckFirst, "run check over the range before sending the report", "Před odesláním spusťte Kontrolu."},
    {T::kDaysCounted, "day|days", "den|dny|dní"},
    {T::kDayLogsCounted, "day log|day logs", "denní záznam|denní záznamy|denních záznamů"},
    {T::kSidecarsCounted, "song sidecar|song sidecars", "informační soubor|informační soubory|informačních souborů"},
    {T::kListJoin, ", ", ", "},
    {T::kDateRun, "{1} to {2}", "{1} – {2}"},
    {T::kMoreDates, "...", "…"},
    {T::kRefusedRange, "Range: {1} to {2}", "Zadané období: {1} – {2}."},
}}};
static_assert(EveryIdInOrder(kReportTexts.rows),
              "every report text, in the order of its id, in both languages");

}  // namespace

std::string_view ReportWords(Language language, ReportText id) {
  return kReportTexts.Words(language, id);
}

std::string ReportSay(Language language, ReportText id, std::initializer_list<std::string_view> values) {
  return FillIn(ReportWords(language, id), values);
}

}  // namespace tq8
