#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "playlog/file_error.h"
#include "playlog/ini_file.h"
#include "playlog/ini_records.h"
#include "playlog/sidecar_cache.h"
#include "tests/test_support.h"

namespace tq8 {
namespace {

namespace stdfs = std::filesystem;
using namespace std::string_literals;

using test::TempDir;

TEST(ProfileInteger, Conversion) {
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  const struct {
    const char* text;
    std::optional<int32_t> value;
  } cases[] = {
      {"16", 16},
      {"0016", 16},
      {"0x10", 16},
      {"0X10", 16},
      {"$10", 16},
      {"x10", 16},
      {"X1f", 31},
      {"$aBcD", 0xABCD},
      {" 16", 16},
      {"\t 16", 16},
      {" 0x10", 16},  // blanks, then "0x" as a hexadecimal prefix
      {" $10", 16},
      {"16 ", std::nullopt},
      {"16abc", std::nullopt},
      {"12.5", std::nullopt},
      {"245ms", std::nullopt},
      {"1e3", std::nullopt},
      {"True", std::nullopt},
      {"yes", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"+16", 16},
      {"-16", -16},
      {"-0", 0},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"--1", std::nullopt},
      {"2147483647", kMax},
      {"2147483648", std::nullopt},
      {"-2147483648", kMin},
      {"-2147483649", std::nullopt},
      {"+2147483648", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"$7FFFFFFF", kMax},
      {"$80000000", kMin},
      {"$FFFFFFFF", -1},
      {"0xFFFFFFFE", -2},
      {"$000000010", 16},  // leading zeros are free
      {"$00000000FFFFFFFF", -1},
      {"$100000000", std::nullopt},  // nine significant digits
      {"$0", 0},
      {"0x0", 0},
      {"-$10", std::nullopt},  // no sign before a hexadecimal prefix
      {"+0x10", std::nullopt},
      {"-x10", std::nullopt},
      {"$-1", std::nullopt},
      {"$", std::nullopt},
      {"x", std::nullopt},
      {"0x", std::nullopt},
      {"0xg", std::nullopt},
      {"0x 10", std::nullopt},
      {"$10h", std::nullopt},
      {"00x10", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseProfileInteger(c.text), c.value) << '"' << c.text << '"';
  }
}

TEST(IniRead, IntegerAndFlagReads) {
  TempDir dir;
  FileSystem fs;
  IniFile ini(
      fs, dir.Write("n.ini",
                    "[Global]\r\nItems= 16 \r\nHex=0x10\r\nDollar=$10\r\nBad=16abc\r\nDot=12.5\r\nEmpty=\r\n"
                    "One=1\r\nMinus=-1\r\nZero=0\r\nWord=True\r\nTwo=2\r\nHexZero=0x0\r\n"));
  const struct {
    const char* key;
    int32_t def;
    int32_t value;
  } integers[] = {{"Items", 0, 16}, {"Hex", 0, 16},  {"Dollar", 0, 16},   {"Bad", 0, 0},
                  {"Dot", 7, 7},    {"Empty", 5, 5}, {"Missing", -3, -3}, {"Minus", 0, -1}};
  for (const auto& c : integers) EXPECT_EQ(ini.ReadInteger("Global", c.key, c.def), c.value) << c.key;
  const struct {
    const char* key;
    bool def;
    bool value;
  } flags[] = {{"One", false, true},   {"Minus", false, true},    {"Two", false, true},
               {"Zero", true, false},  {"HexZero", true, false},  {"Word", false, false},
               {"Word", true, true},   {"Missing", false, false}, {"Missing", true, true},
               {"Empty", false, false}};
  for (const auto& c : flags)
    EXPECT_EQ(ini.ReadBool("Global", c.key, c.def), c.value) << c.key << ' ' << c.def;
}

TEST(IniRead, DateTimeReads) {
  TempDir dir;
  FileSystem fs;
  IniFile ini(fs, dir.Write("d.ini", "[Data]\r\nA=5.3.2010 14:07:09\r\nB=\r\nC=yesterday\r\nD=\"6:30\"\r\n"));
  const RegionalSettings rs;
  const DateTime def{{2024, 1, 2}, 3, 4, 5};
  EXPECT_EQ(ini.ReadDateTime("Data", "A", def, rs), (DateTime{{2010, 3, 5}, 14, 7, 9}));
  EXPECT_EQ(ini.ReadDateTime("Data", "B", def, rs), def);
  EXPECT_EQ(ini.ReadDateTime("Data", "C", def, rs), def);
  EXPECT_EQ(ini.ReadDateTime("Data", "D", def, rs), (DateTime{{1899, 12, 30}, 6, 30, 0}));
  EXPECT_EQ(ini.ReadDateTime("Data", "Missing", def, rs), def);
}

const std::string kReadFixture =
    "orphan=before any section\r\n"
    "[Data]\r\n"
    "FILENAME_3=D:\\Music\\Song.mp3\r\n"
    "  Spaced Key  =  spaced value  \r\n"
    "Quoted=\"  in quotes  \"\r\n"
    "HalfQuoted=\"only opening\r\n"
    "Single=' in single quotes '\r\n"
    "Mixed='opened with one, closed with the other\"\r\n"
    "LoneSingle='\r\n"
    "EmptySingle=''\r\n"
    "Empty=\r\n"
    "EmptyQuotes=\"\"\r\n"
    "Equals=a=b=c\r\n"
    "Tabbed\t=\tv\t\r\n"
    "not a key line\r\n"
    "Dup=first\r\n"
    "dup=second\r\n"
    "=empty name\r\n"
    "[ Spaced Section ]\r\n"
    "k=v\r\n"
    "[data]\r\n"
    "Later=in a repeated section\r\n"
    "[Last]\r\n"
    "NoEnding=end";

TEST(IniRead, Rules) {
  const struct {
    const char* section;
    const char* key;
    const char* def;
    const char* value;
  } cases[] = {
      {"Data", "FileName_3", "d", "D:\\Music\\Song.mp3"},
      {"DATA", "filename_3", "d", "D:\\Music\\Song.mp3"},
      {"Data", "Spaced Key", "d", "spaced value"},
      {" Data ", " spaced key\t", "d", "spaced value"},
      {"Data", "Quoted", "d", "  in quotes  "},
      {"Data", "HalfQuoted", "d", "\"only opening"},
      {"Data", "Single", "d", " in single quotes "},
      {"Data", "Mixed", "d", "'opened with one, closed with the other\""},
      {"Data", "LoneSingle", "d", "'"},
      {"Data", "EmptySingle", "d", ""},
      {"Data", "Empty", "d", ""},
      {"Data", "EmptyQuotes", "d", ""},
      {"Data", "Equals", "d", "a=b=c"},
      {"Data", "Tabbed", "d", "v"},
      {"Data", "not a key line", "d", "d"},
      {"Data", "Dup", "d", "first"},
      {"Data", "", "d", "empty name"},
      {"Data", "Missing", "d", "d"},
      {"Data", "Missing", "with blanks  ", "with blanks"},
      {"Spaced Section", "k", "d", "v"},
      {"Data", "Later", "d", "d"},  // a repeated section is not read
      {"", "orphan", "d", "before any section"},
      {"Last", "NoEnding", "d", "end"},
      {"Missing", "k", "d", "d"},
  };
  TempDir dir;
  FileSystem fs;
  IniFile ini(fs, dir.Write("r.ini", kReadFixture));
  for (const auto& c : cases) {
    EXPECT_EQ(ini.ReadString(c.section, c.key, c.def), c.value) << '[' << c.section << "] " << c.key;
  }
}

std::string Repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// The system's functions' rules beyond the plain form: more blanks, lines without "=", UTF-8 files.
TEST(IniRead, BlanksKeysWithoutEqualsAndUtf8Files) {
  const struct {
    const char* why;
    std::string file;
    const char* section;
    const char* key;
    std::string value;
  } cases[] = {
      {"vertical tab and form feed are blanks", "[S]\r\n\va\f=\fv\v\r\n", "S", "a", "v"},
      {"0x1A is a blank", "\x1A[\x1AS\x1A]\r\n\x1A" "a\x1A=\x1A" "v\x1A\r\n", "S", "a", "v"},
      {"0x1A inside a value stays", "[S]\r\na=x\x1Ay\r\n", "S", "a", "x\x1Ay"},
      {"blanks around quotes", "[S]\r\na=\v\"q \"\f\r\n", "S", "a", "q "},
      {"a line without = reads as the default", "[S]\r\nReport\r\n", "S", "Report", "d"},
      {"and hides a later line of its key", "[S]\r\nReport \r\nreport=1\r\n", "S", "Report", "d"},
      {"a comment without = is no key", "[S]\r\n;a\r\n;a=1\r\n", "S", ";a", "1"},
      {"UTF-8 values as Windows-1250", "\xEF\xBB\xBF[S]\r\na=\xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD\r\n", "S", "a",
       "\x9Elu\x9Dou\xE8k\xFD"},
      {"UTF-8 names", "\xEF\xBB\xBF[\xC4\x8C]\r\n\xC5\xA1=1\r\n", "\xC8", "\x9A", "1"},
      {"characters Windows-1250 lacks", "\xEF\xBB\xBF[S]\r\na=\xE4\xB8\xAD\xE2\x82\xAC\xF0\x9F\x8E\xB5\r\n", "S", "a",
       "?\x80??"},
      {"invalid UTF-8", "\xEF\xBB\xBF[S]\r\na=\xC3x\xFF\xE2\x82\r\n", "S", "a", "?x??"},
      {"without the mark the bytes are Windows-1250", "[S]\r\na=\xC3\xA1\r\n", "S", "a", "\xC3\xA1"},
      {"the cut counts characters after the conversion", "\xEF\xBB\xBF[S]\r\na=" + Repeat("\xC3\xA1", 1000) + std::string(1500, 'x'),
       "S", "a", std::string(1000, '\xE1') + std::string(1047, 'x')},
  };
  TempDir dir;
  FileSystem fs;
  for (const auto& c : cases) {
    IniFile ini(fs, dir.Write("b.ini", c.file));
    EXPECT_EQ(ini.ReadString(c.section, c.key, "d"), c.value) << c.why;
  }
}

// A UTF-8 file's value is converted once however often it is looked up; a write gives the new value,
// and a view given before it stays good.
TEST(IniRead, Utf8ValueConvertedOnceUntilAWrite) {
  TempDir dir;
  FileSystem fs;
  IniFile ini(fs, dir.Write("c.ini", "\xEF\xBB\xBF[S]\r\na=\xC5\xBEluv\r\nb=\xC5\xBEluv\r\n"));
  const std::optional<std::string_view> first = ini.FindValue("S", "a");
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, "\x9Eluv");
  EXPECT_EQ(ini.FindValue("S", "a")->data(), first->data());
  EXPECT_EQ(ini.FindValue("S", "b"), "\x9Eluv");
  EXPECT_NE(ini.FindValue("S", "b")->data(), first->data());
  ini.SetDeferredWrites(true);
  ini.WriteString("S", "a", "\x9E" "a");
  EXPECT_EQ(ini.FindValue("S", "a"), "\x9E" "a");
  EXPECT_EQ(*first, "\x9Eluv");
  EXPECT_EQ(ini.FindValue("S", "b"), "\x9Eluv");
}

