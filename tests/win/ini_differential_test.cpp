// The INI engine against the system's GetPrivateProfileStringA and WritePrivateProfileStringA on the
// same bytes: where the two must agree they do; where the system falls short of its documented
// contract, that contract is asserted.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "playlog/ini_file.h"
#include "playlog/playout_path.h"

namespace tq8 {
namespace {

using namespace std::string_literals;

struct Lookup {
  std::string section, key, def;
};

struct AgreeCase {
  const char* name;
  std::string file;
  std::vector<Lookup> lookups;
};

class Folder {
 public:
  Folder() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() / ("tq8-inidiff-" + std::to_string(rd()));
    std::filesystem::create_directories(path_);
  }
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  // A new name every time: the system caches profile files it has read.
  std::string Write(const std::string& bytes) {
    const std::filesystem::path p = path_ / ("f" + std::to_string(count_++) + ".ini");
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }

 private:
  std::filesystem::path path_;
  int count_ = 0;
};

// The buffer is larger than ours, so that a cut at 2047 is ours to make, not the buffer's.
std::string System(const std::string& path, const Lookup& l) {
  std::vector<char> buf(4096);
  const DWORD n = GetPrivateProfileStringA(l.section.c_str(), l.key.c_str(), l.def.c_str(), buf.data(),
                                           static_cast<DWORD>(buf.size()), path.c_str());
  return std::string(buf.data(), n).substr(0, 2047);
}

std::string Ours(const std::string& path, const Lookup& l) {
  FileSystem fs;
  IniFile ini(fs, path);
  return ini.ReadString(l.section, l.key, l.def);
}

const std::vector<AgreeCase>& AgreeCases() {
  static const std::vector<AgreeCase> cases = {
      {"letter case",
       "[Data]\r\nFILENAME_3=x\r\n",
       {{"data", "filename_3", "d"}, {"DATA", "FileName_3", "d"}}},
      {"blanks around names and values",
       "  [ Data ]  \r\n  Key  =  value  \r\n\tTab\t=\tv\t\r\nmy key=1\r\n",
       {{"Data", "Key", "d"},
        {" Data ", " Key ", "d"},
        {"Data", "Tab", "d"},
        {"Data", "my key", "d"},
        {"Data", "mykey", "d"}}},
      {"double quotes",
       "[S]\r\na=\"q\"\r\nb=\"\"\r\nc=\"x\r\nd=x\"\r\nf=\" in \" \r\ng=\"a\"b\"\r\nh=\"\r\ni=\"\"\"\"\r\n",
       {{"S", "a", "d"},
        {"S", "b", "d"},
        {"S", "c", "d"},
        {"S", "d", "d"},
        {"S", "f", "d"},
        {"S", "g", "d"},
        {"S", "h", "d"},
        {"S", "i", "d"}}},
      {"single quotes, and quotes that do not pair",
       "[S]\r\na='q'\r\nb=''\r\nc='x\r\nd=x'\r\nf=' in ' \r\ng='a\"\r\nh='\r\ni=\"a'\r\nj='\"a\"'\r\n",
       {{"S", "a", "d"},
        {"S", "b", "d"},
        {"S", "c", "d"},
        {"S", "d", "d"},
        {"S", "f", "d"},
        {"S", "g", "d"},
        {"S", "h", "d"},
        {"S", "i", "d"},
        {"S", "j", "d"}}},
      {"empty value against missing",
       "[S]\r\na=\r\nb=   \r\n",
       {{"S", "a", "d"}, {"S", "b", "d"}, {"S", "c", "d"}, {"T", "a", "d"}}},
      {"duplicate keys", "[S]\r\na=1\r\na=2\r\nA=3\r\n", {{"S", "a", "d"}}},
      {"duplicate sections",
       "[S]\r\na=1\r\n[T]\r\nt=1\r\n[s]\r\na=2\r\nb=3\r\n[S]\r\nc=4\r\n",
       {{"S", "a", "d"}, {"S", "b", "d"}, {"S", "c", "d"}, {"T", "t", "d"}}},
      {"duplicate section, first one empty", "[S]\r\n[T]\r\n[S]\r\na=1\r\n", {{"S", "a", "d"}}},
      {"values over 2047 characters",
       "[S]\r\na=" + std::string(3000, 'v') + "\r\nb=\"" + std::string(2047, 'q') +
           "\"\r\nc=" + std::string(2047, 'w') + "\r\nd=" + std::string(2048, 'e') + "\r\n",
       {{"S", "a", "d"}, {"S", "b", "d"}, {"S", "c", "d"}, {"S", "d", "d"}}},
      {"lines of neither form",
       "[S]\r\njunk line\r\na=1\r\n;c=2\r\n#h=3\r\n[broken\r\nb=2\r\n[x]y]z\r\nk=1\r\n[S2] ; note\r\nc=3\r\n",
       {{"S", "junk line", "d"},
        {"S", "a", "d"},
        {"S", ";c", "d"},
        {"S", "#h", "d"},
        {"S", "b", "d"},
        {"x]y", "k", "d"},
        {"x", "k", "d"},
        {"broken", "b", "d"},
        {"S2", "c", "d"}}},
      {"CR-only endings", "[S]\ra=1\rb=2\r[T]\rc=3\r", {{"S", "a", "d"}, {"S", "b", "d"}, {"T", "c", "d"}}},
      {"LF-only endings", "[S]\na=1\nb=2\n[T]\nc=3", {{"S", "a", "d"}, {"S", "b", "d"}, {"T", "c", "d"}}},
      {"mixed endings",
       "[S]\ra=1\r\nb=2\nc=3\r[T]\rd=4\n\n\r\r\ne=5",
       {{"S", "a", "d"}, {"S", "b", "d"}, {"S", "c", "d"}, {"T", "d", "d"}, {"T", "e", "d"}}},
      {"blank lines", "\r\n\r\n[S]\r\n\r\na = 1\r\n", {{"S", "a", "d"}}},
      {"keys before any section", "top=1\r\n[S]\r\na=1\r\n", {{"", "top", "d"}, {"S", "top", "d"}}},
      {"empty section name repeats the top", "top=1\r\n[]\r\ne=2\r\n", {{"", "top", "d"}, {"", "e", "d"}}},
      {"empty section name without top keys", "[]\r\ne=2\r\n[S]\r\n", {{"", "e", "d"}}},
      {"equals signs in values, empty key names",
       "[S]\r\na=b=c\r\n=v\r\n = w\r\n",
       {{"S", "a", "d"}, {"S", "", "d"}, {"S", " ", "d"}}},
      {"defaults",
       "[S]\r\n",
       {{"S", "a", "def  "},
        {"S", "a", "  def"},
        {"S", "a", "def\t"},
        {"S", "a", std::string(3000, 'z')},
        {"S", "a", ""}}},
      {"Windows-1250 bytes",
       "[S]\r\na=\xE1\xFD\x8A\r\n\xC8=1\r\n",
       {{"S", "a", "d"}, {"S", "\xE8", "d"}, {"S", "\xC8", "d"}}},
      {"NUL bytes end names and values",
       "[S]\r\na=x\0y\r\nk\0z=1\r\nb= x \0y\r\nc=2\r\n"s,
       {{"S", "a", "d"}, {"S", "k", "d"}, {"S", "b", "d"}, {"S", "c", "d"}}},
      {"UTF-8 byte-order mark", "\xEF\xBB\xBF[S]\r\na=1\r\n", {{"S", "a", "d"}}},
      {"vertical tab, form feed and 0x1A are blanks",
       "\x1A[\vS\f]\r\n\va\f=\fv\v\r\nb=\f\r\n\x1A" "c\x1A=\x1Aw\x1A\r\nd=x\x1Ay\r\ne=\v\"q\"\x1A\r\n",
       {{"S", "a", "d"}, {"S", "b", "d"}, {"S", "c", "d"}, {"S", "d", "d"}, {"S", "e", "d"}}},
      {"UTF-8 files read as Windows-1250",
       "\xEF\xBB\xBF[\xC4\x8C]\r\na=\xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD \xE2\x82\xAC\r\n\xC5\xA1=1\r\n"
       "b=\xE4\xB8\xAD\xF0\x9F\x8E\xB5\r\nc=\xC3x\xFF\xE2\x82\r\n",
       {{"\xC8", "a", "d"}, {"\xE8", "\x9A", "d"}, {"\xC8", "b", "d"}, {"\xC8", "c", "d"}}},
      {"UTF-8 value cut after its conversion",
       "\xEF\xBB\xBF[S]\r\na=" + std::string(1000, 'x') + [] {
         std::string s;
         for (int i = 0; i < 1200; ++i) s += "\xC3\xA1";
         return s;
       }() + "\r\n",
       {{"S", "a", "d"}}},
      {"a key line without = hides a later line of its key",
       "[S]\r\nReport\r\nReport=1\r\n  b  \r\nb=2\r\nc=3\r\n",
       {{"S", "Report", "d"}, {"S", "b", "d"}, {"S", "c", "d"}}},
  };
  return cases;
}

TEST(IniDifferential, AgreesWithTheSystem) {
  Folder folder;
  for (const AgreeCase& c : AgreeCases()) {
    const std::string path = folder.Write(c.file);
    for (const Lookup& l : c.lookups) {
      EXPECT_EQ(Ours(path, l), System(path, l)) << c.name << ": [" << l.section << "] " << l.key;
    }
  }
}

// The documented contract, where the system under Wine falls short of it: a buffer of 2048 holds
// a value of 2047 characters and its end, so a quoted value of 2047 characters reads whole. Under
// Wine the quote itself takes a place in the buffer and the value loses its last character.
TEST(IniDifferential, AQuotedValueOf2047CharactersReadsWhole) {
  Folder folder;
  for (const size_t length : {2045u, 2046u, 2047u, 2048u}) {
    const std::string path = folder.Write("[S]\r\na=\"" + std::string(length, 'q') + "\"\r\n");
    const std::string ours = Ours(path, {"S", "a", "d"});
    EXPECT_EQ(ours, std::string(std::min<size_t>(length, 2047), 'q')) << length;
    std::vector<char> buf(2048);
    const DWORD n = GetPrivateProfileStringA("S", "a", "d", buf.data(), 2048, path.c_str());
    if (n != ours.size()) std::printf("  a quoted value of %zu: the system's buffer of 2048 gives %lu\n", length, n);
  }
}

// A value written with the system's functions and read back, against ProfileStoredValue (what the
// file holds once the system rewrites it) and ProfileReadBack (what a read gives).
TEST(IniDifferential, WrittenValuesReadBackAsTheSystemsDo) {
  const std::vector<std::string> values = {"\"Nested\"", " Spaced ", "\tq\t", "'y'", "  lead", "trail  ",
                                           "\"a\" ",     " \"b\"",    "x\v",   "\fy", "\x1Az\x1A",
                                           "\"",          "''",        "",      "plain", std::string(2047, 'l'),
                                           "\"" + std::string(2040, 'w') + "\""};
  Folder folder;
  for (const std::string& v : values) {
    const std::string path = folder.Write("[Data]\r\n");
    ASSERT_TRUE(WritePrivateProfileStringA("Data", "K", v.c_str(), path.c_str()));
    // The next write makes the system read the file afresh and rewrite it from what it read.
    ASSERT_TRUE(WritePrivateProfileStringA("Data", "L", "1", path.c_str()));
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, "[Data]\r\nK=" + ProfileStoredValue(v) + "\r\nL=1\r\n") << "[" << v << "]";
    EXPECT_EQ(ProfileReadBack(v), System(path, {"Data", "K", "d"})) << "[" << v << "]";
  }
}

