// The program's own messages and error texts, in each language it speaks: the windows take the Czech
// ones, the command line the English ones. To add a message: a new id before kCount, and its row (both
// languages) in the table of messages.cpp, in the same place.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "playlog/language.h"

namespace tq8 {

enum class Message {
  // A file the program could not write, read or delete: {1} the file, {2} the reason.
  kCannotWrite,
  kCannotRead,
  kCannotDelete,
  kCannotOpen,  // a file that is there, opened to be used as it is (the station's lock)
  // The reasons, in the words of the sentence above.
  kAccessDenied,
  kFolderMissing,
  kDiskFull,
  kInvalidName,
  kDriveNotMapped,
  kEmptyName,
  kNoFileName,
  kDeviceName,
  kNoMappedRoot,
  kOutsideRoot,
  kLinkInPlace,
  kNotPlainFile,
  kForeignLink,
  kTooLarge,
  kUnreadable,
  kKeptChanging,
  kInUse,
  kTooLargeToRead,
  kSidecarTooLarge,
  // Whole sentences for a file refused before anything changes: {1} the file, {2} its drive ("Q:").
  kEnterFileName,
  kNameIsFolder,
  kFileReadOnly,
  kNoSuchDrive,
  // The report store of an earlier run is still there: {1} the store.
  kCannotDeleteStore,
  // The main window's count label beside "N záznamů": a day that loads, a month without its
  // folder (after "?"), a day log that cannot be read, a damaged one.
  kDayLoading,
  kMonthFolderMissing,
  kDayLogCannotBeRead,
  kDayLogIsDamaged,
  // An error that carries no words of its own.
  kUnexpectedError,
  // The system's file dialog could not be opened: {1} its error code.
  kFileDialogFailed,
  // A file name chosen in a window that the ANSI code page cannot spell: {1} the name.
  kNameNotInCodePage,
  kCount
};

std::string_view MessageWords(Language language, Message id);
// The message with its values filled in (UTF-8 words; the values go in as they are).
std::string Say(Language language, Message id, std::initializer_list<std::string_view> values = {});

}  // namespace tq8