// What a store keeps of a text: blanks around it dropped, cut at a NUL; in place as by copy.
TEST(IniWrite, StoredValueInPlaceIsTheStoredValue) {
  for (const std::string& text : {" Spaced "s, "\"x\""s, "a\0b "s, "\t\v x \x1A"s, ""s, "   "s, "plain"s}) {
    std::string inPlace = text;
    ToProfileStoredValue(inPlace);
    EXPECT_EQ(inPlace, ProfileStoredValue(text)) << text;
  }
  EXPECT_EQ(ProfileStoredValue("\t\v x \x1A"), "x");
}

// The one-pass reader takes a section's records and the count from the bytes, without a table of
// the keys; for every record and key it must give what a lookup of that key gives, under every rule
// the lookups follow, on damaged and oddly spelt files alike.
TEST(IniRead, RecordsReadInOnePassAreWhatEachLookupGives) {
  const std::string_view prefixes[] = {"A_", "Played_Time_", "b_"};
  // A key met before the table of records reaches its number, and again after.
  std::string late = "[Data]\r\nA_70=first\r\n";
  for (int i = 1; i <= 80; ++i) late += "b_" + std::to_string(i) + "=v\r\n";
  late += "A_70=second\r\nA_200=far\r\n[Global]\r\nItems=200";
  std::vector<int32_t> lateNumbers;
  for (int32_t i = 1; i <= 80; ++i) lateNumbers.push_back(i);
  lateNumbers.push_back(200);
  const struct {
    const char* why;
    std::string file;
    std::vector<int32_t> numbers;
  } cases[] = {
      {"plain records, a key missing",
       "[Global]\r\nItems=3\r\n[Data]\r\nA_1=x\r\nPlayed_Time_1=t\r\nb_1=y\r\nA_2=\r\nb_3=z",
       {1, 2, 3}},
      {"the count after the records, in quotes",
       "[Data]\r\nA_1=x\r\nb_2=y\r\n[GLOBAL]\r\n items = \"2\" ",
       {1, 2}},
      {"names without regard to case, the first of a key counts",
       "[global]\r\nitems=1\r\n[data]\r\na_1=first\r\nA_1=second\r\nPLAYED_TIME_1=t\r\nB_1=b",
       {1}},
      {"blanks, quotes, an empty name part",
       "[Global]\r\nItems=2\r\n[Data]\r\n  A_1 \t= \v\"q \" \r\nb_1='s'\r\nA_2=\"half\r\n_2=x",
       {1, 2}},
      {"a line without = hides a later line of its key",
       "[Global]\r\nItems=1\r\n[Data]\r\nA_1\r\nA_1=hidden\r\nb_1=v",
       {1}},
      {"a count without = hides a later one", "[Global]\r\nItems\r\nItems=1\r\n[Data]\r\nA_1=x", {}},
      {"a repeated section is not read",
       "[Global]\r\nItems=2\r\n[Data]\r\nA_1=x\r\n[Other]\r\nA_2=o\r\n[DATA]\r\nA_2=y\r\n[Global]\r\nItems=1",
       {1}},
      {"a repeated count section is not read",
       "[Global]\r\nX=1\r\n[Data]\r\nA_1=x\r\n[ global ]\r\nItems=1",
       {}},
      {"a section line without its bracket is no line at all",
       "[Global]\r\nItems=2\r\n[Data]\r\nA_1=x\r\n[Other\r\nA_2=y\r\n[]\r\nb_1=z",
       {1, 2}},
      {"keys before any section and comments",
       "A_1=before\r\n;A_2\r\n[Global]\r\n;Items=5\r\nItems=0x3\r\n[Data]\r\n;A_3=c\r\n; A_1\r\nA_1=x",
       {1, 3}},
      {"every line ending, blank lines", "[Global]\rItems=2\n\n[Data]\r\rA_1=x\n\r\nb_2=y\r", {1, 2}},
      {"leading zeros, numbers beyond the count, other names",
       "[Global]\r\nItems=3\r\n[Data]\r\nA_01=z\r\nA_9=n\r\nC_2=c\r\nA_3=a\r\nItems_1=i",
       {1, 2, 3}},
      {"a damaged count costs the keys only",
       "[Global]\r\nItems=2147483647\r\n[Data]\r\nA_5=x\r\nb_100000=y\r\nPlayed_Time_5=t\r\nA_99999999999=w",
       {5, 100000}},
      {"a key met again after the table reached it", late, lateNumbers},
      {"the same with the count first", "[Global]\r\nItems=200\r\n" + late.substr(0, late.find("[Global]")),
       lateNumbers},
      {"control characters and blanks in long names",
       "[Global]\r\nItems=2\r\n[Data]\r\nPlayed\x01Time_1=c\r\nPlayed_Time_1\x02=d\r\nPlayed_Time_2 \t=e\r\n"
       "Played_Time_1=f\r\nb_1\x7f=g\r\nb_2\x1f=h\r\nb_2=i",
       {1, 2}},
      {"a NUL ends a name and a value", "[Global]\r\nItems=1\r\n[Data]\r\nA_1\0junk=v\r\nb_1=ab\0cd"s, {1}},
      {"values cut to 2047 characters",
       "[Global]\r\nItems=1\r\n[Data]\r\nA_1=" + std::string(3000, 'v') + "\r\nb_1=" + std::string(2047, 'w'),
       {1}},
      {"a UTF-8 file",
       "\xEF\xBB\xBF[Global]\r\nItems=2\r\n[Data]\r\nA_1=\xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD\r\nb_2="
       "\xE4\xB8\xAD",
       {1, 2}},
      {"a UTF-8 value cut after its conversion",
       "\xEF\xBB\xBF[Global]\r\nItems=1\r\n[Data]\r\nA_1=xx" + Repeat("\xC5\xBE", 2100),
       {1}},
      {"no such section", "[Global]\r\nItems=1\r\nA_1=x", {}},
      {"no count", "[Data]\r\nA_1=x", {}},
      {"a count of none", "[Global]\r\nItems=-4\r\n[Data]\r\nA_1=x", {}},
      {"an empty file", "", {}},
  };
  TempDir dir;
  FileSystem fs;
  for (const auto& c : cases) {
    const OnePassRecords records = ReadRecordsInOnePass(c.file, "Data", prefixes, "Global", "Items");
    IniFile looked(fs, dir.Write("r.ini", c.file));
    EXPECT_EQ(records.numbers, c.numbers) << c.why;
    EXPECT_EQ(records.count, looked.FindValue("Global", "Items")) << c.why;
    EXPECT_EQ(records.numbers, looked.RecordNumbers("Data", looked.ReadInteger("Global", "Items", 0)))
        << c.why;
    ASSERT_EQ(records.values.size(), records.numbers.size() * std::size(prefixes)) << c.why;
    for (size_t k = 0; k < records.numbers.size(); ++k) {
      for (size_t p = 0; p < std::size(prefixes); ++p) {
        const std::string key = std::string(prefixes[p]) + std::to_string(records.numbers[k]);
        EXPECT_EQ(records.values[k * std::size(prefixes) + p], looked.FindValue("Data", key))
            << c.why << ": " << key;
      }
    }
  }
}

