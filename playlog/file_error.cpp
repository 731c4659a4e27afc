#include "playlog/file_error.h"

#include <iterator>
#include <optional>

namespace tq8 {
namespace {

// Every reason once, in the order of FileProblem: the words that follow "Cannot ... file" and, for a
// reason that is a whole sentence of its own, that sentence ({1} the file, {2} its drive "Q:").
struct ReasonRow {
  FileProblem problem;
  Message words;
  std::optional<Message> sentence = std::nullopt;
};

constexpr ReasonRow kReasons[] = {
    {FileProblem::kAccessDenied, Message::kAccessDenied},
    {FileProblem::kFolderMissing, Message::kFolderMissing},
    {FileProblem::kDiskFull, Message::kDiskFull},
    {FileProblem::kInvalidName, Message::kInvalidName},
    {FileProblem::kDriveNotMapped, Message::kDriveNotMapped},
    {FileProblem::kEmptyName, Message::kEmptyName},
    {FileProblem::kNoFileName, Message::kNoFileName, Message::kEnterFileName},
    {FileProblem::kDeviceName, Message::kDeviceName},
    {FileProblem::kNoMappedRoot, Message::kNoMappedRoot},
    {FileProblem::kOutsideRoot, Message::kOutsideRoot},
    {FileProblem::kLinkInPlace, Message::kLinkInPlace},
    {FileProblem::kNotPlainFile, Message::kNotPlainFile},
    {FileProblem::kForeignLink, Message::kForeignLink},
    {FileProblem::kTooLarge, Message::kTooLarge},
    {FileProblem::kUnreadable, Message::kUnreadable},
    {FileProblem::kInUse, Message::kInUse},
    {FileProblem::kTooLargeToRead, Message::kTooLargeToRead},
    {FileProblem::kSidecarTooLarge, Message::kSidecarTooLarge},
    {FileProblem::kEarlierReportStore, Message::kUnreadable, Message::kCannotDeleteStore},
    {FileProblem::kKeptChanging, Message::kKeptChanging},
    {FileProblem::kIsFolder, Message::kAccessDenied, Message::kNameIsFolder},
    {FileProblem::kReadOnly, Message::kAccessDenied, Message::kFileReadOnly},
    {FileProblem::kNoSuchDrive, Message::kFolderMissing, Message::kNoSuchDrive},
    {FileProblem::kSystem, Message::kUnreadable},  // worded by the system's own text
};

constexpr bool EveryReasonInOrder() {
  if (std::size(kReasons) != static_cast<size_t>(FileProblem::kSystem) + 1) return false;
  for (size_t i = 0; i < std::size(kReasons); ++i) {
    if (static_cast<size_t>(kReasons[i].problem) != i) return false;
  }
  return true;
}
static_assert(EveryReasonInOrder(), "every FileProblem has its row, in order");

const ReasonRow& RowOf(FileProblem problem) {
  return kReasons[static_cast<size_t>(problem)];
}

}  // namespace

std::string FileError::Text(Language language, std::string_view shownPath, const FileReason& reason,
                            FileAction action, std::string_view systemWords) {
  if (const std::optional<Message> whole = RowOf(reason.problem).sentence)
    return Say(language, *whole, {shownPath, shownPath.substr(0, 2)});
  const Message sentence = action == FileAction::kRead     ? Message::kCannotRead
                           : action == FileAction::kDelete ? Message::kCannotDelete
                           : action == FileAction::kOpen   ? Message::kCannotOpen
                                                           : Message::kCannotWrite;
  return Say(language, sentence, {shownPath, ReasonWords(language, reason, systemWords)});
}

std::string ReasonWords(Language language, const FileReason& reason, std::string_view systemWords) {
  if (reason.problem != FileProblem::kSystem)
    return std::string(MessageWords(language, RowOf(reason.problem).words));
  std::string because(systemWords.empty() ? std::string_view(reason.systemText) : systemWords);
  // The Czech sentence closes with its own full stop.
  if (language == Language::kCzech)
    while (!because.empty() && (because.back() == '.' || because.back() == ' ')) because.pop_back();
  return because;
}

}  // namespace tq8
