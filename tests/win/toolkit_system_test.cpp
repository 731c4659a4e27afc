// The toolkit's system lookups, text conversions and line buffers under Wine.
// windows.h first: the other system headers need its types.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "playlog/file_error.h"
#include "playlog/file_system.h"
#include "toolkit/error.h"
#include "toolkit/line_buffer.h"
#include "toolkit/system.h"
#include "toolkit/text.h"

namespace tq8::ui {
namespace {

// A fresh folder under the temporary directory, removed with what is in it; the current directory is
// put back afterwards.
class TempFolder {
 public:
  TempFolder() {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    path_ = std::string(temp) + "tq8-toolkit-" + std::to_string(GetCurrentProcessId()) + "-" +
            std::to_string(counter_++);
    CreateDirectoryA(path_.c_str(), nullptr);
    char cwd[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, cwd);
    cwd_ = cwd;
  }
  ~TempFolder() {
    SetCurrentDirectoryA(cwd_.c_str());
    std::string from = path_ + std::string(2, '\0');
    SHFILEOPSTRUCTA op{};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_NO_UI;
    SHFileOperationA(&op);
  }
  const std::string& path() const { return path_; }

 private:
  static inline int counter_ = 0;
  std::string path_;
  std::string cwd_;
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(TextTest, ProgramTextsAreUtf8AndFileTextsAreTheAnsiCodePage) {
  EXPECT_EQ(FromUtf8("Zavřít"), L"Zavřít");
  EXPECT_EQ(ToUtf8(L"záznamů"), "záznamů");
  ASSERT_EQ(GetACP(), 1250u) << "the tests run with code page 1250";
  EXPECT_EQ(FromAnsi("Nezn\xE1m\xFD \xE8\x9A"), L"Neznámý čš");
  EXPECT_EQ(ToAnsi(L"Neznámý"), "Nezn\xE1m\xFD");
  EXPECT_EQ(ToAnsi(L"Žluťoučký kůň – písně.prn"), "\x8Elu\x9Dou\xE8k\xFD k\xF9\xF2 \x96 p\xEDsn\xEC.prn");
  EXPECT_EQ(FromAnsi(""), L"");
  // A name the code page cannot spell is refused, not turned into a look-alike ("Citta") or "?".
  for (const wchar_t* name : {L"Città.prn", L"名前.prn", L"x\U0001F3B5.prn"}) {
    try {
      ToAnsi(name);
      ADD_FAILURE() << "accepted: " << ToUtf8(name);
    } catch (const WordedError& e) {
      EXPECT_NE(std::string(e.what()).find("„" + ToUtf8(name) + "“"), std::string::npos) << e.what();
    }
  }
}

TEST(DirectoriesTest, TrailingBackslashRule) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {{"", ""},
                        {"C:\\", "C:\\"},
                        {"C:\\TQ8", "C:\\TQ8\\"},
                        {"C:\\TQ8\\", "C:\\TQ8\\"},
                        {"\\\\server\\share", "\\\\server\\share\\"}};
  for (const Case& c : cases) EXPECT_EQ(WithTrailingBackslash(c.in), c.out) << c.in;
}

TEST(DirectoriesTest, CurrentDirectoryInARootAndInAFolder) {
  TempFolder folder;
  ASSERT_TRUE(SetCurrentDirectory("C:\\"));
  Directories dir;
  EXPECT_EQ(dir.CurrentDirectory(), "C:\\");
  ASSERT_TRUE(SetCurrentDirectory(folder.path()));
  EXPECT_EQ(dir.CurrentDirectory(), folder.path() + "\\");
  EXPECT_FALSE(SetCurrentDirectory(folder.path() + "\\missing"));
  EXPECT_EQ(dir.CurrentDirectory(), folder.path() + "\\") << "a refused change leaves the directory";
}

TEST(DirectoriesTest, DirectoryLongerThanTheLookupBufferIsTakenWhole) {
  TempFolder folder;
  std::string path = folder.path();
  while (path.size() < 252) {
    path += "\\" + std::string(std::min<std::size_t>(40, 252 - path.size()), 'd');
    ASSERT_TRUE(CreateDirectoryA(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) << path;
  }
  if (!SetCurrentDirectory(path)) GTEST_SKIP() << "the system refuses a current directory of " << path.size();
  EXPECT_GT(path.size(), 249u);
  EXPECT_EQ(CurrentDirectory(), path);
  EXPECT_EQ(Directories().CurrentDirectory(), path + "\\");
}

TEST(RegistryTest, StringValuesOnlyAndTheKeyIsNeverCreated) {
  const std::string key = "Software\\tq8-toolkit-test-" + std::to_string(GetCurrentProcessId());
  const std::string missing = key + "\\Missing";
  HKEY h = nullptr;
  ASSERT_EQ(
      RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
      ERROR_SUCCESS);
  const char desk[] = "C:\\Users\\op\\Desktop";
  RegSetValueExA(h, "Desktop", 0, REG_SZ, reinterpret_cast<const BYTE*>(desk), sizeof desk);
  const DWORD number = 7;
  RegSetValueExA(h, "Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
  RegCloseKey(h);

  EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, key, "Desktop"), desk);
  EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, key, "Number"), "") << "another type reads as empty";
  EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, key, "Absent"), "");
  EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, missing, "Desktop"), "");
  HKEY probe = nullptr;
  EXPECT_NE(RegOpenKeyExA(HKEY_CURRENT_USER, missing.c_str(), 0, KEY_READ, &probe), ERROR_SUCCESS)
      << "reading must not create the key";
  RegDeleteKeyA(HKEY_CURRENT_USER, key.c_str());

  // The real desktop folder of the prefix, with its one backslash.
  const std::string desktop = DesktopDirectory();
  if (!desktop.empty()) {
    EXPECT_EQ(desktop.back(), '\\');
    EXPECT_NE(desktop.substr(desktop.size() - 2), "\\\\");
  }
}

TEST(LineBufferTest, SavesEveryLineWithCrLfNoBomAndReplacesTheFile) {
  TempFolder folder;
  const std::string path = folder.path() + "\\2010.03.12.csv";
  {
    std::ofstream old(path, std::ios::binary);
    old << "old content that is longer than the new one\r\n\r\n\r\n";
  }
  LineBuffer buffer;
  buffer.Add("Date:;Time:");
  buffer.Add("12.3.2010;8:00:00 \xE8");
  buffer.Add("");
  tq8::FileSystem fs;
  buffer.SaveToFile(fs, path);
  EXPECT_EQ(ReadAll(path), "Date:;Time:\r\n12.3.2010;8:00:00 \xE8\r\n\r\n");

  buffer.SetText("a\r\nb\nc\r\n");
  EXPECT_EQ(buffer.Count(), 3u);
  EXPECT_EQ(buffer.Text(), "a\r\nb\r\nc\r\n");
  buffer.Clear();
  buffer.SaveToFile(fs, path);
  EXPECT_EQ(ReadAll(path), "") << "an empty buffer empties the file";
}

TEST(LineBufferTest, AFileThatCannotBeCreatedNamesItselfAndLeavesNothing) {
  TempFolder folder;
  const std::string path = folder.path() + "\\missing\\out.csv";
  LineBuffer buffer;
  buffer.Add("x");
  try {
    buffer.SaveToFile(tq8::FileSystem(), path);
    FAIL() << "no error";
  } catch (const tq8::FileError& e) {
    EXPECT_EQ(e.path(), path);
    EXPECT_NE(std::string(e.what()).find(path), std::string::npos);
  }
  EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
}  // namespace tq8::ui