// The keys of one section read in one pass (a song's information file at its first read) are what
// each lookup gives, under every rule the lookups follow; the values a run keeps of the file alike.
TEST(IniRead, KeysReadInOnePassAreWhatEachLookupGives) {
  const struct {
    const char* why;
    std::string file;
  } cases[] = {
      {"a plain file", "[Settings]\r\nReport=1\r\nArtist=A\r\nSong=S\r\nProducer=Unknown\r\nLength=1000\r\nOrigin=O"},
      {"blanks, quotes and the end-of-file character around values",
       "[Settings]\r\n  Artist \t= \v\"A b \" \r\nSong='s'\r\nAlbum=\"half\r\nProducer=\f\x1AP\x1A\r\nOrigin=\"\"\r\n"},
      {"names without regard to case, the first line of a key counts, a line without =",
       "[settings]\r\nREPORT\r\nReport=1\r\nartist=first\r\nArtist=second\r\nCardName=c"},
      {"keys before any section, comments, a repeated section",
       "Artist=before\r\n;Song=x\r\n[Settings]\r\n;Album=c\r\n; Artist\r\nArtist=a\r\n[Other]\r\nSong=o\r\n"
       "[SETTINGS]\r\nSong=again"},
      {"a section line without its bracket, every line ending",
       "[Settings]\rArtist=a\n[Other\r\nSong=s\n\r\nAlbum=b\r"},
      {"a NUL ends a name and a value", "[Settings]\r\nArtist\0junk=v\r\nSong=ab\0cd\r\nAlbum=\"q\"\0x"s},
      {"values cut to 2047 characters", "[Settings]\r\nArtist=" + std::string(3000, 'v') + "\r\nSong=\"" +
                                            std::string(2047, 'w') + "\""},
      {"a UTF-8 file", "\xEF\xBB\xBF[Settings]\r\nArtist=\xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD\r\nSong=\xE4\xB8\xAD\r\n"
                       "Album=x" + Repeat("\xC5\xBE", 2100)},
      {"no such section", "[Other]\r\nArtist=a"},
      {"random bytes", "\x01\x02[[]\r\n=\r\n\xFF\xFE=\x80"},
      {"only a byte-order mark", "\xEF\xBB\xBF"},
      {"an empty file", ""},
  };
  TempDir dir;
  FileSystem fs;
  for (const auto& c : cases) {
    const OnePassKeys keys = ReadKeysInOnePass(c.file, "Settings", SidecarValues::kNames);
    IniFile looked(fs, dir.Write("k.ini", c.file));
    EXPECT_EQ(keys.hasSection, looked.HasSection("Settings")) << c.why;
    ASSERT_EQ(keys.values.size(), SidecarValues::kNames.size()) << c.why;
    const SidecarValues once(c.file), asLooked(looked);
    for (size_t k = 0; k < SidecarValues::kNames.size(); ++k) {
      const auto key = static_cast<SidecarValues::Key>(k);
      EXPECT_EQ(keys.values[k], looked.FindValue("Settings", SidecarValues::kNames[k]))
          << c.why << ": " << SidecarValues::kNames[k];
      EXPECT_EQ(once.Get(key), asLooked.Get(key)) << c.why << ": " << SidecarValues::kNames[k];
    }
    EXPECT_EQ(once.damaged(), asLooked.damaged()) << c.why;
    EXPECT_EQ(once.reportable(), asLooked.reportable()) << c.why;
    EXPECT_EQ(once.nothingToFill(), asLooked.nothingToFill()) << c.why;
  }
}

