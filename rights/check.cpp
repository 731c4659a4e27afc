#include "rights/check.h"

#include <algorithm>
#include <limits>
#include <map>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "playlog/ini_file.h"
#include "playlog/playout.h"
#include "playlog/text.h"
#include "playlog/typy.h"
#include "rights/report_layout.h"
#include "rights/report_output.h"
#include "rights/report_store.h"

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

std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

// Performer and title as the report shows them.
std::string SongLabel(std::string_view performer, std::string_view title) {
  return Quoted(Shown(performer)) + " / " + Quoted(Shown(title));
}

struct PlayRef {
  Date day;
  int32_t record = 0;
};

// A report entry as the run would create it: the texts of its first reportable play.
struct Entry {
  PlayRef first;
  std::string path, performer, title, producer;
  int32_t lengthMs = 0;
  int64_t counter = 1;
};

struct FileWithoutSidecar {
  PlayRef first;
  std::string path, performer, title;  // from the day log
  int64_t plays = 1;
};

struct ProducerFill {
  PlayRef first;
  std::string sidecar, producer;  // the Origin text the write-back would put in
  bool reportable = false;
};

// Values keyed by a text, kept in the order of their first appearance.
template <typename T>
class FirstSeen {
 public:
  // The value for key, and whether it was created by this call.
  std::pair<T*, bool> Find(const std::string& key) {
    const auto [it, created] = index_.try_emplace(key, values_.size());
    if (created) values_.emplace_back();
    return {&values_[it->second], created};
  }
  T* Get(const std::string& key) {
    const auto it = index_.find(key);
    return it == index_.end() ? nullptr : &values_[it->second];
  }
  const std::vector<T>& values() const { return values_; }

 private:
  std::unordered_map<std::string, size_t> index_;
  std::vector<T> values_;
};

class Checker {
 public:
  Checker(const CheckRequest& request, const FileSystem& fs, const std::function<void()>& beforeRecord)
      : request_(request), fs_(fs), beforeRecord_(beforeRecord), sidecars_(fs) {}

  CheckResult Run() {
    const int64_t first = request_.from.DayNumber();
    const int64_t last = request_.to.DayNumber();
    result_.days = static_cast<int>(last - first + 1);
    bool monthMissing = false;
    for (int64_t n = first; n <= last; ++n) {
      const Date day = Date::FromDayNumber(n);
      if (n == first || day.day == 1) monthMissing = !CheckMonth(day, last);
      // The report run asks only for the day log; a month without its directory has none.
      const std::string dayLogPath = DayLogPath(request_.baseDir, day);
      if (!fs_.FileExists(dayLogPath)) {
        if (!monthMissing) AddDayItem(day, dayLogPath, "no day log");
        continue;
      }
      ++result_.dayLogs;
      IniFile dayLog(fs_, dayLogPath);
      const std::vector<int32_t> records = RecordNumbers(dayLog);
      if (records.empty()) AddDayItem(day, dayLogPath, NoRecordsDetail(dayLog));
      for (const int32_t i : records) {
        if (beforeRecord_) beforeRecord_();
        Play(day, i, ReadReportRecord(dayLog, i, sidecars_, WriteBackMode::kDryRun));
      }
    }
    Finish();
    SetSeverities();
    return std::move(result_);
  }

 private:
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

  // False, with its finding, when the month of day has no directory.
  bool CheckMonth(const Date& day, int64_t last) {
    const std::string directory = MonthDirectory(request_.baseDir, day);
    if (fs_.DirectoryExists(directory)) return true;
    const Date nextMonth = day.month == 12 ? Date{day.year + 1, 1, 1} : Date{day.year, day.month + 1, 1};
    const int64_t days = std::min(nextMonth.DayNumber() - 1, last) - day.DayNumber() + 1;
    AddDayItem(day, directory, "no month directory (" + CountText(days, "day", "days") + " of the range)");
    return false;
  }

  std::string NoRecordsDetail(IniFile& dayLog) const {
    if (fs_.Read(dayLog.path()).status == FileSystem::ReadStatus::kUnreadable)
      return "no records (the day log cannot be read)";
    const std::string items = dayLog.ReadString(kGlobalSection, "Items", "");
    if (items.empty()) return "no records (no Items)";
    const std::optional<int32_t> count = ParseProfileInteger(items);
    if (!count) return "no records (Items " + Quoted(items) + " is not a number)";
    if (*count > 0)
      return "no records (Items=" + items + ", but no keys of records 1 to " + std::to_string(*count) + ")";
    return "no records (Items=" + items + ")";
  }

