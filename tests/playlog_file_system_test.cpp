#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "playlog/file_error.h"
#include "playlog/file_system.h"
#include "tests/test_support.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace tq8 {
namespace {

namespace stdfs = std::filesystem;

using test::TempDir;

TEST(FileSystem, ExistenceDeleteAndRead) {
  TempDir dir;
  FileSystem fs;
  const std::string file = dir.Write("a.sng", "[Global]\r\nItems=1\r\n");
  stdfs::create_directories(dir.path() / "2010" / "03");
  const std::string folder = dir.File("2010");

  EXPECT_TRUE(fs.FileExists(file));
  EXPECT_FALSE(fs.DirectoryExists(file));
  EXPECT_FALSE(fs.FileExists(folder));
  EXPECT_TRUE(fs.DirectoryExists(folder));
  EXPECT_FALSE(fs.FileExists(dir.File("missing.sng")));
  EXPECT_FALSE(fs.DirectoryExists(dir.File("missing")));
  EXPECT_FALSE(fs.FileExists(""));

  const auto ok = fs.Read(file);
  EXPECT_EQ(ok.status, FileSystem::ReadStatus::kOk);
  EXPECT_EQ(ok.bytes, "[Global]\r\nItems=1\r\n");
  EXPECT_EQ(fs.Read(dir.File("missing.sng")).status, FileSystem::ReadStatus::kMissing);
  EXPECT_EQ(fs.Read(dir.File("missing/a.sng")).status, FileSystem::ReadStatus::kMissing);
  EXPECT_EQ(fs.Read(folder).status, FileSystem::ReadStatus::kUnreadable);
  EXPECT_EQ(fs.Read(dir.Write("empty.ini", "")).status, FileSystem::ReadStatus::kOk);

  EXPECT_TRUE(fs.Delete(file));
  EXPECT_FALSE(stdfs::exists(file));
  EXPECT_TRUE(fs.Delete(file));  // nothing of that name is left
}

#ifdef _WIN32
TEST(FileSystem, WindowsPathsAreUsedAsGiven) {
  FileSystem fs;
  fs.MapDrive('C', "ignored");
  EXPECT_EQ(fs.NativePath("C:\\TQ8\\Logs\\2010\\03\\05.sng"), "C:\\TQ8\\Logs\\2010\\03\\05.sng");
  EXPECT_EQ(fs.NativePath(".ini"), ".ini");
}
#else
TEST(FileSystem, PosixPathsAndDriveMapping) {
  FileSystem fs;
  fs.MapDrive('c', "/srv/station");
  fs.MapDrive('D', "/media/music/");
  const struct {
    const char* path;
    std::optional<std::string> native;
  } cases[] = {
      {"C:\\TQ8\\Logs\\2010\\03\\05.sng", "/srv/station/TQ8/Logs/2010/03/05.sng"},
      {"c:\\tq8\\Cards.ini", "/srv/station/tq8/Cards.ini"},
      {"D:\\Music\\Song..ini", "/media/music/Music/Song..ini"},
      {"d:/Music/x.ini", "/media/music/Music/x.ini"},
      {"C:", "/srv/station"},
      {"C:relative.ini", "/srv/station/relative.ini"},
      {"E:\\x.ini", std::nullopt},
      {"Logs\\report.dat", "Logs/report.dat"},
      {".ini", ".ini"},
      {"/tmp/a\\b.ini", "/tmp/a/b.ini"},
      {"1:\\x", "1:/x"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(fs.NativePath(c.path), c.native) << c.path;
}

TEST(FileSystem, MappedDriveReachesNativeFiles) {
  TempDir dir;
  stdfs::create_directories(dir.path() / "TQ8" / "Logs");
  dir.Write("TQ8/Logs/report.dat", "[Global]\r\n");
  FileSystem fs;
  fs.MapDrive('C', dir.path().string());
  EXPECT_TRUE(fs.FileExists("C:\\TQ8\\Logs\\report.dat"));
  EXPECT_TRUE(fs.DirectoryExists("C:\\TQ8\\Logs"));
  EXPECT_EQ(fs.Read("C:\\TQ8\\Logs\\report.dat").bytes, "[Global]\r\n");
  fs.Replace("C:\\TQ8\\Logs\\report.dat", "new");
  EXPECT_EQ(dir.Read("TQ8/Logs/report.dat"), "new");

  // A drive without a mapping holds no files, and nothing can be written there.
  EXPECT_FALSE(fs.FileExists("E:\\TQ8\\Logs\\report.dat"));
  EXPECT_EQ(fs.Read("E:\\x.ini").status, FileSystem::ReadStatus::kMissing);
  EXPECT_TRUE(fs.Delete("E:\\x.ini"));
  try {
    fs.Replace("E:\\x.ini", "x");
    FAIL() << "no FileError";
  } catch (const FileError& e) {
    EXPECT_EQ(e.path(), "E:\\x.ini");
  }
}

TEST(FileSystem, ReplaceKeepsPermissions) {
  TempDir dir;
  FileSystem fs;
  const std::string path = dir.Write("song.ini", "old");
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  fs.Replace(path, "new");
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(dir.Read("song.ini"), "new");
}
#endif

TEST(FileSystem, ReplaceCreatesAndReplaces) {
  TempDir dir;
  FileSystem fs;
  const std::string path = dir.File("out.csv");
  fs.Replace(path, "first");
  EXPECT_EQ(dir.Read("out.csv"), "first");
  const std::string big(3 << 20, 'x');
  fs.Replace(path, big);
  EXPECT_EQ(dir.Read("out.csv"), big);
  fs.Replace(path, "");
  EXPECT_EQ(dir.Read("out.csv"), "");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"out.csv"});
}

// A refused replace names the file as given, leaves the old file byte for byte, and leaves no
// temporary file behind.
TEST(FileSystem, RefusedReplaceLeavesEverythingAsItWas) {
  TempDir dir;
  FileSystem fs;
  const std::string readOnly = dir.Write("read-only.ini", "[Settings]\r\nProducer=Unknown\r\n");
  test::RemoveWriteRights(readOnly);
  stdfs::create_directories(dir.path() / "folder.ini");
  const struct {
    const char* what;
    std::string path;
    const char* reason;
  } cases[] = {
      {"read-only file", readOnly, "Access denied"},
      {"missing folder", dir.File("missing") + "/x.ini", "The folder does not exist"},
      {"a folder in the way", dir.File("folder.ini"), "Access denied"},
  };
  for (const auto& c : cases) {
    try {
      fs.Replace(c.path, "new content");
      ADD_FAILURE() << c.what << ": no FileError";
    } catch (const FileError& e) {
      EXPECT_EQ(e.path(), c.path) << c.what;
      EXPECT_EQ(std::string(e.what()), "Cannot create file \"" + c.path + "\". " + c.reason) << c.what;
    }
  }
  EXPECT_EQ(dir.Read("read-only.ini"), "[Settings]\r\nProducer=Unknown\r\n");
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"folder.ini", "read-only.ini"}));
  EXPECT_TRUE(dir.Names("folder.ini").empty());
}

}  // namespace
}  // namespace tq8