// A write into files the system leaves as they are when it rewrites them gives the same bytes.
TEST(IniDifferential, WritesAgreeWithTheSystem) {
  const struct {
    const char* name;
    std::string file;
    Lookup write;  // the value is the default's place
  } cases[] = {
      {"a key line without =", "[Settings]\r\nReport\r\nProducer\r\nOrigin=A\r\n", {"Settings", "Producer", "A"}},
      {"a UTF-8 file", "\xEF\xBB\xBF[Settings]\r\nArtist=\xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD\r\nProducer=Unknown\r\n",
       {"Settings", "Producer", "\x8Akoda \xE8\x80"}},
      {"a new key in a UTF-8 file", "\xEF\xBB\xBF[Settings]\r\nArtist=\xE4\xB8\xAD\r\n", {"Settings", "Producer", "\xC8R"}},
  };
  Folder folder;
  for (const auto& c : cases) {
    const std::string system = folder.Write(c.file), ours = folder.Write(c.file);
    ASSERT_TRUE(WritePrivateProfileStringA(c.write.section.c_str(), c.write.key.c_str(), c.write.def.c_str(),
                                           system.c_str()));
    {
      FileSystem fs;
      IniFile ini(fs, ours);
      ini.WriteString(c.write.section, c.write.key, c.write.def);
    }
    auto bytes = [](const std::string& p) {
      std::ifstream in(p, std::ios::binary);
      return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    EXPECT_EQ(bytes(ours), bytes(system)) << c.name;
  }
}

// The names the system's profile functions take for devices are the ones the playout paths' rules
// take for devices: each name below is a file made through "\\?\" (where no name is a device),
// and the system either reads it or, for a device, gives the default.
TEST(IniDifferential, DeviceNamesAreTheSystemsOwn) {
  Folder folder;
  const std::string dir = std::filesystem::path(folder.Write("")).parent_path().string();
  // COM1 and LPT1 may be real ports here (a prefix links com1), and reading one could wait: others
  // of their kind stand for them.
  for (const std::string name :
       {"CON", "con", "PRN", "AUX", "NUL", "nul", "COM0", "COM5", "COM9", "com9", "LPT0", "LPT5", "LPT9", "COM10",
        "LPT", "CONIN$", "conout$", "CLOCK$", "CONFIG$", "CONSOLE", "NUL.x", "Con.x", "CON ", "AUX  .y", "xNUL",
        "NULx", "COM"}) {
    const std::string file = dir + "\\" + name + ".ini";
    std::ofstream(std::filesystem::path("\\\\?\\" + file), std::ios::binary) << "[S]\r\nK=file\r\n";
    const std::string read = System(file, {"S", "K", "device"});
    EXPECT_EQ(IsWindowsDeviceName(name + ".ini"), read == "device") << name << " reads " << read;
    EXPECT_EQ(ParsePlayoutPath("M:\\" + name + ".ini").device, read == "device") << name;
    std::filesystem::remove(std::filesystem::path("\\\\?\\" + file));
  }
}

// Random files built from the constructs both readers are meant to agree on.
TEST(IniDifferential, AgreesOnRandomFiles) {
  const std::vector<std::string> sections = {"[S]", "[ s ]", "[T]", "[S ] x", "[]", "[broken", "[t]]"};
  const std::vector<std::string> keyLines = {
      "a=1",  " A = two ", "b=\"q\"",   "b='q'", "b=", "=e", "c=a=b",
      "junk", ";a=c",      "\tc\t=\t3", "d=\"",  "",   "  ", "D=" + std::string(2100, 'x'),
      "a",    " b\v",      "\va\f=\x1Av", "c='\f'"};
  const std::vector<std::string> endings = {"\r\n", "\n", "\r"};
  const std::vector<Lookup> lookups = {{"S", "a", "d"}, {"S", "b", "d"}, {"s", "C", "d"},  {"S", "d", "d"},
                                       {"T", "a", "d"}, {"t", "b", "d"}, {"T", "", "d"},   {"", "a", "d"},
                                       {"", "c", "d"},  {"T", "D", "d"}, {"t]", "a", "d"}, {"S", ";a", "d"}};
  std::mt19937 random(20240611);
  Folder folder;
  for (int file = 0; file < 150; ++file) {
    std::string text;
    const bool mixed = file % 3 == 0;
    const std::string& fileEnding = endings[random() % endings.size()];
    const int lines = 1 + static_cast<int>(random() % 24);
    for (int i = 0; i < lines; ++i) {
      text += random() % 4 == 0 ? sections[random() % sections.size()] : keyLines[random() % keyLines.size()];
      if (i + 1 < lines || random() % 2) text += mixed ? endings[random() % endings.size()] : fileEnding;
    }
    const std::string path = folder.Write(text);
    for (const Lookup& l : lookups) {
      EXPECT_EQ(Ours(path, l), System(path, l)) << "file " << file << ": [" << l.section << "] " << l.key;
    }
  }
}

}  // namespace
}  // namespace tq8
