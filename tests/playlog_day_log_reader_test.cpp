#include "playlog/day_log_reader.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#ifdef __linux__
#include <sched.h>
#endif

#include "tests/test_support.h"

namespace tq8 {
namespace {

using test::TempDir;

// Whatever the number of workers, the days come in date order, each as one thread reads it: a day
// with a log, one without (a month with its folder), a month without a folder, a log without records.
// A day taken into the one before it is whole, whatever was freed of the one before.
TEST(DayLogReader, HandsOutTheDaysInDateOrderAsOneThreadReadsThem) {
  TempDir dir;
  const std::string base = dir.path().string() + "/";
  dir.Write("Logs/2024/02/28.sng", "[Global]\r\nItems=2\r\n[Data]\r\nFileName_1=a\r\nFileName_2=b\r\n");
  dir.Write("Logs/2024/02/29.sng", "[Global]\r\nItems=3\r\n[Data]\r\nFileName_3=c\r\n");
  dir.Write("Logs/2024/04/01.sng", "[Global]\r\nItems=0\r\n");
  FileSystem fs;
  const Date from{2024, 2, 26}, to{2024, 4, 2};
  std::vector<DayLogRead> expected;
  for (Date d = from; d <= to; d = d.AddDays(1)) expected.push_back(ReadDayLog(fs, base, d));
  ASSERT_EQ(expected.size(), 37u);
  ASSERT_TRUE(expected[2].exists);
  ASSERT_EQ(expected[3].records, std::vector<int32_t>{3});
  ASSERT_FALSE(expected[4].monthDirectory);  // March

  for (const int workers : {0, 1, 3, 8}) {
    SCOPED_TRACE(workers);
    DayLogReader reader(fs, base, from, to, workers);
    ASSERT_EQ(reader.days(), 37);
    DayLogRead day;  // each day taken into the one before it, which goes back to be freed
    for (const DayLogRead& want : expected) {
      reader.Next(day);
      EXPECT_EQ(day.date, want.date);
      EXPECT_EQ(day.path, want.path);
      EXPECT_EQ(day.monthDirectory, want.monthDirectory);
      EXPECT_EQ(day.exists, want.exists);
      EXPECT_EQ(day.records, want.records);
      ASSERT_EQ(day.texts.size(), want.texts.size());
      for (size_t k = 0; k < day.texts.size(); ++k) EXPECT_EQ(day.texts[k].fileName, want.texts[k].fileName);
    }
  }
  // A reader dropped before its last day stops its workers.
  DayLogReader early(fs, base, from, to, 4);
  EXPECT_EQ(early.Next().date, from);
}

#ifdef __linux__
// A run pinned to fewer cores than the machine has (taskset, a cpuset) gets the workers of those
// cores: pinned to one, the caller's own thread reads; to two, one worker.
TEST(DayLogReader, DefaultWorkersFollowTheCoresTheRunMayUse) {
  cpu_set_t before;
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  std::vector<int> allowed;
  for (int c = 0; c < CPU_SETSIZE && allowed.size() < 2; ++c)
    if (CPU_ISSET(c, &before)) allowed.push_back(c);
  for (size_t n = 1; n <= allowed.size(); ++n) {
    cpu_set_t pinned;
    CPU_ZERO(&pinned);
    for (size_t k = 0; k < n; ++k) CPU_SET(allowed[k], &pinned);
    ASSERT_EQ(sched_setaffinity(0, sizeof pinned, &pinned), 0);
    EXPECT_EQ(UsableCores(), n);
    EXPECT_EQ(DefaultDayLogWorkers(), static_cast<int>(n) - 1);
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
  EXPECT_EQ(UsableCores(), static_cast<unsigned>(CPU_COUNT(&before)));
}
#endif

// A day read already (the run's early check) is handed out in its turn, not read again: the reader
// gives it as it was read, though the file changed since; the other days come from the disk.
TEST(DayLogReader, HandsOutADayReadAlreadyInsteadOfReadingItAgain) {
  TempDir dir;
  const std::string base = dir.path().string() + "/";
  dir.Write("Logs/2024/03/02.sng", "[Global]\r\nItems=1\r\n[Data]\r\nFileName_1=early\r\n");
  dir.Write("Logs/2024/03/03.sng", "[Global]\r\nItems=1\r\n[Data]\r\nFileName_1=third\r\n");
  FileSystem fs;
  const Date from{2024, 3, 1}, to{2024, 3, 3};
  for (const int workers : {0, 3}) {
    SCOPED_TRACE(workers);
    dir.Write("Logs/2024/03/02.sng", "[Global]\r\nItems=1\r\n[Data]\r\nFileName_1=early\r\n");
    DayLogRead read = ReadDayLog(fs, base, {2024, 3, 2});
    dir.Write("Logs/2024/03/02.sng", "[Global]\r\nItems=2\r\n[Data]\r\nFileName_1=late\r\nFileName_2=x\r\n");
    DayLogReader reader(fs, base, from, to, workers, nullptr, std::move(read));
    EXPECT_FALSE(reader.Next().exists);
    const DayLogRead second = reader.Next();
    EXPECT_EQ(second.date, (Date{2024, 3, 2}));
    ASSERT_EQ(second.texts.size(), 1u);
    EXPECT_EQ(second.texts[0].fileName, "early");
    const DayLogRead third = reader.Next();
    ASSERT_EQ(third.texts.size(), 1u);
    EXPECT_EQ(third.texts[0].fileName, "third");
  }
  // A day outside the range is no day of it: every day comes from the disk.
  DayLogReader reader(fs, base, {2024, 3, 2}, {2024, 3, 2}, 0, nullptr, ReadDayLog(fs, base, {2024, 3, 3}));
  const DayLogRead only = reader.Next();
  EXPECT_EQ(only.date, (Date{2024, 3, 2}));
  EXPECT_EQ(only.records.size(), 2u);
}

// The workers share the file system they are given: one carrying a run's folder listings, which are
// not safe on several threads, is refused.
TEST(DayLogReader, RefusesAFileSystemWithARunsListings) {
  TempDir dir;
  const std::string base = dir.path().string() + "/";
  const FileSystem fs;
  const FileSystem run = fs.ForOneRun();
  EXPECT_THROW(DayLogReader(run, base, {2024, 3, 1}, {2024, 3, 9}, 2), std::invalid_argument);
  EXPECT_THROW(SidecarReadAhead{run}, std::invalid_argument);
  DayLogReader reader(fs, base, {2024, 3, 1}, {2024, 3, 9}, 2);
  EXPECT_EQ(reader.Next().date, (Date{2024, 3, 1}));
}

}  // namespace
}  // namespace tq8
