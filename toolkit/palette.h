// The colours the program's windows share; colours of one control stay beside its form's layout.
#pragma once

#include <windows.h>

namespace tq8::ui::palette {

constexpr COLORREF kWindowBackground = RGB(208, 79, 19);  // every form's ground
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kOrange = RGB(255, 128, 0);
constexpr COLORREF kLime = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kListBackground = RGB(255, 255, 128);  // the ground of the day, check and search lists

}  // namespace tq8::ui::palette
