#pragma once
// An event loop for tests of code that uses its timers: nothing runs by itself.
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "platform/event_loop.h"

namespace morvalen::platform::testing {

// A timer of the loop that fires when the test says so.
class ManualTimer final : public Timer {
 public:
  explicit ManualTimer(std::function<void()> on_tick) : on_tick_(std::move(on_tick)) {}
  void SetInterval(std::chrono::milliseconds value) override { interval = value; }
  std::chrono::milliseconds Interval() const override { return interval; }
  void SetEnabled(bool enabled) override { running = enabled; }
  bool Enabled() const override { return running; }
  // The interval has passed (only a running timer fires).
  void Fire() {
    if (running) on_tick_();
  }
  std::chrono::milliseconds interval{0};
  bool running = false;

 private:
  std::function<void()> on_tick_;
};

// An event loop whose timers fire when the test says so; tasks handed over
// run at once.
class ManualEventLoop final : public EventLoop {
 public:
  std::unique_ptr<Timer> CreateTimer(Task on_tick) override {
    auto timer = std::make_unique<ManualTimer>(std::move(on_tick));
    timers.push_back(timer.get());
    return timer;
  }
  void Post(Task task) override { task(); }
  bool Invoke(const Task& task) override {
    task();
    return true;
  }
  void Run() override {}
  void Quit() override {}
  void WaitServingInvokes(const std::function<bool()>&) override {}
  void Close() override {}
  std::vector<ManualTimer*> timers;  // in order of creation, owned by their users
};

}  // namespace morvalen::platform::testing
