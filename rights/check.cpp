#include "rights/check.h"

#include <algorithm>
#include <limits>
#include <map>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "playlog/ini_file.h"
#include "playlog/playout.h"
#include "playlog/text.h"
#include "playlog/typy.h"
#include "rights/check_texts.h"
#include "rights/report_layout.h"
#include "rights/report_output.h"
#include "rights/report_refusal.h"
#include "rights/report_store.h"
#include "rights/report_walk.h"

namespace tq8 {

namespace {

constexpr int64_t kLongCounter = 10000;

// The report's placeholder rule and nothing else: the three placeholder words and "Unknown" all have
// seven characters, so a field exactly as wide as the text replaces them and cuts or fills nothing.
std::string Shown(std::string_view text) {
  return FormatField(text, static_cast<int>(text.size()), "TXT");
}

std::string Cut(std::string_view shown, int width) {
  return FormatField(shown, width, "TXT");
}

struct PlayRef {
  Date day;
  int32_t record = 0;
};

using Entry = WalkedEntry;

struct FileWithoutSidecar {
  PlayRef first;
  std::string path, performer, title;  // from the day log
  int64_t plays = 1;
  bool offRoot = false;  // its sidecar's path is on no mapped root
};

struct DamagedSidecar {
  PlayRef first;
  std::string sidecar;
  int64_t plays = 1;
};

struct ProducerFill {
  PlayRef first;
  std::string sidecar, producer;  // the Origin text the write-back would put in
  bool reportable = false;
};

// Values keyed by a text (or another key), kept in the order of their first appearance.
template <typename T, typename Key = std::string>
class FirstSeen {
 public:
  // The value for key, and whether it was created by this call.
  std::pair<T*, bool> Find(const Key& key) {
    const auto [it, created] = index_.try_emplace(key, values_.size());
    if (created) values_.emplace_back();
    return {&values_[it->second], created};
  }
  const std::vector<T>& values() const { return values_; }

 private:
  std::unordered_map<Key, size_t> index_;
  std::vector<T> values_;
};

class Checker : public DayLoopVisitor, public ReportProgress {
 public:
  Checker(const CheckRequest& request, const FileSystem& fs, const std::function<void()>& beforeRecord,
          const std::function<void(int, int)>& dayStarted)
      : request_(request), fs_(fs), beforeRecord_(beforeRecord), dayStarted_(dayStarted) {}

  CheckResult Run(FirstDayLog* first) {
    entries_ = WalkReportDays({request_.baseDir, request_.from, request_.to}, fs_, WriteBackMode::kDryRun,
                              *this, *this, first ? std::move(first->day) : std::nullopt);
    // The texts as the report reads them back from its store.
    for (WalkedEntry& e : entries_) {
      for (std::string* text : {&e.performer, &e.title, &e.producer}) *text = ProfileReadBack(*text);
    }
    if (result_.dayLogs == 0) {
      Items(CheckSection::kMissingDays)
          .insert(Items(CheckSection::kMissingDays).begin(),
                  {request_.from, 0, 0, Native(request_.baseDir + "Logs"), true,
                   Say(CheckText::kRangeWithoutDayLog)});
    }
    Finish();
    SetSeverities();
    AddReadingFindings();
    return std::move(result_);
  }

  void DaysTotal(int n) override {
    result_.days = n;
    result_.dayFigures.reserve(static_cast<size_t>(n));
  }
  void DayStarted(int d, int n) override {
    result_.dayFigures.emplace_back();
    if (dayStarted_) dayStarted_(d, n);
  }
  void ProcessMessages() override {
    if (beforeRecord_) beforeRecord_();
  }

  void Day(DayLogRead& day) override {
    // The report run asks only for the day log; a month without its directory has none.
    if (day.date == request_.from || day.date.day == 1) {
      monthMissing_ = !day.monthDirectory;
      if (monthMissing_) AddMonthItem(day.date);
    }
    if (!day.exists) {
      if (!monthMissing_) AddDayItem(day.date, day.path, Say(CheckText::kNoDayLog));
      return;
    }
    if (!day.unreadableFolder.empty()) {
      // The month's folder cannot be searched: it is named, not a day log that may not be there.
      AddDayItem(day.date, day.unreadableFolder, NoRecordsDetail(day));
      return;
    }
    ++result_.dayLogs;
    result_.dayFigures.back().dayLog = true;
    if (day.records.empty()) AddDayItem(day.date, day.path, NoRecordsDetail(day));
  }

