// Reads back what the packages' tests check under Wine (not shipped):
//   install_probe version FILE   the version block, the icon's sizes and the manifest of an executable
//   install_probe link LINK      a shortcut's target and working folder
//   install_probe start LINK     a shortcut's target and working folder; then starts its program as the
//                                shell does and prints the texts of the program's main window once it has
//                                loaded a day log, and closes it
//   install_probe running PROGRAM COMMANDLINE
//                                starts PROGRAM in its folder, and once it has loaded a day log runs
//                                COMMANDLINE to its end, prints its exit code (exit=N), closes PROGRAM
//   install_probe value KEY NAME the text value NAME of the key HKLM\KEY (64-bit view); exit code 1 when
//                                there is none
// One "name=value" line each (value: the value alone), UTF-8.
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

// Starts program with its arguments in folder as the shell does, and waits up to a minute for its main
// window to have loaded a day log; nullptr when it did not (the process may still run).
HWND StartLoaded(const std::wstring& program, const std::wstring& arguments, const wchar_t* folder,
                 HANDLE& process) {
  process = nullptr;
  std::wstring command = L"\"" + program + L"\" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      folder && folder[0] ? folder : nullptr, &startup, &started)) {
    std::fprintf(stderr, "install_probe: %s did not start\n", Utf8(program).c_str());
    return nullptr;
  }
  CloseHandle(started.hThread);
  process = started.hProcess;
  Found found{GetProcessId(started.hProcess), nullptr};
  for (int i = 0; i < 600 && !found.window; ++i) {  // up to a minute
    if (WaitForSingleObject(started.hProcess, 100) == WAIT_OBJECT_0) break;
    EnumWindows(FindLoaded, reinterpret_cast<LPARAM>(&found));
  }
  if (!found.window) {
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(started.hProcess, &code);
    if (code == STILL_ACTIVE) {
      std::fprintf(stderr, "install_probe: no main window with a day log\n");
    } else {
      std::fprintf(stderr, "install_probe: %s ended (exit code %lu) before it showed a day log\n",
                   Utf8(program).c_str(), static_cast<unsigned long>(code));
    }
    return nullptr;
  }
  // The caption names the day before its load ends, and no message is handled during the load:
  // once this one is, the load is over and the count label holds the day's count.
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(found.window, WM_NULL, 0, 0, SMTO_BLOCK, 60000, &ignored);
  return found.window;
}

void Close(HWND window, HANDLE process) {
  if (window) PostMessageW(window, WM_CLOSE, 0, 0);
  if (!process) return;
  if (WaitForSingleObject(process, 30000) != WAIT_OBJECT_0) TerminateProcess(process, 1);
  CloseHandle(process);
}

int Start(const wchar_t* link, bool run) {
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
  if (!run) return 0;

  HANDLE process = nullptr;
  const HWND window = StartLoaded(target, arguments, folder, process);
  if (window) {
    wchar_t caption[512] = L"";
    GetWindowTextW(window, caption, 512);
    Print("caption", caption);
    EnumChildWindows(window, PrintText, 0);
  }
  Close(window, process);
  return window ? 0 : 1;
}

// Runs commandLine to its end while program runs from its own folder, and prints its exit code.
int WhileRunning(const wchar_t* program, const wchar_t* commandLine) {
  std::wstring folder = program;
  folder.erase(folder.find_last_of(L'\\') == std::wstring::npos ? 0 : folder.find_last_of(L'\\'));
  HANDLE process = nullptr;
  const HWND window = StartLoaded(program, L"", folder.c_str(), process);
  int status = 1;
  if (window) {
    std::wstring command = commandLine;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) {
      WaitForSingleObject(started.hProcess, INFINITE);
      DWORD code = 0;
      GetExitCodeProcess(started.hProcess, &code);
      std::printf("exit=%lu\n", static_cast<unsigned long>(code));
      CloseHandle(started.hThread);
      CloseHandle(started.hProcess);
      status = 0;
    } else {
      std::fprintf(stderr, "install_probe: %s did not start\n", Utf8(commandLine).c_str());
    }
  }
  Close(window, process);
  return status;
}

// A text value under HKEY_LOCAL_MACHINE ("HKLM\\" before the key is dropped), in the 64-bit view of
// this 64-bit program.
int Value(std::wstring key, const wchar_t* name) {
  if (key.rfind(L"HKLM\\", 0) == 0) key.erase(0, 5);
  wchar_t value[2048] = L"";
  DWORD size = sizeof value;
  if (RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), name, RRF_RT_REG_SZ, nullptr, value,
                   &size) != ERROR_SUCCESS) {
    return 1;
  }
  std::printf("%s\n", Utf8(value).c_str());
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 3 && std::wstring(argv[1]) == L"version") return Version(argv[2]);
  if (argc == 3 && std::wstring(argv[1]) == L"start") return Start(argv[2], true);
  if (argc == 3 && std::wstring(argv[1]) == L"link") return Start(argv[2], false);
  if (argc == 4 && std::wstring(argv[1]) == L"running") return WhileRunning(argv[2], argv[3]);
  if (argc == 4 && std::wstring(argv[1]) == L"value") return Value(argv[2], argv[3]);
  std::fprintf(stderr, "usage: install_probe version FILE | link LINK | start LINK | running PROGRAM COMMANDLINE | value KEY NAME\n");
  return 2;
}
