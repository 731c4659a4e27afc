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
  kTooLarge,
  kUnreadable,
  kKeptChanging,
  kInUse,
  kTooLargeToRead,
  // The report store of an earlier run is still there: {1} the store.
  kCannotDeleteStore,
  // The refusals and the end of a report run.
  kRunInProgress,      // {1} the station's lock file
  kReportSaved,        // {1} and {2} the range's days, {3} the report file, {4} its songs (kSongs)
  kRefusedWriteBacks,  // {1} the sidecars (kIntoSidecars)
  kSongs,              // a counted noun (Counted)
  kIntoSidecars,       // a counted noun, in Czech the genitive after "do"
  // A report that would be short is not written.
  kNoDayLogInRange,      // {1} and {2} the range's days
  kDayLogUnreadable,     // {1} the day log, {2} the reason
  kSidecarUnreadable,    // {1} the song sidecar, {2} the reason
  kRootUnreachable,      // {1} the root (kDriveName, kShareName), {2} why (kRoot...), {3} the day log
  kDriveName,            // {1} "M:"
  kShareName,            // {1} "\\server\share"
  kRootUnmapped,         // {1} the root
  kRootFolderMissing,    // {1} the root, {2} its folder
  kRootFolderEmpty,      // {1} the root, {2} its folder
  kRootNotThere,         // {1} the root, as the system names it ("M:")
  kRootWithoutSidecars,  // {1} the root, {2} its plays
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
