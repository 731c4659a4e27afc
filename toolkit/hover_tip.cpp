#include "toolkit/hover_tip.h"

#include <commctrl.h>

#include <vector>

#include "toolkit/error.h"

namespace tq8::ui {
namespace {

// The tool is the whole window; the structure's size that every version of the control takes.
TOOLINFOW ToolOf(HWND over) {
  TOOLINFOW tool{};
  tool.cbSize = TTTOOLINFOW_V2_SIZE;
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = over;
  tool.uId = reinterpret_cast<UINT_PTR>(over);
  return tool;
}

constexpr int kMaxTipWidth = 600;  // device pixels; a longer text wraps
constexpr int kShownMs = 30000;

}  // namespace

HoverTip::~HoverTip() {
  // The window it watches may have taken it along already.
  if (tip_ && IsWindow(tip_)) DestroyWindow(tip_);
}

void HoverTip::Create(HWND over) {
  over_ = over;
  tip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                         CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, over, nullptr, nullptr,
                         nullptr);
  TQ8_CHECK_WIN32(tip_ != nullptr, "CreateWindowExW(tooltip)");
  TOOLINFOW tool = ToolOf(over);
  tool.lpszText = text_.data();
  TQ8_CHECK_WIN32(SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool)) != FALSE, "TTM_ADDTOOLW");
  SendMessageW(tip_, TTM_SETMAXTIPWIDTH, 0, kMaxTipWidth);
  // A whole description takes a while to read.
  SendMessageW(tip_, TTM_SETDELAYTIME, TTDT_AUTOPOP, kShownMs);
}

void HoverTip::Over(long long part, const std::wstring& text) {
  if (!tip_ || part == part_) return;
  part_ = part;
  text_ = text;
  // The tip of the part before goes; the new one comes after the delay, as over a new tool.
  SendMessageW(tip_, TTM_POP, 0, 0);
  TOOLINFOW tool = ToolOf(over_);
  tool.lpszText = text_.data();
  SendMessageW(tip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

std::wstring HoverTip::Text() const {
  if (!tip_) return {};
  std::vector<wchar_t> buffer(4096, L'\0');
  TOOLINFOW tool = ToolOf(over_);
  tool.lpszText = buffer.data();
  SendMessageW(tip_, TTM_GETTEXTW, buffer.size(), reinterpret_cast<LPARAM>(&tool));
  return std::wstring(buffer.data());
}

}  // namespace tq8::ui
