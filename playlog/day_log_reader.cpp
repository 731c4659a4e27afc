#include "playlog/day_log_reader.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#ifdef __linux__
#include <sched.h>
#endif

namespace tq8 {

DayLogRead ReadDayLog(const FileSystem& fs, const std::string& baseDir, const Date& date, DayLogRead spent) {
  DayLogRead day;
  day.buffer = std::move(spent.buffer);
  day.audioIds = std::move(spent.audioIds);
  day.audioIds.clear();
  day.date = date;
  day.path = DayLogPath(baseDir, date);
  // Only a folder or file that is not there is no day log; a look the system refuses is an error.
  auto refused = [&](const FileReason& reason, std::string folder) {
    day.monthDirectory = true;  // as far as anyone can tell
    day.exists = true;
    day.status = FileSystem::ReadStatus::kUnreadable;
    day.reason = reason;
    day.unreadableFolder = std::move(folder);  // read as an empty log
  };
  const std::string monthFolder = MonthDirectory(baseDir, date);
  const FileSystem::Look month = fs.LookAt(monthFolder);
  if (month.unreadable) {
    refused(*month.unreadable, monthFolder);
    return day;
  }
  day.monthDirectory = month.kind == FileSystem::FileKind::kDirectory;
  if (!day.monthDirectory) return day;
  const FileSystem::Look file = fs.LookAt(day.path);
  // A refused look at a name in a folder that is there: the folder cannot be searched.
  if (file.unreadable) {
    const bool folderRefused = file.unreadable->problem == FileProblem::kAccessDenied;
    refused(*file.unreadable, folderRefused ? monthFolder : std::string());
    return day;
  }
  day.exists = file.kind == FileSystem::FileKind::kRegular;
  if (!day.exists) return day;
  FileSystem::ReadResult content;
  DayRecords records = ReadDayRecords(fs, day.path, day.buffer, content, day.size, std::move(spent.texts));
  day.status = content.status;
  day.reason = content.reason;
  day.itemsText = std::move(records.itemsText);
  day.items = records.items;
  day.missingSection = records.missingSection;
  day.records = std::move(records.numbers);
  day.texts = std::move(records.texts);
  day.converted = std::move(records.converted);
  return day;
}

unsigned UsableCores() {
#ifdef __linux__
  // A run pinned to a few cores (taskset, a container's cpuset) is a machine of that many.
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(CPU_COUNT(&set));
#endif
  return std::thread::hardware_concurrency();
}

int DefaultDayLogWorkers() {
  // The day loop itself keeps one core busy. Up to eight workers a year's run still gets faster
  // natively (under Wine four and eight are alike), while each costs its thread's share of memory
  // and a day in flight, about 1 MB.
  const unsigned cores = UsableCores();
  if (cores <= 1) return 0;
  return static_cast<int>(std::min(cores - 1, kMaxDayLogWorkers));
}

DayLogReader::DayLogReader(const FileSystem& fs, std::string baseDir, const Date& from, const Date& to,
                           int workers, SidecarReadAhead* readAhead, std::optional<DayLogRead> read,
                           std::uint64_t budget)
    : fs_(fs),
      baseDir_(std::move(baseDir)),
      first_(from.DayNumber()),
      days_(static_cast<int>(std::max<int64_t>(to.DayNumber() - from.DayNumber() + 1, 0))),
      ahead_(std::max(workers + 1, 1)),
      readAhead_(readAhead),
      budget_(budget) {
  if (fs.listings()) throw std::invalid_argument("the day-log reader was given a file system with listings");
  if (read && read->date.DayNumber() >= first_ && read->date.DayNumber() < first_ + days_) {
    readIndex_ = static_cast<int>(read->date.DayNumber() - first_);
    read_ = std::move(read);
  }
  workers = std::min(workers, days_);
  for (int w = 0; w < workers; ++w) workers_.emplace_back([this] { Work(); });
}

DayLogReader::~DayLogReader() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  room_.notify_all();
  budgetFreed_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void DayLogReader::Work() {
  DayLogRead spare;  // a day done with, whose memory the next read takes
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    room_.wait(lock, [this] { return stop_ || claimed_ >= days_ || claimed_ < taken_ + ahead_; });
    if (stop_ || claimed_ >= days_) return;
    const int d = claimed_++;
    std::vector<DayLogRead> spent = std::move(spent_);
    spent_.clear();
    // A day done with lends its memory to the next read, so that a run reads into the same memory.
    auto reuse = [&spare](std::vector<DayLogRead>& days) {
      for (DayLogRead& day : days)
        if (!spare.buffer.data && day.buffer.data) spare = std::move(day);
      days.clear();
    };
    Slot slot;
    if (d == readIndex_) slot.day = std::move(read_);
    lock.unlock();
    reuse(spent);
    // Days take their bytes in date order, so that the day handed out next never waits for a later
    // one; a day log larger than the budget waits until no other is held, and the day before it freed.
    // An error in the look at its size is the day's, handed out in its turn: one left to end the thread
    // would end the process.
    std::uint64_t size = 0;
    try {
      size = slot.day ? slot.day->size : fs_.Stamp(DayLogPath(baseDir_, Date::FromDayNumber(first_ + d))).size;
    } catch (...) {
      slot.error = std::current_exception();
    }
    lock.lock();
    budgetFreed_.wait(lock, [&] { return stop_ || (charging_ == d && (held_ == 0 || held_ + size <= budget_)); });
    if (stop_) return;
    ++charging_;
    held_ += size;
    peakHeld_ = std::max(peakHeld_, held_);
    charges_[d] = size;
    spent = std::move(spent_);
    spent_.clear();
    lock.unlock();
    budgetFreed_.notify_all();
    reuse(spent);
    try {
      if (slot.error) std::rethrow_exception(slot.error);
      if (!slot.day) slot.day = ReadDayLog(fs_, baseDir_, Date::FromDayNumber(first_ + d), std::exchange(spare, {}));
      if (readAhead_) {
        std::vector<std::string_view> audioPaths;
        audioPaths.reserve(slot.day->texts.size());
        for (const DayRecordTexts& texts : slot.day->texts) audioPaths.push_back(texts.fileName.value_or(""));
        slot.day->audioIds = readAhead_->Read(audioPaths);
      }
    } catch (...) {
      slot.error = std::current_exception();
    }
    lock.lock();
    done_.emplace(d, std::move(slot));
    ready_.notify_one();
  }
}

