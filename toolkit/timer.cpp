#include "toolkit/timer.h"

#include "toolkit/application.h"

namespace tq8::ui {
namespace {

constexpr wchar_t kTimerClass[] = L"tq8.Timer";
constexpr UINT_PTR kTimerId = 1;

}  // namespace

Timer::~Timer() {
  if (hwnd()) KillTimer(hwnd(), kTimerId);
}

void Timer::Create(Application& app, int intervalMs, bool enabled) {
  RegisterClassOnce(kTimerClass);
  app_ = &app;
  interval_ = intervalMs;
  enabled_ = enabled;
  // A message-only window of its own, so ticks need no routing through a form.
  CreateOwn(kTimerClass, 0, 0, L"", RECT{0, 0, 0, 0}, HWND_MESSAGE);
  Restart();
}

void Timer::SetInterval(int intervalMs) {
  interval_ = intervalMs;
  Restart();
}

void Timer::SetEnabled(bool enabled) {
  enabled_ = enabled;
  Restart();
}

void Timer::Restart() {
  if (!hwnd()) return;
  KillTimer(hwnd(), kTimerId);
  if (enabled_ && interval_ > 0) SetTimer(hwnd(), kTimerId, static_cast<UINT>(interval_), nullptr);
}

LRESULT Timer::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_TIMER && wp == kTimerId) {
    if (enabled_ && OnTimer) app_->Dispatch(OnTimer);
    return 0;
  }
  return Default(msg, wp, lp);
}

}  // namespace tq8::ui