  void Play(const Date& day, int32_t i, ReportRecord record) {
    ++result_.plays;
    const PlayRef here{day, i};
    if (!record.hasSidecar) {
      const auto [file, created] = withoutSidecar_.Find(record.path);
      if (created) {
        *file = {here, record.path, std::move(record.performer), std::move(record.title)};
      } else {
        ++file->plays;
      }
      return;
    }

    const std::string sidecar = SidecarPath(record.path);
    if (const ProducerFill* fill = fills_.Get(sidecar)) {
      // The run would have written the Producer key at the first fill, and every later read of this
      // sidecar finds it, whatever the day log says.
      record.producer = fill->producer;
    } else if (record.producerFilled) {
      *fills_.Find(sidecar).first = {here, sidecar, record.producer, record.reportable};
    }

    if (!record.reportable) return;
    const auto [entry, created] = entries_.Find(record.path);
    if (created) {
      // The texts as the report reads them back from its store.
      *entry = {here,
                std::move(record.path),
                ProfileReadBack(record.performer),
                ProfileReadBack(record.title),
                ProfileReadBack(record.producer),
                record.lengthMs};
    } else {
      ++entry->counter;
    }
  }

  void Finish() {
    result_.entries = static_cast<int32_t>(entries_.values().size());
    ListFilesWithoutSidecar();
    const std::vector<Entry>& entries = entries_.values();
    for (size_t k = 0; k < entries.size(); ++k) {
      const Entry& e = entries[k];
      const int32_t number = static_cast<int32_t>(k + 1);
      CheckIncomplete(number, e);
      CheckCuts(number, e);
      CheckCounter(number, e);
    }
    ListSplitSongs();
    for (const ProducerFill& fill : fills_.values()) {
      std::string detail = "Producer " + Quoted(kUnknownProducer) + " -> " + Quoted(fill.producer);
      if (!fill.reportable) detail += " (the song is not reported)";
      Items(CheckSection::kProducerFills)
          .push_back({fill.first.day, fill.first.record, 0, fill.sidecar, false, std::move(detail)});
    }
  }

  void AddEntryItem(CheckSection s, int32_t number, const Entry& e, const std::string& detail) {
    Items(s).push_back({e.first.day, e.first.record, number, e.path, false,
                        "entry " + std::to_string(number) + " " + detail});
  }

  void ListFilesWithoutSidecar() {
    std::vector<const FileWithoutSidecar*> files;
    files.reserve(withoutSidecar_.values().size());
    for (const FileWithoutSidecar& f : withoutSidecar_.values()) files.push_back(&f);
    std::stable_sort(
        files.begin(), files.end(),
        [](const FileWithoutSidecar* a, const FileWithoutSidecar* b) { return a->plays > b->plays; });
    for (const FileWithoutSidecar* f : files) {
      Items(CheckSection::kWithoutSidecar)
          .push_back({f->first.day, f->first.record, 0, f->path, false,
                      CountText(f->plays, "play", "plays") + " of " + SongLabel(f->performer, f->title)});
    }
  }

  void CheckIncomplete(int32_t number, const Entry& e) {
    std::vector<std::string> problems;
    if (Shown(e.producer) == kUnknownProducer)
      problems.push_back("producer stays " + Quoted(kUnknownProducer));
    const auto checkText = [&](std::string_view what, const std::string& text) {
      const std::string shown = Shown(text);
      if (shown.find_first_not_of(' ') == std::string::npos) {
        problems.push_back(std::string(what) + " empty");
      } else if (shown == kUnknownProducer) {
        problems.push_back(std::string(what) + " " + Quoted(shown));
      }
    };
    checkText("performer", e.performer);
    checkText("title", e.title);
    const std::string clock = SecondsToClock(e.lengthMs / 1000);
    if (FormatField(clock, kReportLengthWidth, "TIME") == "0000:00") {
      problems.push_back(clock == "0:00:00" ? "length 0:00:00" : "length " + clock + " shows as 0000:00");
    }
    if (problems.empty()) return;
    std::string detail = SongLabel(e.performer, e.title) + ":";
    for (size_t p = 0; p < problems.size(); ++p) detail += (p == 0 ? " " : ", ") + problems[p];
    AddEntryItem(CheckSection::kIncompleteEntries, number, e, detail);
  }

