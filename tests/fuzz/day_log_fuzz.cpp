// libFuzzer target for the one-pass day-log reader: any bytes as a day log give the count, the
// record numbers and every record's texts that the INI engine's lookups give for the same bytes, and
// read in pieces into a small buffer (its size and the pieces' from the first bytes) the same records.
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string_view>
#include <string>
#include <utility>
#include <vector>

#include "playlog/file_system.h"
#include "playlog/ini_file.h"
#include "playlog/ini_records.h"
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

  const std::string_view prefixes[] = {"FileName_", "Interpret_", "Song_", "Album_", "Producer_", "Length_",
                                       "PlayedTime_"};
  const tq8::OnePassRecords whole = tq8::ReadRecordsInOnePass(bytes, "Data", prefixes, "Global", "Items");
  const size_t bufferSize = 4 + (size > 0 ? data[0] % 61 : 0), piece = 1 + (size > 1 ? data[1] % 13 : 0);
  tq8::RecordsInPieces reader("Data", prefixes, "Global", "Items", tq8::ReadBuffer{}, bufferSize);
  for (size_t at = 0; at < size;) {
    const std::span<char> room = reader.Room();
    const size_t n = std::min({piece, room.size(), size - at});
    std::memcpy(room.data(), data + at, n);
    reader.Took(n);
    at += n;
  }
  const tq8::OnePassRecords pieces = reader.Finish();
  Check(pieces.count == whole.count && pieces.numbers == whole.numbers && pieces.values == whole.values &&
        pieces.hasSection == whole.hasSection && pieces.hasCountSection == whole.hasCountSection);
  return 0;
}