  void Play(const DayLogRead& day, int32_t i, ReportRecord& record, int32_t entry) override {
    ++result_.plays;
    ++result_.dayFigures.back().plays;
    if (entry != 0) ++result_.dayFigures.back().reportable;
    const PlayRef here{day.date, i};
    if (const RootUse* root = roots_.Count(record.path, record.hasSidecar)) {
      // Its plays are told once, by the root: none of them can have a sidecar. Plays on a root no
      // mapping reaches have a section of their own.
      if (root->reach != RootReach::kReachable && root->reach != RootReach::kUnmapped) {
        firstOnRoot_.try_emplace(root->root, here);
        return;
      }
    }
    if (record.sidecarUnreadable && unreadableSidecars_.insert(record.file->sidecarPath).second) {
      unreadable_.push_back({day.date, i, 0, record.file->sidecarPath, false,
                             Say(CheckText::kSidecarUnreadable, {Reason(*record.sidecarUnreadable)}),
                             CheckSeverity::kError});
    }
    if (record.file && record.file->sidecar && record.file->sidecar->damaged()) {
      const auto [damaged, created] = damaged_.Find(record.file->sidecarPath);
      if (created) {
        *damaged = {here, record.file->sidecarPath};
      } else {
        ++damaged->plays;
      }
    }
    if (!record.hasSidecar) {
      // By the play's file, one per audio path as spelled: a later play costs a pointer's hash.
      const auto [file, created] = withoutSidecar_.Find(record.file);
      if (created) {
        *file = {here, std::string(record.path), std::move(record.performer), std::move(record.title), 1,
                 !fs_.OnPlayoutRoot(record.file->sidecarPath)};
      } else {
        ++file->plays;
      }
      return;
    }
    // The day loop assumes the write-back for the later plays, as the run's write finds them.
    if (record.producerFilled) {
      const auto [fill, created] = fills_.Find(record.file->sidecarPath);
      if (created) *fill = {here, record.file->sidecarPath, record.producer, record.reportable};
    }
  }

 private:
  // A finding's words in the request's language, in the files' bytes (Windows-1250) like the values.
  std::string Say(CheckText id, std::initializer_list<std::string_view> values = {}) const {
    return FillIn(Utf8ToCp1250(CheckWords(request_.language, id)), values);
  }
  std::string Count(int64_t n, CheckText noun) const {
    return Utf8ToCp1250(CheckCounted(request_.language, n, noun));
  }
  std::string Quoted(std::string_view text) const { return Say(CheckText::kQuoted, {text}); }
  std::string Reason(const FileReason& reason) const {
    return Utf8ToCp1250(ReasonWords(request_.language, reason));
  }
  // Performer and title as the report shows them.
  std::string SongLabel(std::string_view performer, std::string_view title) const {
    return Say(CheckText::kSongLabel, {Quoted(Shown(performer)), Quoted(Shown(title))});
  }

  std::vector<CheckItem>& Items(CheckSection s) { return result_.sections[static_cast<int>(s) - 1]; }

  void SetSeverities() {
    for (int s = 1; s <= kCheckSectionCount; ++s) {
      const CheckSeverity severity = CheckSectionSeverity(static_cast<CheckSection>(s));
      for (CheckItem& item : Items(static_cast<CheckSection>(s))) item.severity = severity;
    }
  }

  std::string Native(const std::string& path) const { return fs_.NativePath(path).value_or(path); }

  void AddDayItem(const Date& day, const std::string& path, std::string detail) {
    Items(CheckSection::kMissingDays).push_back({day, 0, 0, Native(path), true, std::move(detail)});
  }

