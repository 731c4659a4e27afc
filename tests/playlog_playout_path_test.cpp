#include <gtest/gtest.h>

#include <string>

#include "playlog/playout_path.h"

namespace tq8 {
namespace {

std::string Joined(const PlayoutPath& p) {
  std::string text;
  for (const std::string& name : p.names) text += (text.empty() ? "" : "/") + name;
  return text;
}

// The path after its root as Windows normalizes it; names are Windows-1250 in, UTF-8 out.
TEST(PlayoutPathRules, RootsAndNames) {
  using Root = PlayoutPath::Root;
  const struct {
    const char* path;
    Root root;
    const char* key;
    const char* names;
    bool device;
    bool forbidden = false;
  } cases[] = {
      {"D:\\Hudba\\Song.mp3", Root::kDrive, "D", "Hudba/Song.mp3", false},
      {"d:/Hudba//./Song.mp3", Root::kDrive, "D", "Hudba/Song.mp3", false},
      {"D:\\Hudba.\\x.mp3", Root::kDrive, "D", "Hudba/x.mp3", false},  // one trailing period goes
      {"D:\\Hudba..\\x.mp3", Root::kDrive, "D", "Hudba../x.mp3", false},
      {"D:\\Hudba\\x.ini. . ", Root::kDrive, "D", "Hudba/x.ini", false},  // the last name loses all
      {"D:\\a\\..\\..\\..\\b.ini", Root::kDrive, "D", "b.ini", false},    // ".." stops at the root
      {"D:\\a\\b\\..\\c.ini", Root::kDrive, "D", "a/c.ini", false},
      {"D:\\..", Root::kDrive, "D", "", false},
      {"D:x.ini", Root::kDrive, "D", "x.ini", false},
      {"D:\\\xC8\x65sk\xE1\\P\xED\x73\x65\xF2.ini", Root::kDrive, "D", "Česká/Píseň.ini", false},
      {"\\\\Server\\Hudba\\x.ini", Root::kUnc, "\\\\SERVER\\HUDBA", "x.ini", false},
      {"//server/hudba/../x.ini", Root::kUnc, "\\\\SERVER\\HUDBA", "x.ini", false},  // not above the share
      {"\\\\server", Root::kNone, "", "server", false},
      // "\\?\" goes before a drive or "UNC\", and its names hold no devices; "\\.\" is no root.
      {"\\\\?\\D:\\x.ini", Root::kDrive, "D", "x.ini", false},
      {"\\\\?\\d:\\Hudba\\..\\NUL.ini", Root::kDrive, "D", "NUL.ini", false},
      {"\\\\?\\UNC\\Srv\\Share\\x.ini", Root::kUnc, "\\\\SRV\\SHARE", "x.ini", false},
      {"\\\\?\\unc\\srv\\share", Root::kUnc, "\\\\SRV\\SHARE", "", false},
      {"\\\\?\\UNC\\srv", Root::kNone, "", "?/UNC/srv", false, true},
      {"\\\\.\\D:\\x.ini", Root::kNone, "", "D:/x.ini", false, true},
      {"\\srv\\x.mp3", Root::kNone, "", "srv/x.mp3", false},
      {"x\\y.mp3", Root::kNone, "", "x/y.mp3", false},
      {"D:\\Hudba\\CON.ini", Root::kDrive, "D", "Hudba/CON.ini", true},
      {"D:\\nul", Root::kDrive, "D", "nul", true},
      {"D:\\Com9 .x.y", Root::kDrive, "D", "Com9 .x.y", true},
      {"D:\\LPT1\\x.ini", Root::kDrive, "D", "LPT1/x.ini", false},  // only the last name
      {"D:\\COM0.ini", Root::kDrive, "D", "COM0.ini", false},
      {"D:\\lpt0.ini", Root::kDrive, "D", "lpt0.ini", false},
      {"D:\\CONSOLE.ini", Root::kDrive, "D", "CONSOLE.ini", false},
      {"D:\\CLOCK$.ini", Root::kDrive, "D", "CLOCK$.ini", false},
      {"D:\\conin$.ini", Root::kDrive, "D", "conin$.ini", true},
      {"D:\\CONOUT$", Root::kDrive, "D", "CONOUT$", true},
      {"D:\\CON:x.ini", Root::kDrive, "D", "CON:x.ini", false, true},
      // A character Windows forbids in a name, in any name: no file.
      {"D:\\a\"b.ini", Root::kDrive, "D", "a\"b.ini", false, true},
      {"D:\\a<b\\x.ini", Root::kDrive, "D", "a<b/x.ini", false, true},
      {"D:\\a>b.ini", Root::kDrive, "D", "a>b.ini", false, true},
      {"D:\\a|b.ini", Root::kDrive, "D", "a|b.ini", false, true},
      {"D:\\a*.ini", Root::kDrive, "D", "a*.ini", false, true},
      {"D:\\a?.ini", Root::kDrive, "D", "a?.ini", false, true},
      {"D:\\a\x01" "b.ini", Root::kDrive, "D", "a\x01" "b.ini", false, true},
      {"D:\\a\x1F" "b.ini", Root::kDrive, "D", "a\x1F" "b.ini", false, true},
      {"D:\\a\x7F" "b #!.ini", Root::kDrive, "D", "a\x7F" "b #!.ini", false},
  };
  for (const auto& c : cases) {
    const PlayoutPath p = ParsePlayoutPath(c.path);
    EXPECT_EQ(p.root, c.root) << c.path;
    EXPECT_EQ(p.rootKey, c.key) << c.path;
    EXPECT_EQ(Joined(p), c.names) << c.path;
    EXPECT_EQ(p.device, c.device) << c.path;
    EXPECT_EQ(p.forbidden, c.forbidden) << c.path;
  }
}

TEST(PlayoutPathRules, MappingRootsAndLetterCase) {
  EXPECT_EQ(RootKeyOf("m"), "M");
  EXPECT_EQ(RootKeyOf("M:"), "M");
  EXPECT_EQ(RootKeyOf("\\\\Srv\\Šárka\\"), "\\\\SRV\\ŠÁRKA");
  EXPECT_EQ(RootKeyOf("//srv/share"), "\\\\SRV\\SHARE");
  for (const char* bad : {"", "MM", "1", "\\\\srv", "\\\\srv\\share\\sub", "M:\\x"}) {
    EXPECT_EQ(RootKeyOf(bad), "") << bad;
  }
  // Every Czech letter folds to its capital; others of Windows-1250 too; other text stays.
  EXPECT_EQ(FoldedName("áčďéěíňóřšťúůýž"), "ÁČĎÉĚÍŇÓŘŠŤÚŮÝŽ");
  EXPECT_EQ(FoldedName("ąćęłńśźżőűĺľŕăţ"), "ĄĆĘŁŃŚŹŻŐŰĹĽŔĂŢ");
  EXPECT_EQ(FoldedName("Píseň 1.mp3"), "PÍSEŇ 1.MP3");
  EXPECT_EQ(FoldedName("ß€\xFF\xC3"), "ß€\xFF\xC3");  // no capital, not a letter, not UTF-8
}

}  // namespace
}  // namespace tq8
