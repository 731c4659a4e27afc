// The one error the program raises of its own: a file that could not be written, read or deleted,
// with the file and the reason, worded in the language of the face that shows it.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "playlog/language.h"
#include "playlog/messages.h"

namespace tq8 {

// Why: one of the program's own reasons, or kSystem with the system's words. Each has its row, with its
// message, in the table of file_error.cpp; the compiler refuses a reason without one.
enum class FileProblem {
  kAccessDenied,
  kFolderMissing,
  kDiskFull,
  kInvalidName,
  kDriveNotMapped,
  kEmptyName,
  kNoFileName,
  kDeviceName,
  kNoMappedRoot,  // a playout path on no mapped root (POSIX)
  kOutsideRoot,   // a write-back whose file lies, links followed, outside its root's folder
  kLinkInPlace,   // a link where the program keeps a plain file of its own
  kNotPlainFile,  // a folder, pipe, socket or device where the program keeps a plain file of its own
  kForeignLink,   // as root: a link, or a file of several names, not of its folder's owner (nor root's)
  kTooLarge,
  kUnreadable,
  kInUse,               // read: another program holds the file without sharing it, or locks it
  kTooLargeToRead,      // read: larger than the readers take
  kSidecarTooLarge,     // read: larger than a song's information file is ever (FileSystem::kMaxSidecarSize)
  kEarlierReportStore,  // the store of an earlier run could not be deleted
  kKeptChanging,        // saved by someone else at every attempt to write it
  // A file to be made that is refused before anything changes, each in a sentence of its own.
  kIsFolder,     // the name is a folder's
  kReadOnly,     // an existing file that cannot be opened for writing as it is
  kNoSuchDrive,  // the name's drive is not there (Windows)
  kSystem,
};

struct FileReason {
  FileReason(FileProblem p) : problem(p) {}  // NOLINT: a reason of the program's own
  // A cause the program has no words of its own for: the system's text (English) and its code (errno,
  // or the Windows error code whose text a window shows in the system's language).
  FileReason(std::string text, unsigned long code)
      : problem(FileProblem::kSystem), systemText(std::move(text)), systemCode(code) {}

  FileProblem problem;
  std::string systemText;
  unsigned long systemCode = 0;
};

enum class FileAction { kWrite, kRead, kDelete, kOpen };

// A reason in language's words (UTF-8); systemWords, when given, stand for the system's English text
// of a kSystem reason.
std::string ReasonWords(Language language, const FileReason& reason, std::string_view systemWords = {});

class FileError : public std::runtime_error {
 public:
  // what() reads like: Cannot create file "C:\TQ8\Logs\report.dat". Access denied
  // (English, no trailing full stop: the error box adds one).
  FileError(std::string path, FileReason reason, FileAction action = FileAction::kWrite)
      : std::runtime_error(Text(Language::kEnglish, path, reason, action, {})),
        path_(std::move(path)),
        reason_(std::move(reason)),
        action_(action) {}

  const std::string& path() const { return path_; }
  const FileReason& reason() const { return reason_; }
  FileAction action() const { return action_; }

  // The message in language, naming the file as shownPath (UTF-8); systemWords, when given, stand
  // for the system's English text of a kSystem reason.
  std::string Worded(Language language, std::string_view shownPath, std::string_view systemWords = {}) const {
    return Text(language, shownPath, reason_, action_, systemWords);
  }

 private:
  static std::string Text(Language language, std::string_view shownPath, const FileReason& reason,
                          FileAction action, std::string_view systemWords);

  std::string path_;
  FileReason reason_;
  FileAction action_;
};

}  // namespace tq8
