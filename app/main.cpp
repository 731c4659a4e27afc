// reporter.exe: the desktop program.
#include <windows.h>

#include <string>
#include <vector>

#include "app/reporter.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  try {
    tq8::StartOptions options;
    for (int i = 1; i < __argc; ++i) options.args.emplace_back(__argv[i]);
    tq8::ui::Application app(tq8::kApplicationTitle);
    tq8::Reporter reporter(app, std::move(options));
    reporter.Create();
    return reporter.Run();
  } catch (const std::exception& error) {
    MessageBoxW(nullptr, tq8::ui::Application::ErrorBoxText(error).c_str(), L"Reporter for Talvora 8",
                MB_OK | MB_ICONSTOP);
    return 1;
  }
}
