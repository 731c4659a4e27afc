#include "playlog/file_error.h"

namespace tq8 {
namespace {

Message ReasonMessage(FileProblem problem) {
  switch (problem) {
    case FileProblem::kAccessDenied:
      return Message::kAccessDenied;
    case FileProblem::kFolderMissing:
      return Message::kFolderMissing;
    case FileProblem::kDiskFull:
      return Message::kDiskFull;
    case FileProblem::kInvalidName:
      return Message::kInvalidName;
    case FileProblem::kDriveNotMapped:
      return Message::kDriveNotMapped;
    case FileProblem::kEmptyName:
      return Message::kEmptyName;
    case FileProblem::kNoFileName:
      return Message::kNoFileName;
    case FileProblem::kDeviceName:
      return Message::kDeviceName;
    case FileProblem::kNoMappedRoot:
      return Message::kNoMappedRoot;
    case FileProblem::kOutsideRoot:
      return Message::kOutsideRoot;
    case FileProblem::kLinkInPlace:
      return Message::kLinkInPlace;
    case FileProblem::kTooLarge:
      return Message::kTooLarge;
    case FileProblem::kKeptChanging:
      return Message::kKeptChanging;
    case FileProblem::kInUse:
      return Message::kInUse;
    case FileProblem::kTooLargeToRead:
      return Message::kTooLargeToRead;
    case FileProblem::kUnreadable:
    case FileProblem::kEarlierReportStore:
    case FileProblem::kSystem:
      break;
  }
  return Message::kUnreadable;
}

}  // namespace

std::string FileError::Text(Language language, std::string_view shownPath, const FileReason& reason,
                            FileAction action, std::string_view systemWords) {
  if (reason.problem == FileProblem::kEarlierReportStore)
    return Say(language, Message::kCannotDeleteStore, {shownPath});
  const Message sentence = action == FileAction::kRead     ? Message::kCannotRead
                           : action == FileAction::kDelete ? Message::kCannotDelete
                           : action == FileAction::kOpen   ? Message::kCannotOpen
                                                           : Message::kCannotWrite;
  return Say(language, sentence, {shownPath, ReasonWords(language, reason, systemWords)});
}

std::string ReasonWords(Language language, const FileReason& reason, std::string_view systemWords) {
  if (reason.problem != FileProblem::kSystem)
    return std::string(MessageWords(language, ReasonMessage(reason.problem)));
  std::string because(systemWords.empty() ? std::string_view(reason.systemText) : systemWords);
  // The Czech sentence closes with its own full stop.
  if (language == Language::kCzech)
    while (!because.empty() && (because.back() == '.' || because.back() == ' ')) because.pop_back();
  return because;
}

}  // namespace tq8
