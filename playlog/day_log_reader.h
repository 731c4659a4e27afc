// The day logs of a date range, handed out strictly in date order while worker threads read and
// parse the next few ahead: a range's results and progress posts are those of one thread, its
// memory that of a few days.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "playlog/calendar.h"
#include "playlog/file_system.h"
#include "playlog/ini_records.h"
#include "playlog/playout.h"

namespace tq8 {

// One day of the range as its day log was found: read once, its records taken in one pass.
struct DayLogRead {
  Date date;
  std::string path;             // the day log's playout path, whether or not it exists
  bool monthDirectory = false;  // the month's folder Logs\yyyy\mm exists
  // A regular file (FileSystem::FileExists), or one the system refused to look at (status kUnreadable).
  bool exists = false;
  FileSystem::ReadStatus status = FileSystem::ReadStatus::kMissing;  // of its one reading
  FileReason reason = FileProblem::kUnreadable;                      // why, when kUnreadable
  // The month's folder when it is the one that cannot be searched or looked at (status kUnreadable).
  std::string unreadableFolder;
  std::uint64_t size = 0;  // the bytes of the log as read
  // What the log was read into (ReadDayRecords): the views of texts point into it. Kept from day to
  // day, with the memory of texts and audioIds: the day done with is given to ReadDayLog again.
  ReadBuffer buffer;
  std::string itemsText;  // DayRecords' of the log; "" and 0 without one
  int32_t items = 0;
  std::string_view missingSection;  // DayRecords': the section a damaged log lacks
  std::vector<int32_t> records;       // RecordNumbers of the log; empty without one
  std::vector<DayRecordTexts> texts;  // of each of records, into bytes or converted
  std::deque<std::string> converted;
  std::vector<uint32_t> audioIds;  // of each of records, when read ahead: SidecarReadAhead::Read's
};

// Reads one day as DayLogReader does, on the calling thread, into the memory of spent (a day done
// with), so that a range's days use the same memory again.
DayLogRead ReadDayLog(const FileSystem& fs, const std::string& baseDir, const Date& date, DayLogRead spent = {});

// The cores this process may run on: on Linux those of its affinity, else the machine's.
unsigned UsableCores();
// The worker threads a range gets by default: one for each of the usable cores but the day loop's,
// at most kMaxDayLogWorkers; none (the caller's own thread reads) on a single core.
inline constexpr unsigned kMaxDayLogWorkers = 8;
int DefaultDayLogWorkers();
// The bytes of day logs the workers hold at once, read and not yet done with, at most; a day log
// larger than that is read alone.
inline constexpr std::uint64_t kDayLogBudget = 64u << 20;

class DayLogReader {
 public:
  // workers 0: every day is read on the caller's thread when it asks for it. fs is used on the
  // workers: one without a run's folder listings (FileSystem::ForOneRun), which are not safe on
  // several threads; std::invalid_argument for one with them.
  // With readAhead, the workers also read the sidecars a day plays before handing it out (readAhead
  // outlives the reader). read, when given, is a day of the range read already (ReadDayLog): it is
  // handed out in its turn instead of being read again. The workers take each day log's size from
  // budget, in date order, before they read it; a day gives it back when the day after it is asked for.
  DayLogReader(const FileSystem& fs, std::string baseDir, const Date& from, const Date& to,
               int workers = DefaultDayLogWorkers(), SidecarReadAhead* readAhead = nullptr,
               std::optional<DayLogRead> read = std::nullopt, std::uint64_t budget = kDayLogBudget);
  ~DayLogReader();
  DayLogReader(const DayLogReader&) = delete;
  DayLogReader& operator=(const DayLogReader&) = delete;

  int days() const { return days_; }
  // The next day in date order (the first call gives from); waits for its worker. An error a worker
  // met reading it is thrown here. At most days() calls.
  DayLogRead Next();
  // The same into day; what day held is freed on a worker, so that the caller's thread does not
  // spend its time giving back memory the workers allocated.
  void Next(DayLogRead& day);
  // The most bytes of day logs taken from the budget at once so far.
  std::uint64_t peakBytesHeld();

 private:
  void Work();

  const FileSystem& fs_;
  const std::string baseDir_;
  const int64_t first_;
  const int days_;
  const int ahead_;  // days read but not yet taken, at most
  SidecarReadAhead* const readAhead_;
  std::optional<DayLogRead> read_;  // the day read already, until its turn
  int readIndex_ = -1;              // its place in the range
  const std::uint64_t budget_;

  std::mutex mutex_;
  std::condition_variable ready_;  // a day was read
  std::condition_variable room_;   // a day was taken, or the reader stops
  int claimed_ = 0;                // days given to workers
  int taken_ = 0;                  // days handed out by Next
  bool stop_ = false;
  std::condition_variable budgetFreed_;  // a day gave its bytes back, or took them, or the reader stops
  int charging_ = 0;                     // the next day to take its bytes from the budget
  std::uint64_t held_ = 0, peakHeld_ = 0;
  std::map<int, std::uint64_t> charges_;  // the bytes each day holds, until the day after is asked for
  struct Slot {
    std::optional<DayLogRead> day;
    std::exception_ptr error;
  };
  std::map<int, Slot> done_;
  std::vector<DayLogRead> spent_;  // days taken and done with, for a worker to free
  std::vector<std::thread> workers_;
};

}  // namespace tq8
