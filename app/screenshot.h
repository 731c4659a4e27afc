// A run of the program that pictures its windows: each is shown in turn, left to settle, and saved
// as a bitmap of what the screen shows; then the program ends.
#pragma once

#include <windows.h>

#include <string>

namespace tq8 {

class Reporter;

// Saves the screen area of the window (frame included) as a 24-bit BMP; false on failure.
bool SaveWindowBitmap(HWND hwnd, const std::string& path);

// form1.bmp, form2.bmp, form3.bmp, check.bmp (the check window after "Kontrola") and message.bmp
// (the box that ends a report run) in dir (a folder that exists). Returns the exit code.
int RunScreenshots(Reporter& reporter, const std::string& dir);

}  // namespace tq8
