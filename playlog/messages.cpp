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
        {M::kCannotDeleteStore,
         "Cannot delete file \"{1}\", the report store of an earlier run; a new run starts only without it"},
        {M::kRunInProgress, "Another report run of this station is in progress (\"{1}\" is locked)"},
        {M::kReportSaved, "The report was saved to {1}: {2}."},
        {M::kRefusedWriteBacks, "The producer could not be written into {1}."},
        {M::kSongs, "song|songs"},
        {M::kIntoSidecars, "song information file|song information files"},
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
        {M::kCannotDeleteStore,
         "Pracovní soubor minulého reportu „{1}“ nelze smazat. Nový report začne, až půjde smazat: "
         "zkontrolujte, zda není jen pro čtení nebo otevřený jiným programem."},
        {M::kRunInProgress, "Na této stanici právě běží jiný report. Zkuste to znovu, až doběhne."},
        {M::kReportSaved, "Report byl uložen do souboru {1}: {2}."},
        {M::kRefusedWriteBacks, "Producenta se nepodařilo zapsat do {1} s informacemi o skladbě."},
        {M::kSongs, "skladba|skladby|skladeb"},
        {M::kIntoSidecars, "souboru|souborů|souborů"},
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
