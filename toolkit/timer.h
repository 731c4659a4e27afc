// A UI timer: ticks arrive through the message loop and run OnTimer through the dispatch point.
#pragma once

#include "toolkit/window.h"

namespace tq8::ui {

class Timer : public Component, private Window {
 public:
  ~Timer() override;
  // Starts ticking every intervalMs when enabled.
  void Create(Application& app, int intervalMs, bool enabled = true);

  int Interval() const { return interval_; }
  // Restarts the count with the new interval.
  void SetInterval(int intervalMs);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

  Handler OnTimer;

 private:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;
  void Restart();

  Application* app_ = nullptr;
  int interval_ = 1000;
  bool enabled_ = false;
};

}  // namespace tq8::ui