// Read piece by piece into a small buffer, so that lines, names, values and UTF-8 sequences cross
// the pieces' and the buffer's borders and most lines are longer than the buffer, a file gives the
// records it gives read whole, and those are what each lookup gives.
TEST(IniRead, RecordsReadInPiecesAreTheRecordsReadWhole) {
  const std::string_view prefixes[] = {"A_", "Played_Time_", "b_"};
  const std::string pad(5000, ' '), junk(5000, 'j');
  const std::string head = "[Global]\r\nItems=3\r\n[Data]\r\n";
  const struct {
    const char* why;
    std::string file;
  } cases[] = {
      {"plain records", head + "A_1=x\r\nPlayed_Time_1=t\r\nb_1=y\r\nA_2=\r\nb_3=z"},
      {"the count after the records", "[Data]\r\nA_1=x\r\nb_2=y\r\n[GLOBAL]\r\n items = \"2\" "},
      {"padding around names and values, quotes kept apart from the padding",
       head + "A_1" + pad + "=" + pad + "\"" + std::string(3000, 'v') + "\"" + pad + "\r\n" + pad + "b_1 =" + pad +
           "'w'\r\nA_2=\"half" + pad + "\r\nb_2=" + pad + "\r\nA_3='" + std::string(2046, 'q') + "'\r\n"},
      {"a padded section name, a section without its bracket, a repeated section",
       "[ Global" + pad + "]\r\nItems=2\r\n[Data" + pad + "\t]\r\nA_1=x\r\n[Other" + junk + "\r\nA_2=y\r\n[" +
           pad + "DATA" + pad + "]\r\nb_1=z\r\n[" + junk + "]\r\nb_2=w"},
      {"NUL bytes in long names, values and sections",
       "[Global]\r\nItems=3\r\n[Data\0"s + junk + "]\r\nA_1\0"s + junk + "=v\r\nb_1=ab\0"s + junk +
           "\r\nA_2=\"q\0\"" + junk + "\r\nb_2='x " + pad + "\0"s + "'\r\nA_3" + pad + "\0=no\r\nb_3='q'\0"s + junk},
      {"long comments and names that match nothing",
       head + ";" + junk + "=A_1\r\n" + junk + "A_1=x\r\nA" + junk + "_1=y\r\nA_1" + junk + "=z\r\nA_1=w\r\n" +
           std::string(20000, '\t') + "\r\nb_1=" + junk + "\r\n"},
      {"long names of no prefix still name their records, up to a NUL or their blanks",
       head + std::string(100, 'Z') + "_2=x\r\n" + std::string(100, 'Q') + "_3\0"s + junk + "=v\r\n" +
           std::string(100, 'R') + "_1" + pad + "=w\r\n" + junk + "_01=z\r\n" + junk + "_12345678901=y\r\n" + junk +
           "_4\r\nb_4=seen"},
      {"a long line without = hides a later line of its key",
       head + "A_1" + pad + "\r\nA_1=hidden\r\nb_2" + junk + "\r\nb_2=seen"},
      {"a count padded and after long lines", "[Data]\r\nA_1=" + junk + "\r\n[Global]\r\n" + pad + "Items" + pad +
                                                  "=" + pad + "1" + pad},
      {"a damaged count and keys beyond the table",
       "[Global]\r\nItems=2147483647\r\n[Data]\r\nA_5=" + junk + "\r\nb_100000=y\r\nA_99999999999=w\r\nA_5=n"},
      {"every line ending", "[Global]\rItems=2\n\n[Data]\r\rA_1=x\n\r\nb_2=" + junk + "\r"},
      {"a UTF-8 file, values cut after their conversion",
       "\xEF\xBB\xBF[Global]\r\nItems=3\r\n[Data]\r\nA_1=x" + Repeat("\xC5\xBE", 5000) + "\r\nb_1=\"" +
           Repeat("\xE4\xB8\xAD", 3000) + "\"\r\nA_2=\xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD\r\nb_2=" +
           Repeat("\xF0\x9F\x98\x80", 3000) + "\r\nA_3=\xC5" + pad},
      {"only a byte-order mark", "\xEF\xBB\xBF"},
      {"an empty file", ""},
  };
  TempDir dir;
  FileSystem fs;
  for (const auto& c : cases) {
    const OnePassRecords whole = ReadRecordsInOnePass(c.file, "Data", prefixes, "Global", "Items");
    IniFile looked(fs, dir.Write("p.ini", c.file));
    EXPECT_EQ(whole.count, looked.FindValue("Global", "Items")) << c.why;
    EXPECT_EQ(whole.numbers, looked.RecordNumbers("Data", looked.ReadInteger("Global", "Items", 0))) << c.why;
    ASSERT_EQ(whole.values.size(), whole.numbers.size() * std::size(prefixes)) << c.why;
    for (size_t k = 0; k < whole.numbers.size(); ++k) {
      for (size_t p = 0; p < std::size(prefixes); ++p) {
        EXPECT_EQ(whole.values[k * std::size(prefixes) + p],
                  looked.FindValue("Data", std::string(prefixes[p]) + std::to_string(whole.numbers[k])))
            << c.why << ": record " << whole.numbers[k] << ", " << prefixes[p];
      }
    }
    for (const size_t bufferSize : {4, 5, 9, 64, 4096, 1 << 20}) {
      for (const size_t piece : {1, 2, 3, 7, 1000, 1 << 20}) {
        SCOPED_TRACE(testing::Message() << c.why << ": buffer " << bufferSize << ", pieces of " << piece);
        RecordsInPieces reader("Data", prefixes, "Global", "Items", ReadBuffer{}, bufferSize);
        for (size_t at = 0; at < c.file.size();) {
          const std::span<char> room = reader.Room();
          ASSERT_FALSE(room.empty());
          const size_t n = std::min({piece, room.size(), c.file.size() - at});
          std::copy_n(c.file.data() + at, n, room.data());
          reader.Took(n);
          at += n;
        }
        const OnePassRecords pieces = reader.Finish();
        EXPECT_EQ(reader.size(), c.file.size());
        EXPECT_EQ(pieces.count, whole.count);
        EXPECT_EQ(pieces.numbers, whole.numbers);
        EXPECT_EQ(pieces.values, whole.values);
        EXPECT_EQ(pieces.hasSection, whole.hasSection);
        EXPECT_EQ(pieces.hasCountSection, whole.hasCountSection);
      }
    }
  }
}