  void AddMonthItem(const Date& day) {
    const Date nextMonth = day.month == 12 ? Date{day.year + 1, 1, 1} : Date{day.year, day.month + 1, 1};
    const int64_t days = std::min(nextMonth.DayNumber() - 1, request_.to.DayNumber()) - day.DayNumber() + 1;
    AddDayItem(day, MonthDirectory(request_.baseDir, day),
               Say(CheckText::kNoMonthDirectory, {Count(days, CheckText::kDays)}));
  }

  std::string NoRecordsDetail(DayLogRead& day) const {
    if (day.status == FileSystem::ReadStatus::kUnreadable)
      return Say(CheckText::kDayLogUnreadable, {Reason(day.reason)});
    if (!day.missingSection.empty()) return Say(CheckText::kDayLogDamaged, {day.missingSection});
    const std::string& items = day.itemsText;
    if (items.empty()) return Say(CheckText::kNoItems);
    const std::optional<int32_t> count = ParseProfileInteger(items);
    if (!count) return Say(CheckText::kItemsNotNumber, {Quoted(items)});
    if (*count > 0) return Say(CheckText::kItemsWithoutKeys, {items, std::to_string(*count)});
    return Say(CheckText::kItemsNone, {items});
  }

  void Finish() {
    result_.entries = static_cast<int32_t>(entries_.size());
    ListFilesWithoutSidecar(false, CheckSection::kWithoutSidecar, CheckText::kPlaysWithoutSidecar);
    ListFilesWithoutSidecar(true, CheckSection::kPlaysOffRoot, CheckText::kPlaysOffRoot);
    const std::vector<Entry>& entries = entries_;
    for (size_t k = 0; k < entries.size(); ++k) {
      const Entry& e = entries[k];
      const int32_t number = static_cast<int32_t>(k + 1);
      CheckIncomplete(number, e);
      CheckCuts(number, e);
      CheckCounter(number, e);
    }
    ListSplitSongs();
    for (const ProducerFill& fill : fills_.values()) {
      std::string detail =
          Say(CheckText::kProducerFill, {Quoted(kUnknownProducer), Quoted(fill.producer),
                                         fill.reportable ? std::string() : Say(CheckText::kNotReported)});
      Items(CheckSection::kProducerFills)
          .push_back({fill.first.day, fill.first.record, 0, fill.sidecar, false, std::move(detail)});
    }
  }

  void AddEntryItem(CheckSection s, int32_t number, const Entry& e, const std::string& detail) {
    Items(s).push_back({e.firstDay, e.firstRecord, number, e.path, false,
                        Say(CheckText::kEntry, {std::to_string(number), detail})});
  }

  void ListFilesWithoutSidecar(bool offRoot, CheckSection section, CheckText text) {
    std::vector<const FileWithoutSidecar*> files;
    for (const FileWithoutSidecar& f : withoutSidecar_.values())
      if (f.offRoot == offRoot) files.push_back(&f);
    std::stable_sort(
        files.begin(), files.end(),
        [](const FileWithoutSidecar* a, const FileWithoutSidecar* b) { return a->plays > b->plays; });
    for (const FileWithoutSidecar* f : files) {
      Items(section).push_back(
          {f->first.day, f->first.record, 0, f->path, false,
           Say(text, {Count(f->plays, CheckText::kPlays), SongLabel(f->performer, f->title)})});
    }
  }

  void CheckIncomplete(int32_t number, const Entry& e) {
    std::vector<std::string> problems;
    if (Shown(e.producer) == kUnknownProducer)
      problems.push_back(Say(CheckText::kProducerStaysUnknown, {Quoted(kUnknownProducer)}));
    const auto checkText = [&](CheckText what, const std::string& text) {
      const std::string shown = Shown(text);
      if (shown.find_first_not_of(' ') == std::string::npos) {
        problems.push_back(Say(CheckText::kEmpty, {Say(what)}));
      } else if (shown == kUnknownProducer) {
        problems.push_back(Say(CheckText::kPlaceholder, {Say(what), Quoted(shown)}));
      }
    };
    checkText(CheckText::kPerformer, e.performer);
    checkText(CheckText::kTitle, e.title);
    const std::string clock = SecondsToClock(e.lengthMs / 1000);
    if (FormatField(clock, kReportLengthWidth, "TIME") == "0000:00")
      problems.push_back(clock == "0:00:00" ? Say(CheckText::kLengthZero)
                                            : Say(CheckText::kLengthShowsZero, {clock}));
    if (problems.empty()) return;
    std::string list;
    for (size_t p = 0; p < problems.size(); ++p)
      list += (p == 0 ? "" : Say(CheckText::kListSeparator)) + problems[p];
    AddEntryItem(CheckSection::kIncompleteEntries, number, e,
                 Say(CheckText::kIncomplete, {SongLabel(e.performer, e.title), list}));
  }