  void CheckCuts(int32_t number, const Entry& e) {
    const std::string title = Shown(e.title);
    if (title.size() > kReportSongWidth) {
      AddEntryItem(CheckSection::kCutTexts, number, e,
                   "title " + Quoted(title) + " -> " + Quoted(Cut(title, kReportSongWidth)));
    }
    const std::string performer = Shown(e.performer);
    if (performer.size() > kReportPerformerWidth) {
      AddEntryItem(CheckSection::kCutTexts, number, e,
                   "performer " + Quoted(performer) + " -> " + Quoted(Cut(performer, kReportPerformerWidth)) +
                       " and " + Quoted(Cut(performer, kReportPerformerShortWidth)));
    } else if (performer.size() > kReportPerformerShortWidth) {
      AddEntryItem(CheckSection::kCutTexts, number, e,
                   "performer " + Quoted(performer) + " -> " +
                       Quoted(Cut(performer, kReportPerformerShortWidth)) + " in its second field");
    }
    const std::string producer = Shown(e.producer);
    if (producer.size() > kReportProducerWidth) {
      AddEntryItem(CheckSection::kCutTexts, number, e,
                   "producer " + Quoted(producer) + " -> " + Quoted(Cut(producer, kReportProducerWidth)));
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
                 SongLabel(e.performer, e.title) + ": " + CountText(e.counter, "play", "plays") +
                     ", its line has " + std::to_string(ReportEntryLine(line).size()) +
                     " characters instead of " + std::to_string(kReportEntryLineLength));
  }

  // Groups of entries that the report shows with the same performer and title, in the order of their
  // first entries.
  void ListSplitSongs() {
    const std::vector<Entry>& entries = entries_.values();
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
            SongLabel(e.performer, e.title) + ", one of " + std::to_string(members->size()) + " paths");
      }
    }
  }

  const CheckRequest& request_;
  const FileSystem& fs_;
  const std::function<void()>& beforeRecord_;
  SidecarCache sidecars_;  // for this check only
  CheckResult result_;
  FirstSeen<FileWithoutSidecar> withoutSidecar_;
  FirstSeen<Entry> entries_;
  FirstSeen<ProducerFill> fills_;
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
                     const std::function<void()>& beforeRecord) {
  if (request.to < request.from) throw std::invalid_argument("the checked range ends before it starts");
  return Checker(request, fs, beforeRecord).Run();
}

std::string_view CheckSectionTitle(CheckSection s) {
  switch (s) {
    case CheckSection::kMissingDays:
      return "Days without a day log, months without a directory, day logs without records";
    case CheckSection::kWithoutSidecar:
      return "Plays of files without a sidecar (never reported), most played first";
    case CheckSection::kIncompleteEntries:
      return "Report entries with producer \"Unknown\", an empty or placeholder performer or title, or no "
             "length";
    case CheckSection::kSplitSongs:
      return "The same performer and title under more than one path (separate entries)";
    case CheckSection::kCutTexts:
      return "Texts the report cuts (title 24, performer 25 and 20, producer 25 characters)";
    case CheckSection::kLongCounters:
      return "Counters of 10000 or more (their lines are longer than the layout)";
    case CheckSection::kProducerFills:
      return "Producers the write-back would fill in, per sidecar";
  }
  return "";
}

CheckSeverity CheckSectionSeverity(CheckSection s) {
  switch (s) {
    case CheckSection::kMissingDays:
    case CheckSection::kIncompleteEntries:
    case CheckSection::kLongCounters:
      return CheckSeverity::kError;
    case CheckSection::kWithoutSidecar:
    case CheckSection::kSplitSongs:
    case CheckSection::kCutTexts:
    case CheckSection::kProducerFills:
      return CheckSeverity::kNote;
  }
  return CheckSeverity::kNote;
}

std::string_view CheckSeverityName(CheckSeverity s) {
  return s == CheckSeverity::kError ? "error" : "note";
}

}  // namespace tq8
