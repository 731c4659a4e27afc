#include "rights/report_refusal.h"

#include <utility>

#include "playlog/text.h"
#include "rights/report_texts.h"

namespace tq8 {

namespace {

// The root as the sentences name it: "jednotka M:", "síťová složka \\server\share" in Czech.
std::string RootName(Language language, const std::string& root) {
  return ReportSay(language, root.size() == 2 ? ReportText::kDriveName : ReportText::kShareName, {root});
}

}  // namespace

ReportRefused::ReportRefused(Kind kind, std::string path, RootUse root, FileReason reason, const Date& from,
                             const Date& to)
    : std::runtime_error(Text(Language::kEnglish, kind, path, root, reason, from, to, {})),
      kind_(kind),
      path_(std::move(path)),
      root_(std::move(root)),
      reason_(std::move(reason)),
      from_(from),
      to_(to) {}

ReportRefused ReportRefused::NoDayLog(const Date& from, const Date& to) {
  return ReportRefused(Kind::kNoDayLog, "", {}, FileProblem::kUnreadable, from, to);
}

ReportRefused ReportRefused::UnreachableRoot(const RootUse& root, const std::string& dayLog) {
  return ReportRefused(Kind::kUnreachableRoot, dayLog, root, FileProblem::kUnreadable, {}, {});
}

ReportRefused ReportRefused::Unreadable(Kind kind, const std::string& path, const FileReason& reason) {
  return ReportRefused(kind, path, {}, reason, {}, {});
}

std::string ReportRefused::Worded(Language language, std::string_view shownPath,
                                  std::string_view systemWords) const {
  return Text(language, kind_, shownPath, root_, reason_, from_, to_, systemWords);
}

std::string ReportRefused::Text(Language language, Kind kind, std::string_view shownPath, const RootUse& root,
                                const FileReason& reason, const Date& from, const Date& to,
                                std::string_view systemWords) {
  switch (kind) {
    case Kind::kNoDayLog:
      return ReportSay(language, ReportText::kNoDayLogInRange, {IsoDateText(from), IsoDateText(to)});
    case Kind::kUnreadableDayLog:
    case Kind::kUnreadableSidecar:
      return ReportSay(
          language,
          kind == Kind::kUnreadableDayLog ? ReportText::kDayLogUnreadable : ReportText::kSidecarUnreadable,
          {shownPath, ReasonWords(language, reason, systemWords)});
    case Kind::kUnreadableMonthFolder:
      return ReportSay(language, ReportText::kMonthFolderUnreadable,
                       {shownPath, ReasonWords(language, reason, systemWords)});
    case Kind::kUnreachableRoot:
      break;
  }
  return ReportSay(language, ReportText::kRootUnreachable,
                   {RootName(language, root.root), RootReachText(language, root), shownPath});
}

std::string RootReachText(Language language, const RootUse& root) {
  const std::string name = RootName(language, root.root);
  switch (root.reach) {
    case RootReach::kUnmapped:
      return ReportSay(language, ReportText::kRootUnmapped, {name});
    case RootReach::kMissing:
      // Windows tells no folder of its own: the root itself is not there.
      if (root.folder.empty()) return ReportSay(language, ReportText::kRootNotThere, {name});
      return ReportSay(language, ReportText::kRootFolderMissing, {name, root.folder});
    case RootReach::kEmpty:
      return ReportSay(language, ReportText::kRootFolderEmpty, {name, root.folder});
    case RootReach::kRefused:
      return ReportSay(language, ReportText::kRootFolderRefused,
                       {name, root.folder, ReasonWords(language, root.reason)});
    case RootReach::kNotMounted:
      return ReportSay(language, ReportText::kRootNotMounted, {name, root.folder});
    case RootReach::kReachable:
      break;
  }
  return name;
}

FirstDayLog ReadFirstDayLog(const FileSystem& fs, const std::string& baseDir, const Date& from,
                            const Date& to) {
  FirstDayLog first;
  for (int64_t n = from.DayNumber(); n <= to.DayNumber(); ++n) {
    const Date day = Date::FromDayNumber(n);
    // A day log the system refuses to look at is there as far as the run can tell: the run stops on it.
    const FileSystem::Look look = fs.LookAt(DayLogPath(baseDir, day));
    if (look.kind == FileSystem::FileKind::kRegular || look.unreadable) {
      first.day = ReadDayLog(fs, baseDir, day);
      break;
    }
  }
  return first;
}

std::string FirstUnmappedRoot(const FileSystem& fs, const DayLogRead& day) {
  for (const DayRecordTexts& texts : day.texts) {
    std::string root = fs.UnmappedRoot(texts.fileName.value_or(""));
    if (!root.empty()) return root;
  }
  return {};
}

void ReportReadingChecks::BeforeRun(FirstDayLog& first, const Date& from, const Date& to) {
  if (!first.day) throw ReportRefused::NoDayLog(from, to);
  DayLogRead& day = *first.day;
  ReportReadingChecks::Day(day);  // a look only: the day loop visits the day again
  for (const DayRecordTexts& texts : day.texts) {
    const RootUse* root = roots_.Find(texts.fileName.value_or(""));
    if (root && root->reach != RootReach::kReachable) throw ReportRefused::UnreachableRoot(*root, day.path);
  }
}

void ReportReadingChecks::Day(DayLogRead& day) {
  if (day.exists && day.status == FileSystem::ReadStatus::kUnreadable && !day.unreadableFolder.empty())
    throw ReportRefused::Unreadable(ReportRefused::Kind::kUnreadableMonthFolder, day.unreadableFolder, day.reason);
  if (day.exists && day.status == FileSystem::ReadStatus::kUnreadable)
    throw ReportRefused::Unreadable(ReportRefused::Kind::kUnreadableDayLog, day.path, day.reason);
}

void ReportReadingChecks::Play(const DayLogRead& day, int32_t, ReportRecord& play, int32_t) {
  const RootUse* root = roots_.Count(play.path, play.hasSidecar);
  if (root && root->reach != RootReach::kReachable) throw ReportRefused::UnreachableRoot(*root, day.path);
  if (play.sidecarUnreadable) {
    throw ReportRefused::Unreadable(ReportRefused::Kind::kUnreadableSidecar, play.file->sidecarPath,
                                    *play.sidecarUnreadable);
  }
}

std::vector<RootUse> ReportReadingChecks::RootsWithoutSidecars() const {
  return tq8::RootsWithoutSidecars(roots_);
}

std::vector<RootUse> RootsWithoutSidecars(const PlayRoots& roots) {
  std::vector<RootUse> without;
  for (const RootUse& root : roots.roots()) {
    if (root.reach == RootReach::kReachable && root.plays > 0 && root.playsWithSidecar == 0)
      without.push_back(root);
  }
  return without;
}

}  // namespace tq8