  void CheckCuts(int32_t number, const Entry& e) {
    const std::string title = Shown(e.title);
    if (title.size() > kReportSongWidth) {
      AddEntryItem(CheckSection::kCutTexts, number, e,
                   Say(CheckText::kTitleCut, {Quoted(title), Quoted(Cut(title, kReportSongWidth))}));
    }
    const std::string performer = Shown(e.performer);
    if (performer.size() > kReportPerformerWidth) {
      AddEntryItem(CheckSection::kCutTexts, number, e,
                   Say(CheckText::kPerformerCutTwice,
                       {Quoted(performer), Quoted(Cut(performer, kReportPerformerWidth)),
                        Quoted(Cut(performer, kReportPerformerShortWidth))}));
    } else if (performer.size() > kReportPerformerShortWidth) {
      AddEntryItem(CheckSection::kCutTexts, number, e,
                   Say(CheckText::kPerformerCutSecond,
                       {Quoted(performer), Quoted(Cut(performer, kReportPerformerShortWidth))}));
    }
    const std::string producer = Shown(e.producer);
    if (producer.size() > kReportProducerWidth) {
      AddEntryItem(
          CheckSection::kCutTexts, number, e,
          Say(CheckText::kProducerCut, {Quoted(producer), Quoted(Cut(producer, kReportProducerWidth))}));
    }
  }

  void CheckCounter(int32_t number, const Entry& e) {
    if (e.counter < kLongCounter) return;
    ReportEntry line;
    line.song = e.title;
    line.counter = static_cast<int32_t>(std::min<int64_t>(e.counter, std::numeric_limits<int32_t>::max()));
    line.length = SecondsToClock(e.lengthMs / 1000);
    line.performer = e.performer;
    line.producer = e.producer;
    AddEntryItem(CheckSection::kLongCounters, number, e,
                 Say(CheckText::kLongCounter,
                     {SongLabel(e.performer, e.title), Count(e.counter, CheckText::kPlays),
                      std::to_string(ReportEntryLine(line).size()), std::to_string(kReportEntryLineLength)}));
  }

  // Groups of entries that the report shows with the same performer and title, in the order of their
  // first entries.
  void ListSplitSongs() {
    const std::vector<Entry>& entries = entries_;
    std::map<std::pair<std::string, std::string>, std::vector<size_t>> groups;
    for (size_t k = 0; k < entries.size(); ++k) {
      groups[{Shown(entries[k].performer), Shown(entries[k].title)}].push_back(k);
    }
    std::vector<const std::vector<size_t>*> split;
    for (const auto& [key, members] : groups) {
      if (members.size() > 1) split.push_back(&members);
    }
    std::sort(split.begin(), split.end(),
              [](const auto* a, const auto* b) { return a->front() < b->front(); });
    for (const std::vector<size_t>* members : split) {
      for (size_t k : *members) {
        const Entry& e = entries[k];
        AddEntryItem(
            CheckSection::kSplitSongs, static_cast<int32_t>(k + 1), e,
            Say(CheckText::kOneOfPaths, {SongLabel(e.performer, e.title), std::to_string(members->size())}));
      }
    }
  }

