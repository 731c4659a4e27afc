// libFuzzer target for the INI engine: any bytes as a file, read, written and read again; read in one
// pass as a song's information file, the values every lookup gives.
// Build (clang): cmake -S . -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DTQ8_FUZZ=ON
//                cmake --build build/fuzz --target ini_fuzz && build/fuzz/tests/fuzz/ini_fuzz -max_len=4096
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "playlog/ini_file.h"
#include "playlog/ini_records.h"
#include "playlog/sidecar_cache.h"

namespace {

const char* const kSections[] = {"S", "Data", "", "Global", "New"};
const char* const kKeys[] = {"a", "Items", "", "FileName_1", "k"};

const std::string& ScratchFile() {
  static const std::string path =
      (std::filesystem::temp_directory_path() / ("tq8-ini-fuzz-" + std::to_string(getpid()) + ".ini"))
          .string();
  return path;
}

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte chooses the writes; the rest is the file.
  const uint8_t plan = size ? data[0] : 0;
  const std::string bytes(reinterpret_cast<const char*>(data) + (size ? 1 : 0), size ? size - 1 : 0);
  std::ofstream(ScratchFile(), std::ios::binary | std::ios::trunc) << bytes;

  tq8::FileSystem fs;
  tq8::IniFile ini(fs, ScratchFile());
  const std::string_view names[] = {kKeys[0], kKeys[1], kKeys[2], kKeys[3], kKeys[4]};
  const tq8::OnePassKeys keys = tq8::ReadKeysInOnePass(bytes, kSections[plan % 5], names);
  Check(keys.hasSection == ini.HasSection(kSections[plan % 5]));
  for (size_t k = 0; k < std::size(kKeys); ++k) Check(keys.values[k] == ini.FindValue(kSections[plan % 5], kKeys[k]));
  const tq8::SidecarValues once(bytes), looked(ini);
  for (int k = 0; k < tq8::SidecarValues::kKeyCount; ++k) {
    Check(once.Get(static_cast<tq8::SidecarValues::Key>(k)) == looked.Get(static_cast<tq8::SidecarValues::Key>(k)));
  }
  Check(once.damaged() == looked.damaged() && once.reportable() == looked.reportable());
  ini.SetDeferredWrites(plan & 1);
  for (const char* s : kSections) {
    for (const char* k : kKeys) Check(ini.ReadString(s, k, "").size() <= 2047);
    (void)ini.ReadInteger(s, "Items", 0);
  }
  const char* section = kSections[(plan >> 1) % 5];
  const char* key = kKeys[(plan >> 4) % 5];
  ini.WriteString(section, key, "written");
  ini.WriteString("Other", "x", "1");
  Check(ini.ReadString(section, key, "") == "written");
  ini.Flush();

  tq8::IniFile again(fs, ScratchFile());
  Check(again.ReadString(section, key, "") == "written");
  Check(again.ReadString("Other", "x", "") == "1");
  return 0;
}