DayLogRead DayLogReader::Next() {
  DayLogRead day;
  Next(day);
  return day;
}

void DayLogReader::Next(DayLogRead& day) {
  const int d = taken_;
  if (workers_.empty()) {
    ++taken_;
    day = d == readIndex_ ? std::move(*read_)
                          : ReadDayLog(fs_, baseDir_, Date::FromDayNumber(first_ + d), std::move(day));
    return;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  // The day handed out before is done with: its memory goes to a worker to free, its bytes back to
  // the budget, before this day is waited for (which may wait for them).
  if (day.exists || day.buffer.data) spent_.push_back(std::move(day));
  if (const auto charged = charges_.find(d - 1); charged != charges_.end()) {
    held_ -= charged->second;
    charges_.erase(charged);
    budgetFreed_.notify_all();
  }
  ready_.wait(lock, [&] { return done_.count(d) != 0; });
  auto found = done_.find(d);
  Slot slot = std::move(found->second);
  done_.erase(found);
  ++taken_;
  lock.unlock();
  room_.notify_one();
  if (slot.error) std::rethrow_exception(slot.error);
  day = std::move(*slot.day);
}

std::uint64_t DayLogReader::peakBytesHeld() {
  std::lock_guard<std::mutex> lock(mutex_);
  return peakHeld_;
}

}  // namespace tq8
