// libFuzzer target for the one-pass day-log reader: any bytes as a day log give the count, the
// record numbers and every record's texts that the INI engine's lookups give for the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "playlog/file_system.h"
#include "playlog/ini_file.h"
#include "playlog/playout.h"
#include "tests/play_records.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const tq8::DayRecords onePass = tq8::ReadDayRecords(bytes);

  tq8::FileSystem fs;
  tq8::FileSystem::ReadResult read;
  read.status = tq8::FileSystem::ReadStatus::kOk;
  read.bytes = bytes;
  tq8::IniFile log(fs, "fuzz.sng", std::move(read));
  Check(onePass.itemsText == log.ReadString("Global", "Items", ""));
  Check(onePass.items == tq8::ReadItems(log));
  const std::vector<int32_t> numbers = tq8::RecordNumbers(log);
  Check(onePass.numbers == numbers);
  Check(onePass.texts.size() == numbers.size());
  for (size_t i = 0; i < numbers.size(); ++i) {
    const tq8::DayRecordTexts looked = tq8::test::RecordTexts(log, numbers[i]);
    const tq8::DayRecordTexts& passed = onePass.texts[i];
    Check(looked.fileName == passed.fileName && looked.interpret == passed.interpret &&
          looked.song == passed.song && looked.album == passed.album && looked.producer == passed.producer &&
          looked.length == passed.length && looked.playedTime == passed.playedTime);
  }
  return 0;
}
