#include "playlog/messages.h"

namespace tq8 {
namespace {

using M = Message;

constexpr TextTable<Message> kMessages{{{
    {M::kCannotWrite, "Cannot create file \"{1}\". {2}", "Soubor „{1}“ nelze uložit: {2}."},
    {M::kCannotRead, "Cannot read file \"{1}\". {2}", "Soubor „{1}“ nelze přečíst: {2}."},
    {M::kCannotDelete, "Cannot delete file \"{1}\". {2}", "Soubor „{1}“ nelze smazat: {2}."},
    {M::kCannotOpen, "Cannot open file \"{1}\". {2}", "Soubor „{1}“ nelze otevřít: {2}."},
    {M::kAccessDenied, "Access denied", "přístup byl odepřen"},
    {M::kFolderMissing, "The folder does not exist", "složka neexistuje"},
    {M::kDiskFull, "Not enough space on the disk", "na disku není dost místa"},
    {M::kInvalidName, "The file name is not valid", "název souboru není platný"},
    {M::kDriveNotMapped, "The drive is not mapped to a folder", "jednotka není přiřazena žádné složce"},
    {M::kEmptyName, "The file name is empty", "název souboru je prázdný"},
    {M::kNoFileName, "No file name was given", "nebyl zadán název souboru"},
    {M::kDeviceName, "The name is reserved for a device", "název je vyhrazen pro zařízení"},
    {M::kNoMappedRoot, "The path is on no drive or UNC root mapped to a folder",
     "cesta neleží na žádné jednotce ani síťovém umístění přiřazeném složce"},
    {M::kOutsideRoot, "A link leads outside the folder mapped to its drive",
     "odkaz vede mimo složku přiřazenou jeho jednotce"},
    {M::kLinkInPlace, "A link stands in place of the program's own file",
     "místo vlastního souboru programu je odkaz"},
    {M::kNotPlainFile, "A folder, pipe or device stands in place of the program's own file",
     "místo vlastního souboru programu je složka, roura nebo zařízení"},
    {M::kForeignLink, "It is a link or a file of several names, and another user than its folder's owner owns it",
     "jde o odkaz nebo soubor více jmen a patří jinému uživateli než majiteli jeho složky"},
    {M::kTooLarge, "The file would be too large", "soubor by byl příliš velký"},
    {M::kUnreadable, "The file cannot be read", "jeho dosavadní obsah nelze přečíst"},
    {M::kKeptChanging, "Another program saved it at every attempt; it was left as that program saved it",
     "jiný program ho při každém pokusu znovu uložil, zůstal tak, jak ho uložil on"},
    {M::kInUse, "The file is in use by another program", "soubor používá jiný program"},
    {M::kTooLargeToRead, "The file is larger than 256 MB", "soubor je větší než 256 MB"},
    {M::kSidecarTooLarge, "The file is larger than 16 MB, more than a song's information file ever holds",
     "soubor je větší než 16 MB, tedy poškozený: informační soubor skladby tolik nikdy nemá"},
    {M::kEnterFileName, "Give the name of the output file", "Zadejte název výstupního souboru."},
    {M::kNameIsFolder, "\"{1}\" is a folder; give a file name", "„{1}“ je složka, zadejte název souboru."},
    {M::kFileReadOnly, "File \"{1}\" is read-only", "Soubor „{1}“ je jen pro čtení."},
    {M::kNoSuchDrive, "Drive {2} does not exist", "Jednotka {2} neexistuje."},
    {M::kCannotDeleteStore,
     "Cannot delete file \"{1}\", the report store of an earlier run; a new run starts only without it",
     "Pracovní soubor minulého reportu „{1}“ nelze smazat. Nový report začne, až půjde smazat: "
     "zkontrolujte, zda není jen pro čtení nebo otevřený jiným programem."},
    {M::kDayLoading, "Loading...", "Načítám…"},
    {M::kMonthFolderMissing, "the month's folder is missing", "složka měsíce chybí"},
    {M::kDayLogCannotBeRead, "the day log cannot be read", "záznam nelze přečíst"},
    {M::kDayLogIsDamaged, "the day log is damaged", "záznam je poškozený"},
    {M::kUnexpectedError, "Unexpected error", "Neočekávaná chyba"},
    {M::kFileDialogFailed, "The file dialog could not be opened (error {1})",
     "Dialog pro výběr souboru nelze otevřít (chyba {1})."},
    {M::kNameNotInCodePage,
     "The file name \"{1}\" has characters the system's code page lacks; choose another name",
     "Název souboru „{1}“ obsahuje znaky, které kódová stránka systému nemá. Zvolte jiný název"},
}}};
static_assert(EveryIdInOrder(kMessages.rows), "every message, in the order of its id, in both languages");

}  // namespace

std::string_view MessageWords(Language language, Message id) {
  return kMessages.Words(language, id);
}

std::string Say(Language language, Message id, std::initializer_list<std::string_view> values) {
  return FillIn(MessageWords(language, id), values);
}

}  // namespace tq8
