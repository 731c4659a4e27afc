// screenshots.exe OUT_DIR: pictures of the desktop program's windows for its documentation. It builds
// the program as reporter.exe does, in the current directory, shows each window in turn, lets it
// settle and saves it as a bitmap: form1.bmp, search.bmp (the search window after a search),
// form2.bmp, form3.bmp, check.bmp (the check window after
// "Kontrola"), message.bmp (the box that ends a report run) and error.bmp (the error box of a report
// into a folder that does not exist) in OUT_DIR, a folder that exists. Exit
// code 0 when every picture was saved, 2 otherwise. Not shipped; tools/screenshot.sh runs it.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/form1.h"
#include "app/reporter.h"
#include "rights/check_window.h"
#include "rights/export_window.h"
#include "rights/progress_window.h"
#include "rights/search_window.h"

namespace tq8 {
namespace {

// Lets the program run (timers, painting) for ms milliseconds.
void Settle(ui::Application& app, DWORD ms) {
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < ms && !app.Terminated()) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    app.ProcessMessages();
  }
}

// Wherever the mouse stands on the screen, no tip of a list or the strip is in the pictures.
BOOL CALLBACK QuietTip(HWND hwnd, LPARAM) {
  wchar_t className[32] = {};
  GetClassNameW(hwnd, className, 32);
  if (std::wstring(className) == TOOLTIPS_CLASSW) SendMessageW(hwnd, TTM_ACTIVATE, FALSE, 0);
  return TRUE;
}

// Saves the screen area of the window (frame included) as a 24-bit BMP; false on failure. Copied from
// the screen: under Wine, PrintWindow draws neither the frame nor the child controls.
bool SaveWindowBitmap(HWND hwnd, const std::string& path) {
  RECT r{};
  if (!GetWindowRect(hwnd, &r)) return false;
  const int w = r.right - r.left;
  const int h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return false;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = h;  // bottom-up, as BMP files store it
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  bool ok = false;
  if (memory && bitmap) {
    const HGDIOBJ old = SelectObject(memory, bitmap);
    ok = BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY) != FALSE;
    GdiFlush();
    SelectObject(memory, old);
  }
  if (ok) {
    const DWORD stride = static_cast<DWORD>((w * 3 + 3) & ~3);
    const DWORD imageSize = stride * static_cast<DWORD>(h);
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    file.bfSize = file.bfOffBits + imageSize;
    info.bmiHeader.biSizeImage = imageSize;
    FILE* out = std::fopen(path.c_str(), "wb");
    ok = out && std::fwrite(&file, sizeof file, 1, out) == 1 &&
         std::fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, out) == 1 &&
         std::fwrite(bits, 1, imageSize, out) == imageSize;
    if (out && std::fclose(out) != 0) ok = false;
  }
  if (bitmap) DeleteObject(bitmap);
  if (memory) DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return ok;
}

// A message box is modal: a timer, whose ticks the box's own loop handles, saves it and presses its
// OK.
std::string messageBoxPicture;
bool messageBoxSaved = false;

void CALLBACK SaveMessageBox(HWND, UINT, UINT_PTR timer, DWORD) {
  const HWND box = GetActiveWindow();
  wchar_t className[16] = {};
  GetClassNameW(box, className, 16);
  if (!box || std::wstring(className) != L"#32770") return;  // not up yet
  KillTimer(nullptr, timer);
  messageBoxSaved = SaveWindowBitmap(box, messageBoxPicture);
  PostMessageW(box, WM_COMMAND, IDOK, 0);
}

int RunScreenshots(Reporter& reporter, const std::string& dir) {
  ui::Application& app = reporter.application();
  const std::string base = dir.empty() || dir.back() == '\\' ? dir : dir + "\\";
  int failures = 0;
  EnumThreadWindows(GetCurrentThreadId(), &QuietTip, 0);

  reporter.Form1().Show();
  Settle(app, 2500);  // the first tick loads today's plays
  failures += !SaveWindowBitmap(reporter.Form1().hwnd(), base + "form1.bmp");

  // The search window after a search of its offered range.
  reporter.Form1().HledatButClick();
  TSearchForm& search = reporter.SearchForm();
  search.hledany.SetText("ruze");
  search.HledatBut.Click();
  Settle(app, 1000);
  failures += !SaveWindowBitmap(search.hwnd(), base + "search.bmp");
  search.Close();

  reporter.Form1().SRColorButton2Click();
  Settle(app, 1000);
  failures += !SaveWindowBitmap(reporter.Form2().hwnd(), base + "form2.bmp");

  reporter.Form3().Show();
  Settle(app, 1000);
  failures += !SaveWindowBitmap(reporter.Form3().hwnd(), base + "form3.bmp");
  reporter.Form3().Close();

  // The check of the offered range, and a report of its last week with the box that ends it.
  TForm2& form2 = reporter.Form2();
  form2.KontrolaBut.Click();
  Settle(app, 1000);
  failures += !SaveWindowBitmap(reporter.CheckForm().hwnd(), base + "check.bmp");
  reporter.CheckForm().Close();
  form2.datumod.SetDate(form2.datumdo.DateValue().AddDays(-6));
  messageBoxPicture = base + "message.bmp";
  SetTimer(nullptr, 0, 500, &SaveMessageBox);
  form2.RepBut.Click();
  failures += !messageBoxSaved;
  const std::wstring output = form2.VystupniSoubor.Text();
  form2.VystupniSoubor.SetText("C:\\Reporty\\selector.prn");
  messageBoxPicture = base + "error.bmp";
  messageBoxSaved = false;
  SetTimer(nullptr, 0, 500, &SaveMessageBox);
  form2.RepBut.Click();
  failures += !messageBoxSaved;
  form2.VystupniSoubor.edit.SetTextWide(output);
  return failures == 0 ? 0 : 2;
}

}  // namespace
}  // namespace tq8

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  if (__argc != 2) {
    MessageBoxW(nullptr, L"screenshots.exe OUT_DIR", L"screenshots", MB_OK | MB_ICONSTOP);
    return 2;
  }
  try {
    tq8::ui::Application app(tq8::kApplicationTitle);
    tq8::Reporter reporter(app, tq8::StartOptions{});
    reporter.Create();
    return tq8::RunScreenshots(reporter, __argv[1]);
  } catch (const std::exception& error) {
    MessageBoxW(nullptr, tq8::ui::Application::ErrorBoxText(error).c_str(), L"screenshots",
                MB_OK | MB_ICONSTOP);
    return 1;
  }
}
