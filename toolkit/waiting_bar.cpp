#include "toolkit/waiting_bar.h"

#include <algorithm>

namespace tq8::ui {
namespace {

constexpr wchar_t kWaitingBarClass[] = L"tq8.WaitingBar";
constexpr UINT_PTR kStepTimer = 1;

}  // namespace

void WaitingBar::Create(Container& parent, const WaitingBarArgs& args) {
  RegisterClassOnce(kWaitingBarClass);
  ground_ = args.ground;
  from_ = args.blockFrom;
  to_ = args.blockTo;
  blockWidth_ = Scale(args.blockWidth);
  step_ = std::max(1, Scale(args.stepPx));
  tickMs_ = args.tickMs;
  CreateOwn(kWaitingBarClass, 0, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, L"", ScaleRect(args.bounds),
            parent.ContainerHandle());
  Attach(parent, nullptr);
  SetRunning(args.running);
}

void WaitingBar::SetRunning(bool running) {
  running_ = running;
  if (!hwnd()) return;
  if (running_)
    SetTimer(hwnd(), kStepTimer, static_cast<UINT>(tickMs_), nullptr);
  else
    KillTimer(hwnd(), kStepTimer);
}

void WaitingBar::Step() {
  RECT client{};
  GetClientRect(hwnd(), &client);
  const int travel = std::max(0, static_cast<int>(client.right) - blockWidth_);
  offset_ += direction_ * step_;
  if (offset_ >= travel) {
    offset_ = travel;
    direction_ = -1;
  } else if (offset_ <= 0) {
    offset_ = 0;
    direction_ = 1;
  }
  InvalidateRect(hwnd(), nullptr, FALSE);
}

WaitingBar::Layout WaitingBar::ComputeLayout(const RECT& client) const {
  Layout l{};
  l.ground = client;
  l.block = RECT{client.left + offset_, client.top,
                 std::min<LONG>(client.left + offset_ + blockWidth_, client.right), client.bottom};
  return l;
}

void WaitingBar::PaintContent(HDC dc) {
  RECT client{};
  GetClientRect(hwnd(), &client);
  const Layout l = ComputeLayout(client);
  FillSolid(dc, l.ground, ground_);
  // The light end of the block leads in the direction it moves.
  if (direction_ > 0)
    FillGradient(dc, l.block, to_, from_, false);
  else
    FillGradient(dc, l.block, from_, to_, false);
}

LRESULT WaitingBar::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT painted = 0;
  if (HandlePaintMessage(msg, wp, [this](HDC dc) { PaintContent(dc); }, &painted, true)) return painted;
  switch (msg) {
    case WM_TIMER:
      if (wp == kStepTimer && running_) Step();
      return 0;
    case WM_DESTROY:
      KillTimer(hwnd(), kStepTimer);
      return 0;
    default:
      return Default(msg, wp, lp);
  }
}

}  // namespace tq8::ui