TEST(IniRead, EveryLineEnding) {
  TempDir dir;
  FileSystem fs;
  for (const std::string ending : {"\r\n", "\n", "\r"}) {
    std::string text;
    for (const char* line : {"[A]", "a=1", "", "[B]", "b=2", "c=3"}) text += line + ending;
    IniFile ini(fs, dir.Write("e.ini", text));
    EXPECT_EQ(ini.ReadString("A", "a", "d"), "1");
    EXPECT_EQ(ini.ReadString("B", "b", "d"), "2");
    EXPECT_EQ(ini.ReadString("B", "c", "d"), "3");
    EXPECT_EQ(ini.ReadString("A", "b", "d"), "d");
  }
  IniFile mixed(fs, dir.Write("m.ini", "[A]\ra=1\r\nb=2\nc=3\r\r\n[B]\n\rd=4"));
  EXPECT_EQ(mixed.ReadString("A", "a", ""), "1");
  EXPECT_EQ(mixed.ReadString("A", "b", ""), "2");
  EXPECT_EQ(mixed.ReadString("A", "c", ""), "3");
  EXPECT_EQ(mixed.ReadString("B", "d", ""), "4");
}

TEST(IniRead, ValuesAreCutTo2047Characters) {
  TempDir dir;
  FileSystem fs;
  const std::string a(3000, 'a'), b(2047, 'b'), c(2048, 'c'), q(2047, 'q');
  IniFile ini(fs, dir.Write("l.ini", "[S]\r\nA=" + a + "\r\nB=" + b + "\r\nC=" + c + "\r\nQ=\"" + q +
                                         "\"\r\nZ=1\r\n"));
  EXPECT_EQ(ini.ReadString("S", "A", ""), a.substr(0, 2047));
  EXPECT_EQ(ini.ReadString("S", "B", ""), b);
  EXPECT_EQ(ini.ReadString("S", "C", ""), c.substr(0, 2047));
  EXPECT_EQ(ini.ReadString("S", "Q", ""), q);
  EXPECT_EQ(ini.ReadString("S", "Z", ""), "1");
  EXPECT_EQ(ini.ReadString("S", "Missing", a), a.substr(0, 2047));
}