  // Section 2 opens with what makes every play of a root, or of a sidecar, unreadable: roots that
  // cannot be reached (errors), sidecars that cannot be read or are damaged (errors), then reachable roots on which no
  // play has a sidecar (notes: a drive of jingles may have none).
  void AddReadingFindings() {
    std::vector<CheckItem> findings;
    for (const RootUse& root : roots_.roots()) {
      if (root.reach == RootReach::kReachable || root.reach == RootReach::kUnmapped) continue;
      const PlayRef& first = firstOnRoot_.at(root.root);
      findings.push_back(
          {first.day, first.record, 0, root.root, false,
           Say(CheckText::kRootUnreachable,
               {Utf8ToCp1250(RootReachText(request_.language, root)), Count(root.plays, CheckText::kPlays)}),
           CheckSeverity::kError});
    }
    findings.insert(findings.end(), unreadable_.begin(), unreadable_.end());
    for (const DamagedSidecar& d : damaged_.values()) {
      findings.push_back({d.first.day, d.first.record, 0, d.sidecar, false,
                          Say(CheckText::kSidecarDamaged, {Count(d.plays, CheckText::kPlays)}),
                          CheckSeverity::kError});
    }
    for (const RootUse& root : RootsWithoutSidecars(roots_)) {
      findings.push_back({std::nullopt, 0, 0, root.root, false,
                          Say(CheckText::kRootWithoutSidecars, {std::to_string(root.plays)}),
                          CheckSeverity::kNote});
    }
    std::vector<CheckItem>& items = Items(CheckSection::kWithoutSidecar);
    items.insert(items.begin(), findings.begin(), findings.end());
  }

  const CheckRequest& request_;
  const FileSystem& fs_;
  const std::function<void()>& beforeRecord_;
  const std::function<void(int, int)>& dayStarted_;
  CheckResult result_;
  bool monthMissing_ = false;
  // Also the plays whose sidecar no mapping reaches (offRoot).
  FirstSeen<FileWithoutSidecar, const SidecarCache::AudioFile*> withoutSidecar_;
  std::vector<Entry> entries_;
  FirstSeen<ProducerFill> fills_;
  PlayRoots roots_{fs_};
  std::map<std::string, PlayRef> firstOnRoot_;  // unreachable roots: where a play first named them
  std::unordered_set<std::string> unreadableSidecars_;
  std::vector<CheckItem> unreadable_;  // sidecars that cannot be read, in the order first met
  FirstSeen<DamagedSidecar> damaged_;  // sidecars without section Settings
};

}  // namespace

size_t CheckResult::Findings() const {
  size_t n = 0;
  for (const std::vector<CheckItem>& items : sections) n += items.size();
  return n;
}

size_t CheckResult::Errors() const {
  size_t n = 0;
  for (const std::vector<CheckItem>& items : sections) {
    n += static_cast<size_t>(std::count_if(items.begin(), items.end(), [](const CheckItem& item) {
      return item.severity == CheckSeverity::kError;
    }));
  }
  return n;
}

size_t CheckResult::Notes() const {
  return Findings() - Errors();
}

CheckResult RunCheck(const CheckRequest& request, const FileSystem& fs,
                     const std::function<void()>& beforeRecord,
                     const std::function<void(int, int)>& dayStarted, FirstDayLog* first) {
  if (request.to < request.from) throw std::invalid_argument("the checked range ends before it starts");
  return Checker(request, fs, beforeRecord, dayStarted).Run(first);
}

std::string CheckSectionTitle(CheckSection s, Language language) {
  return std::string(CheckWords(
      language,
      static_cast<CheckText>(static_cast<int>(CheckText::kMissingDaysTitle) + static_cast<int>(s) - 1)));
}

CheckSeverity CheckSectionSeverity(CheckSection s) {
  switch (s) {
    case CheckSection::kMissingDays:
    case CheckSection::kIncompleteEntries:
    case CheckSection::kLongCounters:
    case CheckSection::kPlaysOffRoot:
      return CheckSeverity::kError;
    case CheckSection::kWithoutSidecar:
    case CheckSection::kSplitSongs:
    case CheckSection::kCutTexts:
    case CheckSection::kProducerFills:
      return CheckSeverity::kNote;
  }
  return CheckSeverity::kNote;
}

bool CheckSectionShown(const CheckResult& result, CheckSection s) {
  return s != CheckSection::kPlaysOffRoot || !result.Section(s).empty();
}

std::string CheckSeverityName(CheckSeverity s, Language language) {
  return std::string(CheckWords(language, s == CheckSeverity::kError ? CheckText::kError : CheckText::kNote));
}

}  // namespace tq8
