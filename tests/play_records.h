// Single play records read one key at a time, for tests that look at one record of a day log: the
// readers themselves take a day's records in one walk (ReadDayRecords).
#pragma once

#include <cstdint>

#include "playlog/ini_file.h"
#include "playlog/playout.h"
#include "playlog/regional.h"
#include "playlog/sidecar_cache.h"

namespace tq8::test {

// Record i's texts as ReadDayRecords gives them; every one nullopt for a record the log lacks.
inline DayRecordTexts RecordTexts(IniFile& dayLog, int32_t i) {
  RecordKeys key(i);
  const auto find = [&](std::string_view prefix) { return dayLog.FindValue(kDataSection, key(prefix)); };
  return {find("FileName_"), find("Interpret_"), find("Song_"),      find("Album_"),
          find("Producer_"), find("Length_"),    find("PlayedTime_")};
}

inline DayListRecord DayListRecordAt(IniFile& dayLog, IniFile& cardList, int32_t i, SidecarCache& sidecars,
                                     const RegionalSettings& rs, const DateTime& now) {
  return ReadDayListRecord(RecordTexts(dayLog, i), cardList, sidecars, rs, now);
}

inline ReportRecord ReportRecordAt(IniFile& dayLog, int32_t i, SidecarCache& sidecars, WriteBackMode mode) {
  const DayRecordTexts texts = RecordTexts(dayLog, i);
  ReportRecord r;
  ReadReportRecord(texts, sidecars.ForAudioPath(texts.fileName.value_or("")), sidecars, mode, r);
  return r;
}

}  // namespace tq8::test