TEST(IniRead, MissingOrUnreadableFilesGiveDefaults) {
  TempDir dir;
  FileSystem fs;
  stdfs::create_directories(dir.File("folder.ini"));
  const std::vector<std::string> paths = {dir.File("missing.ini"), dir.File("no\\such\\folder.ini"),
                                          dir.File("folder.ini"), std::string()};
  for (const std::string& path : paths) {
    IniFile ini(fs, path);
    EXPECT_EQ(ini.ReadString("S", "k", "def"), "def") << path;
    EXPECT_EQ(ini.ReadInteger("S", "k", 42), 42) << path;
    EXPECT_TRUE(ini.ReadBool("S", "k", true)) << path;
  }
}

// Opening records the path; the file is read once, at the first access of that opening.
TEST(IniRead, TheFileIsReadOncePerOpening) {
  TempDir dir;
  FileSystem fs;
  const std::string path = dir.Write("once.ini", "[S]\r\nk=old\r\n");
  IniFile ini(fs, path);
  dir.Write("once.ini", "[S]\r\nk=before first access\r\n");
  EXPECT_EQ(ini.ReadString("S", "k", ""), "before first access");
  dir.Write("once.ini", "[S]\r\nk=changed\r\n");
  EXPECT_EQ(ini.ReadString("S", "k", ""), "before first access");
  ini.Reload();
  EXPECT_EQ(ini.ReadString("S", "k", ""), "changed");
  EXPECT_EQ(IniFile(fs, path).ReadString("S", "k", ""), "changed");
}

struct Write {
  const char* section;
  const char* key;
  std::string value;
};

struct GoldenCase {
  const char* name;
  std::optional<std::string> before;  // nullopt: no file yet
  std::vector<Write> writes;
  std::string after;
};

const std::string kStation =
    "[Global]\r\n"
    "Items=2\r\n"
    "\r\n"
    "[Data]\r\n"
    "FileName_1=a.mp3\r\n"
    "  Song_1 =  \"Old\"  \r\n"
    "; note\r\n"
    "\r\n"
    "[Tail]\r\n"
    "x=1";

