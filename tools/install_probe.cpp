// Reads back what the packages' tests check under Wine (not shipped):
//   install_probe version FILE   the version block, the icon's sizes and the manifest of an executable
//   install_probe start LINK     a shortcut's target and working folder; then starts its program as the
//                                shell does and prints the texts of the program's main window once it has
//                                loaded a day log, and closes it
// One "name=value" line each, UTF-8.
#include <windows.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                    nullptr);
  std::string out(n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

void Print(const char* name, const std::wstring& value) { std::printf("%s=%s\n", name, Utf8(value).c_str()); }

int Version(const wchar_t* file) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(file, &ignored);
  std::vector<char> block(size);
  if (size == 0 || !GetFileVersionInfoW(file, 0, size, block.data())) {
    std::fprintf(stderr, "install_probe: no version block in %s\n", Utf8(file).c_str());
    return 1;
  }
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT len = 0;
  if (VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &len) && fixed) {
    std::printf("FileVersionNumbers=%d.%d.%d.%d\n", HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
                HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS));
    std::printf("ProductVersionNumbers=%d.%d.%d.%d\n", HIWORD(fixed->dwProductVersionMS),
                LOWORD(fixed->dwProductVersionMS), HIWORD(fixed->dwProductVersionLS), LOWORD(fixed->dwProductVersionLS));
  }
  struct Translation {
    WORD language, codePage;
  }* translation = nullptr;
  if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &len) ||
      len < sizeof *translation) {
    std::fprintf(stderr, "install_probe: no translation in the version block\n");
    return 1;
  }
  for (const char* key : {"FileVersion", "ProductVersion", "ProductName", "FileDescription", "LegalCopyright",
                          "OriginalFilename"}) {
    wchar_t path[128];
    swprintf(path, 128, L"\\StringFileInfo\\%04x%04x\\%hs", translation->language, translation->codePage, key);
    wchar_t* value = nullptr;
    if (VerQueryValueW(block.data(), path, reinterpret_cast<void**>(&value), &len) && value) Print(key, value);
  }
  HMODULE module = LoadLibraryExW(file, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (!module) return 1;
  std::printf("Manifest=%s\n", FindResourceW(module, MAKEINTRESOURCEW(1), RT_MANIFEST) ? "yes" : "no");
  // The icon group's directory: a header of three words, then 14-byte entries (width 0 means 256).
  if (HRSRC group = FindResourceW(module, MAKEINTRESOURCEW(1), RT_GROUP_ICON)) {
    const auto* dir = static_cast<const BYTE*>(LockResource(LoadResource(module, group)));
    const int count = dir[4] | dir[5] << 8;
    std::string sizes;
    for (int i = 0; i < count; ++i) {
      const int width = dir[6 + 14 * i];
      sizes += (sizes.empty() ? "" : ",") + std::to_string(width == 0 ? 256 : width);
    }
    std::printf("IconSizes=%s\n", sizes.c_str());
  }
  FreeLibrary(module);
  return 0;
}

struct Found {
  DWORD process;
  HWND window;
};

BOOL CALLBACK FindLoaded(HWND window, LPARAM param) {
  auto* found = reinterpret_cast<Found*>(param);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  wchar_t caption[512] = L"";
  GetWindowTextW(window, caption, 512);
  const std::wstring text = caption;
  if (process == found->process && IsWindowVisible(window) && text.size() > 4 &&
      text.compare(text.size() - 4, 4, L".sng") == 0) {
    found->window = window;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK PrintText(HWND window, LPARAM) {
  wchar_t text[512] = L"";
  GetWindowTextW(window, text, 512);
  if (text[0]) Print("text", text);
  return TRUE;
}

int Start(const wchar_t* link) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  IShellLinkW* shell = nullptr;
  IPersistFile* file = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&shell))) ||
      FAILED(shell->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) ||
      FAILED(file->Load(link, STGM_READ))) {
    std::fprintf(stderr, "install_probe: cannot read the shortcut %s\n", Utf8(link).c_str());
    return 1;
  }
  wchar_t target[MAX_PATH] = L"", folder[MAX_PATH] = L"", arguments[1024] = L"";
  shell->GetPath(target, MAX_PATH, nullptr, 0);
  shell->GetWorkingDirectory(folder, MAX_PATH);
  shell->GetArguments(arguments, 1024);
  Print("target", target);
  Print("folder", folder);
  file->Release();
  shell->Release();

  // Started as the shell starts an entry: its program, arguments and working folder.
  std::wstring command = L"\"" + std::wstring(target) + L"\" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(target, command.data(), nullptr, nullptr, FALSE, 0, nullptr, folder[0] ? folder : nullptr,
                      &startup, &started)) {
    std::fprintf(stderr, "install_probe: the entry's program did not start\n");
    return 1;
  }
  CloseHandle(started.hThread);
  Found found{GetProcessId(started.hProcess), nullptr};
  for (int i = 0; i < 600 && !found.window; ++i) {  // up to a minute
    if (WaitForSingleObject(started.hProcess, 100) == WAIT_OBJECT_0) break;
    EnumWindows(FindLoaded, reinterpret_cast<LPARAM>(&found));
  }
  int status = 1;
  if (found.window) {
    // The caption names the day before its load ends, and no message is handled during the load:
    // once this one is, the load is over and the count label holds the day's count.
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(found.window, WM_NULL, 0, 0, SMTO_BLOCK, 60000, &ignored);
    wchar_t caption[512] = L"";
    GetWindowTextW(found.window, caption, 512);
    Print("caption", caption);
    EnumChildWindows(found.window, PrintText, 0);
    status = 0;
  } else {
    std::fprintf(stderr, "install_probe: no main window with a day log\n");
  }
  if (found.window) PostMessageW(found.window, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(started.hProcess, 30000) != WAIT_OBJECT_0) TerminateProcess(started.hProcess, 1);
  CloseHandle(started.hProcess);
  return status;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 3 && std::wstring(argv[1]) == L"version") return Version(argv[2]);
  if (argc == 3 && std::wstring(argv[1]) == L"start") return Start(argv[2]);
  std::fprintf(stderr, "usage: install_probe version FILE | start LINK\n");
  return 2;
}
