#include "playlog/messages.h"

namespace tq8 {
namespace {

using M = Message;

constexpr TextTables<Message> kMessages{
    .english = {{
        {M::kCannotWrite, "Cannot create file \"{1}\". {2}"},
        {M::kCannotRead, "Cannot read file \"{1}\". {2}"},
        {M::kCannotDelete, "Cannot delete file \"{1}\". {2}"},
        {M::kCannotOpen, "Cannot open file \"{1}\". {2}"},
        {M::kAccessDenied, "Access denied"},
        {M::kFolderMissing, "The folder does not exist"},
        {M::kDiskFull, "Not enough space on the disk"},
        {M::kInvalidName, "The file name is not valid"},
        {M::kDriveNotMapped, "The drive is not mapped to a folder"},
        {M::kEmptyName, "The file name is empty"},
        {M::kNoFileName, "No file name was given"},
        {M::kDeviceName, "The name is reserved for a device"},
        {M::kNoMappedRoot, "The path is on no drive or UNC root mapped to a folder"},
        {M::kOutsideRoot, "A link leads outside the folder mapped to its drive"},
        {M::kLinkInPlace, "A link stands in place of the program's own file"},
        {M::kTooLarge, "The file would be too large"},
        {M::kUnreadable, "The file cannot be read"},
        {M::kKeptChanging, "Another program saved it at every attempt; it was left as that program saved it"},
        {M::kInUse, "The file is in use by another program"},
        {M::kTooLargeToRead, "The file is larger than 256 MB"},
        {M::kCannotDeleteStore,
         "Cannot delete file \"{1}\", the report store of an earlier run; a new run starts only without it"},
        {M::kRunInProgress, "Another report run of this station is in progress (\"{1}\" is locked)"},
        {M::kReportSaved, "The report for {1} to {2} was saved to {3}: {4}."},
        {M::kRefusedWriteBacks, "The producer could not be written into {1}."},
        {M::kSongs, "song|songs"},
        {M::kIntoSidecars, "song information file|song information files"},
        {M::kNoDayLogInRange, "There is no day log in the range {1} to {2}; the report was not written"},
        {M::kDayLogUnreadable, "Cannot read the day log \"{1}\": {2}; the report was not written"},
        {M::kSidecarUnreadable, "Cannot read the song sidecar \"{1}\": {2}; the report was not written"},
        {M::kRootUnreachable,
         "Plays on {1} cannot be reached: {2} (\"{3}\" names them); the report was not written"},
        {M::kDriveName, "{1}"},
        {M::kShareName, "{1}"},
        {M::kRootUnmapped, "it is not mapped to a folder"},
        {M::kRootFolderMissing, "the folder {2} mapped to it does not exist"},
        {M::kRootFolderEmpty, "the folder {2} mapped to it is empty (a share that is not mounted?)"},
        {M::kRootNotThere, "{1}\\ does not exist (a network drive that is not connected?)"},
        {M::kRootWithoutSidecars,
         "none of the plays on {1} ({2}) has a song sidecar, so none of them is reported"},
        {M::kUnexpectedError, "Unexpected error"},
        {M::kFileDialogFailed, "The file dialog could not be opened (error {1})"},
        {M::kNameNotInCodePage,
         "The file name \"{1}\" has characters the system's code page lacks; choose another name"},
    }},
    .czech = {{
        {M::kCannotWrite, "Soubor „{1}“ nelze uložit: {2}."},
        {M::kCannotRead, "Soubor „{1}“ nelze přečíst: {2}."},
        {M::kCannotDelete, "Soubor „{1}“ nelze smazat: {2}."},
        {M::kCannotOpen, "Soubor „{1}“ nelze otevřít: {2}."},
        {M::kAccessDenied, "přístup byl odepřen"},
        {M::kFolderMissing, "složka neexistuje"},
        {M::kDiskFull, "na disku není dost místa"},
        {M::kInvalidName, "název souboru není platný"},
        {M::kDriveNotMapped, "jednotka není přiřazena žádné složce"},
        {M::kEmptyName, "název souboru je prázdný"},
        {M::kNoFileName, "nebyl zadán název souboru"},
        {M::kDeviceName, "název je vyhrazen pro zařízení"},
        {M::kNoMappedRoot, "cesta neleží na žádné jednotce ani síťovém umístění přiřazeném složce"},
        {M::kOutsideRoot, "odkaz vede mimo složku přiřazenou jeho jednotce"},
        {M::kLinkInPlace, "místo vlastního souboru programu je odkaz"},
        {M::kTooLarge, "soubor by byl příliš velký"},
        {M::kUnreadable, "jeho dosavadní obsah nelze přečíst"},
        {M::kKeptChanging, "jiný program ho při každém pokusu znovu uložil, zůstal tak, jak ho uložil on"},
        {M::kInUse, "soubor používá jiný program"},
        {M::kTooLargeToRead, "soubor je větší než 256 MB"},
        {M::kCannotDeleteStore,
         "Pracovní soubor minulého reportu „{1}“ nelze smazat. Nový report začne, až půjde smazat: "
         "zkontrolujte, zda není jen pro čtení nebo otevřený jiným programem."},
        {M::kRunInProgress, "Na této stanici právě běží jiný report. Zkuste to znovu, až doběhne."},
        {M::kReportSaved, "Report za období {1} – {2} byl uložen do souboru {3}: {4}."},
        {M::kRefusedWriteBacks, "Producenta se nepodařilo zapsat do {1} s informacemi o skladbě."},
        {M::kSongs, "skladba|skladby|skladeb"},
        {M::kIntoSidecars, "souboru|souborů|souborů"},
        {M::kNoDayLogInRange, "V zadaném období není žádný denní záznam."},
        {M::kDayLogUnreadable, "Denní záznam „{1}“ nelze přečíst: {2}. Report nebyl uložen."},
        {M::kSidecarUnreadable, "Informační soubor skladby „{1}“ nelze přečíst: {2}. Report nebyl uložen."},
        {M::kRootUnreachable,
         "Report nebyl uložen: {2}, a skladby z ní by v něm chyběly (uvádí je denní záznam „{3}“)."},
        {M::kDriveName, "jednotka {1}"},
        {M::kShareName, "síťová složka {1}"},
        {M::kRootUnmapped, "{1} není přiřazena žádné složce"},
        {M::kRootFolderMissing, "složka {2}, kam vede {1}, neexistuje"},
        {M::kRootFolderEmpty, "složka {2}, kam vede {1}, je prázdná (není připojena?)"},
        {M::kRootNotThere, "{1} není dostupná (není připojena?)"},
        {M::kRootWithoutSidecars,
         "Žádná skladba přehraná z {1} ({2} přehrání) nemá informační soubor, v reportu proto nejsou."},
        {M::kUnexpectedError, "Neočekávaná chyba"},
        {M::kFileDialogFailed, "Dialog pro výběr souboru nelze otevřít (chyba {1})."},
        {M::kNameNotInCodePage,
         "Název souboru „{1}“ obsahuje znaky, které kódová stránka systému nemá. Zvolte jiný název"},
    }},
};
static_assert(EveryIdInOrder(kMessages.english) && EveryIdInOrder(kMessages.czech),
              "every message, in the order of its id, in both languages");

}  // namespace

std::string_view MessageWords(Language language, Message id) {
  return kMessages.Words(language, id);
}

std::string Say(Language language, Message id, std::initializer_list<std::string_view> values) {
  return FillIn(MessageWords(language, id), values);
}

}  // namespace tq8