const std::vector<GoldenCase>& GoldenCases() {
  static const std::vector<GoldenCase> cases = {
      {"replace a value in place, keeping the key's spelling and the blanks before the value",
       kStation,
       {{"data", "SONG_1", "New"}},
       "[Global]\r\nItems=2\r\n\r\n[Data]\r\nFileName_1=a.mp3\r\n  Song_1 =  New\r\n; "
       "note\r\n\r\n[Tail]\r\nx=1"},
      {"add a key after the last key line of a middle section",
       kStation,
       {{"Data", "Length_1", "245999"}},
       "[Global]\r\nItems=2\r\n\r\n[Data]\r\nFileName_1=a.mp3\r\n  Song_1 =  \"Old\"  \r\nLength_1=245999\r\n"
       "; note\r\n\r\n[Tail]\r\nx=1"},
      {"add a key to the last section, whose last line has no ending",
       kStation,
       {{"Tail", "y", "2"}},
       "[Global]\r\nItems=2\r\n\r\n[Data]\r\nFileName_1=a.mp3\r\n  Song_1 =  \"Old\"  \r\n; "
       "note\r\n\r\n[Tail]\r\n"
       "x=1\r\ny=2\r\n"},
      {"replace the value of a last line without ending",
       kStation,
       {{"Tail", "x", "22"}},
       "[Global]\r\nItems=2\r\n\r\n[Data]\r\nFileName_1=a.mp3\r\n  Song_1 =  \"Old\"  \r\n; "
       "note\r\n\r\n[Tail]\r\nx=22"},
      {"add a section at the end, with a line break first",
       kStation,
       {{"Fresh", "k", "v"}},
       kStation + "\r\n[Fresh]\r\nk=v\r\n"},
      {"several writes, in order",
       kStation,
       {{"Global", "Items", "3"},
        {"Data", "FileName_3", "c.mp3"},
        {"New", "a", "1"},
        {"Data", "FileName_3", "d.mp3"},
        {"New", "b", "2"},
        {"new", "A", "11"},
        {"Global", "Items", "4"}},
       "[Global]\r\nItems=4\r\n\r\n[Data]\r\nFileName_1=a.mp3\r\n  Song_1 =  \"Old\"  "
       "\r\nFileName_3=d.mp3\r\n"
       "; note\r\n\r\n[Tail]\r\nx=1\r\n[New]\r\na=11\r\nb=2\r\n"},
      {"create a missing file",
       std::nullopt,
       {{"Settings", "Producer", "Arcona Records"}},
       "[Settings]\r\nProducer=Arcona Records\r\n"},
      {"an empty file", std::string(), {{"S", "k", "v"}}, "[S]\r\nk=v\r\n"},
      {"CR-only file",
       "[A]\rk=1\r[B]\rz=9\r",
       {{"A", "j", "2"}, {"C", "c", "3"}, {"B", "z", "8"}},
       "[A]\rk=1\rj=2\r[B]\rz=8\r[C]\rc=3\r"},
      {"LF-only file",
       "[A]\nk=1\n\n[B]\nz=9\n",
       {{"A", "j", "2"}, {"C", "c", "3"}},
       "[A]\nk=1\nj=2\n\n[B]\nz=9\n[C]\nc=3\n"},
      {"a section without keys",
       "[Empty]\r\n[Next]\r\nn=1\r\n",
       {{"Empty", "a", "1"}},
       "[Empty]\r\na=1\r\n[Next]\r\nn=1\r\n"},
      {"a header as the last line", "[A]", {{"A", "k", "v"}}, "[A]\r\nk=v\r\n"},
      {"keys go to the first of repeated sections",
       "[S]\r\na=1\r\n[T]\r\n[S]\r\nb=2\r\n",
       {{"S", "b", "new"}, {"S", "a", "3"}},
       "[S]\r\na=3\r\nb=new\r\n[T]\r\n[S]\r\nb=2\r\n"},
      {"the first of duplicate keys is replaced",
       "[S]\r\nk=1\r\nK=2\r\n",
       {{"S", "k", "x"}},
       "[S]\r\nk=x\r\nK=2\r\n"},
      {"keys before any section",
       "top=1\r\n[S]\r\n",
       {{"", "top", "2"}, {"", "other", "3"}},
       "top=2\r\nother=3\r\n[S]\r\n"},
      {"values and names as given",
       "[S]\r\n",
       {{" S ", " k ", "  spaced  "}, {"S", "q", "\"quoted\""}},
       "[S]\r\nk=  spaced  \r\nq=\"quoted\"\r\n"},
      {"an empty value", "[S]\r\nk=1\r\n", {{"S", "k", ""}}, "[S]\r\nk=\r\n"},
      {"an empty old value", "[S]\r\nk=\r\nz=1\r\n", {{"S", "k", "v"}}, "[S]\r\nk=v\r\nz=1\r\n"},
      {"a byte-order mark stays in front",
       "\xEF\xBB\xBF[S]\r\nk=1\r\n",
       {{"S", "k", "2"}, {"T", "t", "3"}},
       "\xEF\xBB\xBF[S]\r\nk=2\r\n[T]\r\nt=3\r\n"},
      {"a key line without = gets = and the value",
       "[Settings]\r\nReport\r\nProducer\r\nreport=1\r\nLast",
       {{"Settings", "Producer", "Arcona"}, {"Settings", "last", "2"}, {"Settings", "New", "3"}},
       "[Settings]\r\nReport\r\nProducer=Arcona\r\nreport=1\r\nLast=2\r\nNew=3\r\n"},
      {"a UTF-8 file is written in UTF-8, its mark and its other characters kept",
       "\xEF\xBB\xBF[Settings]\r\nArtist=\xE4\xB8\xAD\r\nProducer=Unknown\r\n",
       {{"Settings", "Producer", "\x8Akoda \x80"}, {"Settings", "\xC8", "\xE1"}, {"N\xE9", "k", "v"}},
       "\xEF\xBB\xBF[Settings]\r\nArtist=\xE4\xB8\xAD\r\nProducer=\xC5\xA0koda \xE2\x82\xAC\r\n\xC4\x8C=\xC3\xA1\r\n"
       "[N\xC3\xA9]\r\nk=v\r\n"},
      {"NUL bytes and Windows-1250 bytes elsewhere stay",
       "[S]\r\nn=a\0b\r\nc=\xE1\r\n"s,
       {{"S", "c", "\xFD"}},
       "[S]\r\nn=a\0b\r\nc=\xFD\r\n"s},
  };
  return cases;
}

// Each write replaces the file at once, and with deferred writes Flush() gives the same bytes.
TEST(IniWrite, GoldenFiles) {
  for (const bool deferred : {false, true}) {
    for (const GoldenCase& c : GoldenCases()) {
      TempDir dir;
      FileSystem fs;
      const std::string path = c.before ? dir.Write("g.ini", *c.before) : dir.File("g.ini");
      IniFile ini(fs, path);
      ini.SetDeferredWrites(deferred);
      for (const Write& w : c.writes) {
        ini.WriteString(w.section, w.key, w.value);
        if (deferred) {
          EXPECT_TRUE(ini.HasUnflushedWrites());
          EXPECT_EQ(fs.FileExists(path), c.before.has_value()) << c.name;
        }
      }
      ini.Flush();
      EXPECT_FALSE(ini.HasUnflushedWrites());
      EXPECT_EQ(dir.Read("g.ini"), c.after) << c.name << (deferred ? " (deferred)" : "");
      EXPECT_EQ(dir.Names(), std::vector<std::string>{"g.ini"}) << c.name;
      // What this opening reads after its writes is what a fresh opening reads from the file.
      IniFile fresh(fs, path);
      for (const Write& w : c.writes) {
        EXPECT_EQ(ini.ReadString(w.section, w.key, "default"), fresh.ReadString(w.section, w.key, "default"))
            << c.name << ": [" << w.section << "] " << w.key;
      }
    }
  }
}

TEST(IniWrite, IntegersAndRereads) {
  TempDir dir;
  FileSystem fs;
  const std::string path = dir.File("i.ini");
  {
    IniFile ini(fs, path);
    ini.WriteInteger("Global", "Items", -5);
    ini.WriteInteger("Data", "Counter_1", 2147483647);
    EXPECT_EQ(ini.ReadInteger("Global", "Items", 0), -5);
  }
  EXPECT_EQ(dir.Read("i.ini"), "[Global]\r\nItems=-5\r\n[Data]\r\nCounter_1=2147483647\r\n");
  IniFile again(fs, path);
  EXPECT_EQ(again.ReadInteger("Data", "Counter_1", 0), 2147483647);
}

