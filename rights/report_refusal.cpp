#include "rights/report_refusal.h"

#include <utility>

#include "playlog/text.h"

namespace tq8 {

namespace {

constexpr std::string_view kNotWritten = "; the report was not written";

std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

std::string_view KindNoun(ReportRefused::Kind kind) {
  return kind == ReportRefused::Kind::kUnreadableDayLog ? "day log" : "song sidecar";
}

// A reason the system gave in the layer's words, in Czech where it is one of the layer's own.
std::string CzechReason(const std::string& reason) {
  if (reason == "Access denied") return "přístup odepřen";
  if (reason == "The file is in use by another program") return "soubor používá jiný program";
  if (reason == "The file is larger than 256 MB") return "soubor je větší než 256 MB";
  return reason;
}

// The first letter in upper case; the names it is used on start with an ASCII letter.
std::string Capitalized(std::string text) {
  if (!text.empty()) text[0] = AsciiUpper(text[0]);
  return text;
}

}  // namespace

ReportRefused ReportRefused::NoDayLog(const Date& from, const Date& to) {
  ReportRefused e(Kind::kNoDayLog, "There is no day log in the range " + IsoDateText(from) + " to " +
                                       IsoDateText(to) + std::string(kNotWritten));
  e.from_ = from;
  e.to_ = to;
  return e;
}

ReportRefused ReportRefused::UnreachableRoot(const RootUse& root, const std::string& dayLog) {
  ReportRefused e(Kind::kUnreachableRoot, "Plays on " + root.root +
                                              " cannot be reached: " + RootReachText(root) + " (" +
                                              Quoted(dayLog) + " names them)" + std::string(kNotWritten));
  e.root_ = root;
  e.path_ = dayLog;
  return e;
}

ReportRefused ReportRefused::Unreadable(Kind kind, const std::string& path, const std::string& reason) {
  const std::string why = reason.empty() ? "The file cannot be read" : reason;
  ReportRefused e(kind, "Cannot read the " + std::string(KindNoun(kind)) + " " + Quoted(path) + ": " + why +
                            std::string(kNotWritten));
  e.path_ = path;
  e.reason_ = why;
  return e;
}

std::string RootReachText(const RootUse& root) {
  switch (root.reach) {
    case RootReach::kUnmapped:
      return "it is not mapped to a folder";
    case RootReach::kMissing:
#ifdef _WIN32
      return root.root + "\\ does not exist (a network drive that is not connected?)";
#else
      return "the folder " + root.folder + " mapped to it does not exist";
#endif
    case RootReach::kEmpty:
      return "the folder " + root.folder + " mapped to it is empty (a share that is not mounted?)";
    case RootReach::kReachable:
      break;
  }
  return "it can be reached";
}

std::string ReportRefusedCzech(const ReportRefused& e,
                               const std::function<std::string(std::string_view)>& shownPath) {
  constexpr std::string_view kNotSaved = " Report nebyl uložen.";
  switch (e.kind()) {
    case ReportRefused::Kind::kNoDayLog:
      return "V zadaném období není žádný denní záznam.";
    case ReportRefused::Kind::kUnreadableDayLog:
      return "Denní záznam „" + shownPath(e.path()) + "“ nelze přečíst: " + CzechReason(e.reason()) + "." +
             std::string(kNotSaved);
    case ReportRefused::Kind::kUnreadableSidecar:
      return "Informační soubor skladby „" + shownPath(e.path()) +
             "“ nelze přečíst: " + CzechReason(e.reason()) + "." + std::string(kNotSaved);
    case ReportRefused::Kind::kUnreachableRoot:
      break;
  }
  const RootUse& root = e.root();
  // "jednotka M:", "síťová složka \\server\share": both feminine, so the sentences agree.
  const std::string name = (root.root.size() == 2 ? "jednotka " : "síťová složka ") + root.root;
  std::string why;
  switch (root.reach) {
    case RootReach::kUnmapped:
      why = Capitalized(name) + " není přiřazena žádné složce.";
      break;
    case RootReach::kMissing:
#ifdef _WIN32
      why = Capitalized(name) + " není dostupná (není připojena?).";
#else
      why = "Složka " + root.folder + ", kam vede " + name + ", neexistuje.";
#endif
      break;
    case RootReach::kEmpty:
      why = "Složka " + root.folder + ", kam vede " + name + ", je prázdná (není připojena?).";
      break;
    case RootReach::kReachable:
      break;
  }
  return why + " Skladby z ní by v reportu chyběly (uvádí je denní záznam „" + shownPath(e.path()) + "“)." +
         std::string(kNotSaved);
}

std::optional<IniFile> OpenDayLog(const FileSystem& fs, const std::string& path, std::string& unreadable) {
  unreadable.clear();
  if (!fs.FileExists(path)) return std::nullopt;
  FileSystem::ReadResult content = fs.Read(path);
  switch (content.status) {
    case FileSystem::ReadStatus::kOk:
      return IniFile(fs, path, std::move(content));
    case FileSystem::ReadStatus::kUnreadable:
      unreadable = content.reason.empty() ? "The file cannot be read" : content.reason;
      return std::nullopt;
    case FileSystem::ReadStatus::kMissing:  // gone since it was looked at
      break;
  }
  return std::nullopt;
}

std::optional<Date> FirstDayWithDayLog(const FileSystem& fs, const std::string& baseDir, const Date& from,
                                       const Date& to) {
  for (int64_t n = from.DayNumber(); n <= to.DayNumber(); ++n) {
    const Date day = Date::FromDayNumber(n);
    if (fs.FileExists(DayLogPath(baseDir, day))) return day;
  }
  return std::nullopt;
}

void ReportReadingChecks::BeforeRun(const std::string& baseDir, const Date& from, const Date& to) {
  const std::optional<Date> first = FirstDayWithDayLog(fs_, baseDir, from, to);
  if (!first) throw ReportRefused::NoDayLog(from, to);
  const std::string path = DayLogPath(baseDir, *first);
  std::string unreadable;
  std::optional<IniFile> dayLog = OpenDayLog(fs_, path, unreadable);
  if (!unreadable.empty())
    throw ReportRefused::Unreadable(ReportRefused::Kind::kUnreadableDayLog, path, unreadable);
  if (!dayLog) return;
  for (const int32_t i : RecordNumbers(*dayLog)) {
    const RootUse* root = roots_.Find(dayLog->ReadString(kDataSection, RecordKeys(i)("FileName_"), ""));
    if (root && root->reach != RootReach::kReachable) throw ReportRefused::UnreachableRoot(*root, path);
  }
}

void ReportReadingChecks::Play(const ReportRecord& record, const std::string& dayLog) {
  if (RootUse* root = roots_.Find(record.path)) {
    if (root->reach != RootReach::kReachable) throw ReportRefused::UnreachableRoot(*root, dayLog);
    ++root->plays;
    if (record.hasSidecar) ++root->playsWithSidecar;
  }
  if (!record.sidecarUnreadable.empty()) {
    throw ReportRefused::Unreadable(ReportRefused::Kind::kUnreadableSidecar, SidecarPath(record.path),
                                    record.sidecarUnreadable);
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
