// Damaged and hostile INI files: any bytes read without a crash or a hang, writes keep every
// other value, and memory stays proportional to the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "playlog/file_error.h"
#include "playlog/ini_file.h"
#include "tests/test_support.h"

namespace tq8 {
namespace {

namespace stdfs = std::filesystem;
using namespace std::string_literals;

using test::TempDir;

const std::vector<std::string> kSections = {"S", "T", "Data", "", "s ", "New"};
const std::vector<std::string> kKeys = {"a", "B", "k", "Items", "FileName_1", "", "n1"};

using Snapshot = std::map<std::pair<std::string, std::string>, std::string>;

Snapshot Probe(const FileSystem& fs, const std::string& path) {
  IniFile ini(fs, path);
  Snapshot s;
  for (const std::string& sec : kSections) {
    for (const std::string& key : kKeys) s[{sec, key}] = ini.ReadString(sec, key, "<default>");
  }
  return s;
}

bool SameName(std::string a, std::string b) {
  auto norm = [](std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  return norm(std::move(a)) == norm(std::move(b));
}

// Text built mostly from the bytes that matter to the reader, with some of everything else.
std::string RandomText(std::mt19937& random, size_t size) {
  static const std::string kInteresting = "[]=\r\n \t\"\0abkSTsB$x019;"s;
  std::string text(size, ' ');
  for (char& c : text) {
    c = random() % 4 ? kInteresting[random() % kInteresting.size()] : static_cast<char>(random() % 256);
  }
  return text;
}

std::string Mutate(std::mt19937& random, std::string text) {
  const int edits = 1 + static_cast<int>(random() % 6);
  for (int i = 0; i < edits && !text.empty(); ++i) {
    const size_t at = random() % text.size();
    switch (random() % 4) {
      case 0:
        text[at] = static_cast<char>(random() % 256);
        break;
      case 1:
        text.erase(at, 1 + random() % 8);
        break;
      case 2:
        text.insert(at, RandomText(random, 1 + random() % 8));
        break;
      case 3:
        text.insert(at, text.substr(random() % text.size(), random() % 32));
        break;
    }
  }
  return text;
}

const std::string kValid =
    "[Global]\r\nItems=2\r\n[Data]\r\nFileName_1=C:\\Music\\a.mp3\r\nInterpret_1=A\r\n"
    "[S]\r\na=1\r\nB = \"two\" \r\n[T]\r\nk=\r\n";

// Random files and random damage to a valid one: every write reads back, and nothing else that
// was readable changes, whether written through or deferred.
TEST(IniRobustness, RandomFilesAndWrites) {
  TempDir dir;
  FileSystem fs;
  std::mt19937 random(7);
  for (int round = 0; round < 1500; ++round) {
    const std::string text = round % 2 ? RandomText(random, random() % 600) : Mutate(random, kValid);
    const std::string path = dir.Write("r.ini", text);
    Snapshot expected = Probe(fs, path);

    const bool deferred = round % 3 == 0;
    IniFile ini(fs, path);
    ini.SetDeferredWrites(deferred);
    const int writes = 1 + static_cast<int>(random() % 4);
    for (int w = 0; w < writes; ++w) {
      const std::string& sec = kSections[random() % kSections.size()];
      const std::string& key = kKeys[random() % kKeys.size()];
      const std::string value = "v" + std::to_string(random() % 1000);
      ini.WriteString(sec, key, value);
      for (auto& [name, v] : expected) {
        if (SameName(name.first, sec) && SameName(name.second, key)) v = value;
      }
      ASSERT_EQ(ini.ReadString(sec, key, "<default>"), value) << "round " << round;
    }
    ini.Flush();
    ASSERT_EQ(Probe(fs, path), expected) << "round " << round << ", file was:\n" << text;
  }
}

TEST(IniRobustness, NulBytes) {
  TempDir dir;
  FileSystem fs;
  IniFile ini(fs, dir.Write("n.ini", "[Data]\r\nA=x\0y\r\n\0\0\0\r\nB=2\r\n[\0]\r\nC=3\r\n"s));
  EXPECT_EQ(ini.ReadString("Data", "A", "d"), "x");
  EXPECT_EQ(ini.ReadString("Data", "B", "d"), "2");
  EXPECT_EQ(ini.ReadString("", "C", "d"), "d");  // "[\0]" repeats the top section
  ini.WriteString("Data", "B", "3");
  EXPECT_EQ(dir.Read("n.ini"), "[Data]\r\nA=x\0y\r\n\0\0\0\r\nB=3\r\n[\0]\r\nC=3\r\n"s);
}

TEST(IniRobustness, MegabyteLines) {
  TempDir dir;
  FileSystem fs;
  const std::string mb(1 << 20, 'm');
  const std::string text =
      "[" + mb + "]\r\nx=1\r\n[S]\r\nbig=" + mb + "\r\n" + mb + "=key\r\n" + mb + "\r\nafter=ok\r\n";
  const std::string path = dir.Write("mb.ini", text);
  IniFile ini(fs, path);
  EXPECT_EQ(ini.ReadString(mb, "x", "d"), "1");
  EXPECT_EQ(ini.ReadString("S", "big", "d"), mb.substr(0, 2047));
  EXPECT_EQ(ini.ReadString("S", mb, "d"), "key");
  EXPECT_EQ(ini.ReadString("S", "after", "d"), "ok");
  ini.WriteString("S", "big", "small");
  EXPECT_EQ(dir.Read("mb.ini"),
            "[" + mb + "]\r\nx=1\r\n[S]\r\nbig=small\r\n" + mb + "=key\r\n" + mb + "\r\nafter=ok\r\n");

  // One line without any break, and a megabyte of CR-only empty lines.
  IniFile oneLine(fs, dir.Write("one.ini", mb));
  EXPECT_EQ(oneLine.ReadString("S", "k", "d"), "d");
  oneLine.WriteString("S", "k", "v");
  EXPECT_EQ(dir.Read("one.ini"), mb + "\r\n[S]\r\nk=v\r\n");
  IniFile crs(fs, dir.Write("cr.ini", "[S]\r" + std::string(1 << 20, '\r') + "k=v\r"));
  EXPECT_EQ(crs.ReadString("S", "k", "d"), "v");
}

#ifdef __linux__
long ResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}
#endif

// A 100 MB day log (too slow under Wine's file layer to be worth it there).
TEST(IniRobustness, HundredMegabyteFile) {
#ifdef _WIN32
  GTEST_SKIP() << "runs natively only";
#else
  TempDir dir;
  FileSystem fs;
  std::string text = "[Global]\r\nItems=0\r\n[Data]\r\n";
  text.reserve(101 << 20);
  int records = 0;
  while (text.size() < (100u << 20)) {
    const std::string i = std::to_string(++records);
    text +=
        "FileName_" + i + "=C:\\Music\\Artist " + i + "\\Song " + i + ".mp3\r\nLength_" + i + "=245999\r\n";
  }
  const std::string path = dir.Write("huge.sng", text);
  const size_t size = text.size();
  text = std::string();

#ifdef __linux__
  const long before = ResidentKb();
#endif
  IniFile ini(fs, path);
  EXPECT_EQ(ini.ReadString("Data", "FileName_1", ""), "C:\\Music\\Artist 1\\Song 1.mp3");
  const std::string last = std::to_string(records);
  EXPECT_EQ(ini.ReadString("Data", "FileName_" + last, ""),
            "C:\\Music\\Artist " + last + "\\Song " + last + ".mp3");
  EXPECT_EQ(ini.ReadInteger("Data", "Length_" + std::to_string(records / 2), 0), 245999);
#ifdef __linux__
  // The bytes themselves plus a compact index: well under four times the file.
  const long grown = ResidentKb() - before;
  EXPECT_LT(grown, static_cast<long>(4 * size / 1024)) << grown << " kB for a " << size / 1024 << " kB file";
#endif
  ini.WriteInteger("Global", "Items", records);
  IniFile reread(fs, path);
  EXPECT_EQ(reread.ReadInteger("Global", "Items", 0), records);
  EXPECT_EQ(stdfs::file_size(path), size + std::to_string(records).size() - 1);
#endif
}

}  // namespace
}  // namespace tq8