TEST(IniWrite, DeferredWritesReachTheFileOnlyOnFlush) {
  TempDir dir;
  FileSystem fs;
  const std::string original = "[Global]\r\nItems=0\r\n";
  const std::string path = dir.Write("store.dat", original);
  IniFile ini(fs, path);
  ini.SetDeferredWrites(true);
  EXPECT_FALSE(ini.HasUnflushedWrites());
  ini.Flush();  // nothing changed: nothing written
  for (int e = 1; e <= 3; ++e) {
    ini.WriteInteger("Global", "Items", e);
    ini.WriteString("Data", "FileName_" + std::to_string(e), "f" + std::to_string(e));
  }
  EXPECT_EQ(dir.Read("store.dat"), original);
  EXPECT_EQ(ini.ReadInteger("Global", "Items", 0), 3);
  ini.Flush();
  const std::string flushed =
      "[Global]\r\nItems=3\r\n[Data]\r\nFileName_1=f1\r\nFileName_2=f2\r\nFileName_3=f3\r\n";
  EXPECT_EQ(dir.Read("store.dat"), flushed);
  // A second Flush without changes leaves the file alone, even one deleted meanwhile.
  ASSERT_TRUE(fs.Delete(path));
  ini.Flush();
  EXPECT_FALSE(fs.FileExists(path));
  // Turning deferral off writes what is pending.
  ini.WriteString("Data", "FileName_1", "g1");
  ini.SetDeferredWrites(false);
  EXPECT_FALSE(ini.HasUnflushedWrites());
  EXPECT_EQ(dir.Read("store.dat"),
            "[Global]\r\nItems=3\r\n[Data]\r\nFileName_1=g1\r\nFileName_2=f2\r\nFileName_3=f3\r\n");
  // Reload drops what was not flushed.
  ini.SetDeferredWrites(true);
  ini.WriteString("Data", "FileName_2", "lost");
  ini.Reload();
  EXPECT_FALSE(ini.HasUnflushedWrites());
  EXPECT_EQ(ini.ReadString("Data", "FileName_2", ""), "f2");
}

// The report store's pattern: thousands of entries written with deferral, flushed once.
TEST(IniWrite, ManyDeferredWritesFlushOnce) {
  TempDir dir;
  FileSystem fs;
  const std::string path = dir.File("report.dat");
  IniFile ini(fs, path);
  ini.SetDeferredWrites(true);
  constexpr int kEntries = 5000;
  for (int e = 1; e <= kEntries; ++e) {
    ini.WriteInteger("Global", "Items", e);
    ini.WriteString("Data", "FileName_" + std::to_string(e), "C:\\Music\\" + std::to_string(e) + ".mp3");
    ini.WriteInteger("Data", "Counter_" + std::to_string(e), 1);
    if (e % 3 == 0) {
      const std::string counter = "Counter_" + std::to_string(e / 3);
      ini.WriteInteger("Data", counter, ini.ReadInteger("Data", counter, 0) + 1);
    }
  }
  EXPECT_FALSE(fs.FileExists(path));
  ini.Flush();
  IniFile reread(fs, path);
  EXPECT_EQ(reread.ReadInteger("Global", "Items", 0), kEntries);
  for (int e = 1; e <= kEntries; ++e) {
    const int expected = 1 + (e * 3 <= kEntries ? 1 : 0);
    ASSERT_EQ(reread.ReadInteger("Data", "Counter_" + std::to_string(e), 0), expected) << e;
    ASSERT_EQ(reread.ReadString("Data", "FileName_" + std::to_string(e), ""),
              "C:\\Music\\" + std::to_string(e) + ".mp3");
  }
}

class IniWriteFailure : public ::testing::Test {
 protected:
  void ExpectRefused(IniFile& ini, const std::string& path) {
    try {
      ini.WriteString("Settings", "Producer", "Arcona Records");
      FAIL() << "no FileError for " << path;
    } catch (const FileError& e) {
      EXPECT_EQ(e.path(), path);
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
  }
  TempDir dir_;
  FileSystem fs_;
};

TEST_F(IniWriteFailure, ReadOnlyFileIsLeftAsItWas) {
  const std::string before = "[Settings]\r\nProducer=Unknown\r\nOrigin=Arcona Records\r\n";
  const std::string path = dir_.Write("song.ini", before);
  test::RemoveWriteRights(path);
  for (const bool deferred : {false, true}) {
    IniFile ini(fs_, path);
    ini.SetDeferredWrites(deferred);
    if (deferred) {
      ini.WriteString("Settings", "Producer", "Arcona Records");
      EXPECT_THROW(ini.Flush(), FileError);
      EXPECT_TRUE(ini.HasUnflushedWrites());  // still pending: a later Flush may succeed
    } else {
      ExpectRefused(ini, path);
      // What the next read sees is the file as it stayed.
      EXPECT_EQ(ini.ReadString("Settings", "Producer", ""), "Unknown");
    }
    EXPECT_EQ(dir_.Read("song.ini"), before);
    EXPECT_EQ(dir_.Names(), std::vector<std::string>{"song.ini"});
  }
}

TEST_F(IniWriteFailure, MissingFolder) {
  const std::string path = dir_.File("no-such-folder/song.ini");
  IniFile ini(fs_, path);
  ExpectRefused(ini, path);
  EXPECT_TRUE(dir_.Names().empty());
}

// A file that exists but cannot be read must never be replaced by a fresh one holding one value.
TEST_F(IniWriteFailure, UnreadableFileIsNotReplaced) {
  const std::string path = dir_.File("folder.ini");
  stdfs::create_directories(path);
  IniFile ini(fs_, path);
  EXPECT_EQ(ini.ReadString("Settings", "Producer", "d"), "d");
  ExpectRefused(ini, path);
  ini.SetDeferredWrites(true);
  ExpectRefused(ini, path);
  EXPECT_TRUE(stdfs::is_directory(path));
}

TEST_F(IniWriteFailure, OversizedFileIsUnreadableAndNotReplaced) {
  const std::string path = dir_.Write("huge.ini", "[Settings]\r\nProducer=Unknown\r\n");
  stdfs::resize_file(path, FileSystem::kMaxFileSize + 1);
  IniFile ini(fs_, path);
  EXPECT_EQ(ini.ReadString("Settings", "Producer", "d"), "d");
  ExpectRefused(ini, path);
  EXPECT_EQ(stdfs::file_size(path), FileSystem::kMaxFileSize + 1);
  EXPECT_EQ(dir_.Names(), std::vector<std::string>{"huge.ini"});
}

}  // namespace
}  // namespace tq8
