// reporter.exe: the desktop program.
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/reporter.h"
#include "app/screenshot.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  try {
    tq8::StartOptions options;
    for (int i = 1; i < __argc; ++i) options.args.emplace_back(__argv[i]);
    tq8::ui::Application app(tq8::kApplicationTitle);
    tq8::Reporter reporter(app, std::move(options));
    reporter.Create();
    // For the documentation pictures: TQ8_SCREENSHOT_DIR makes the program show each window in
    // turn, save it as a bitmap there and end.
    if (const char* dir = std::getenv("TQ8_SCREENSHOT_DIR"); dir && *dir)
      return tq8::RunScreenshots(reporter, dir);
    return reporter.Run();
  } catch (const std::exception& error) {
    MessageBoxW(nullptr, tq8::ui::Application::ErrorBoxText(error).c_str(), L"Reporter for Talvora 8",
                MB_OK | MB_ICONSTOP);
    return 1;
  }
}
