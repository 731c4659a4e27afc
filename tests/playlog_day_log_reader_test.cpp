#include "playlog/day_log_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#ifdef __linux__
#include <sched.h>
#endif

#include "tests/test_support.h"

namespace tq8 {
namespace {

namespace stdfs = std::filesystem;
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

// A day log larger than the read buffer (padding, huge values, many records) reads as the same
// records, texts and damage as the same bytes read whole, on the caller's thread and on workers
// that hand their buffers on from day to day; a log that cannot be read reads as an empty one.
TEST(DayLogReader, ReadsADayLogLargerThanItsBufferAsTheBytesReadWhole) {
  TempDir dir;
  const std::string base = dir.path().string() + "/";
  const std::string pad(kDayLogBufferSize + 17, ' ');
  std::string many = "[Global]\r\nItems=40000\r\n[Data]\r\n";
  for (int i = 1; i <= 40000; ++i) {
    const std::string n = std::to_string(i);
    many += "FileName_" + n + "=D:\\Hudba\\s" + n + ".mp3\r\nInterpret_" + n + "=\"Kapela " + n + "\"\r\n";
  }
  const std::vector<std::string> logs = {
      "[Global]\r\nItems=2\r\n[Data]\r\nFileName_1=" + pad + "D:\\a.mp3" + pad + "\r\nSong_1='" +
          std::string(3 * kDayLogBufferSize, 'v') + "'\r\n" + pad + "\r\nFileName_2=b\r\nSong_2=" + pad,
      "[Global]\r\nItems=1\r\n[Data]\r\nFileName_1=small\r\n",
      many,
      "\xEF\xBB\xBF[Global]\r\nItems=1\r\n[Data" + pad + "]\r\nFileName_1=\xC5\xBE" + pad + "\r\nAlbum_1=" +
          std::string(kDayLogBufferSize, '\xC5'),
      "[Data]\r\nFileName_1=x" + pad,  // no Global: damaged
  };
  const Date from{2024, 5, 1};
  for (size_t k = 0; k < logs.size(); ++k) dir.Write("Logs/2024/05/0" + std::to_string(k + 1) + ".sng", logs[k]);
  FileSystem fs;
  auto expectWhole = [&](const DayLogRead& day, size_t k) {
    SCOPED_TRACE(k);
    const DayRecords whole = ReadDayRecords(logs[k]);
    EXPECT_EQ(day.size, logs[k].size());
    EXPECT_EQ(day.status, FileSystem::ReadStatus::kOk);
    EXPECT_EQ(day.itemsText, whole.itemsText);
    EXPECT_EQ(day.missingSection, whole.missingSection);
    EXPECT_EQ(day.records, whole.numbers);
    ASSERT_EQ(day.texts.size(), whole.texts.size());
    for (size_t r = 0; r < whole.texts.size(); ++r) {
      const DayRecordTexts &a = day.texts[r], &b = whole.texts[r];
      EXPECT_TRUE(a.fileName == b.fileName && a.interpret == b.interpret && a.song == b.song && a.album == b.album &&
                  a.producer == b.producer && a.length == b.length && a.playedTime == b.playedTime)
          << "record " << whole.numbers[r];
    }
  };
  for (size_t k = 0; k < logs.size(); ++k) expectWhole(ReadDayLog(fs, base, from.AddDays(static_cast<int>(k))), k);
  for (const int workers : {0, 2}) {
    SCOPED_TRACE(workers);
    DayLogReader reader(fs, base, from, from.AddDays(static_cast<int>(logs.size()) - 1), workers);
    DayLogRead day;
    for (size_t k = 0; k < logs.size(); ++k) {
      reader.Next(day);
      expectWhole(day, k);
    }
  }
  stdfs::create_directories(dir.File("Logs/2024/05/09.sng"));  // a folder in the log's place
  const DayLogRead folder = ReadDayLog(fs, base, {2024, 5, 9});
  EXPECT_TRUE(folder.records.empty());
  EXPECT_EQ(folder.size, 0u);
}

// The workers hold at most the budget's bytes of day logs at once, each day's from its read until
// the day after it is asked for; a day log larger than the budget is read alone. Every day still comes
// whole and in its turn.
TEST(DayLogReader, KeepsTheDayLogsItHoldsWithinItsBudget) {
  TempDir dir;
  const std::string base = dir.path().string() + "/";
  const auto log = [](int record, size_t size) {
    const std::string n = std::to_string(record);
    std::string text = "[Global]\r\nItems=" + n + "\r\n[Data]\r\nFileName_" + n + "=song\r\n";
    text.resize(size, ' ');
    return text;
  };
  const struct {
    std::vector<size_t> sizes;  // of the day logs from 2024-03-01
    std::uint64_t peak;         // 0: at most the budget
  } cases[] = {
      {{300, 300, 300, 300, 300, 300, 300, 300, 300, 300}, 0},
      {{300, 300, 2500, 300, 300, 900, 300}, 2500},
      {{999, 1000, 50, 600, 600}, 0},
  };
  FileSystem fs;
  for (const auto& c : cases) {
    stdfs::remove_all(dir.path() / "Logs");
    for (size_t k = 0; k < c.sizes.size(); ++k) {
      dir.Write("Logs/2024/03/" + std::string(k < 9 ? "0" : "") + std::to_string(k + 1) + ".sng",
                log(static_cast<int>(k + 1), c.sizes[k]));
    }
    const Date from{2024, 3, 1}, to = from.AddDays(static_cast<int>(c.sizes.size()) - 1);
    for (const int workers : {1, 3, 8}) {
      SCOPED_TRACE(testing::Message() << c.sizes.size() << " days, " << workers << " workers");
      DayLogReader reader(fs, base, from, to, workers, nullptr, ReadDayLog(fs, base, from.AddDays(1)), 1000);
      DayLogRead day;
      for (size_t k = 0; k < c.sizes.size(); ++k) {
        reader.Next(day);
        EXPECT_EQ(day.size, c.sizes[k]);
        EXPECT_EQ(day.records, std::vector<int32_t>{static_cast<int32_t>(k + 1)});
      }
      if (c.peak) {
        EXPECT_EQ(reader.peakBytesHeld(), c.peak);
      } else {
        EXPECT_LE(reader.peakBytesHeld(), 1000u);
        EXPECT_GE(reader.peakBytesHeld(), *std::max_element(c.sizes.begin(), c.sizes.end()));
      }
    }
  }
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
