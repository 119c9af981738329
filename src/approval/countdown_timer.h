#pragma once
// The terminal's waits on the window thread (an answer, a quiet gap on the
// line) are countdowns: a timer of the event loop that fires once a start and
// is started anew by every start.
#include <chrono>
#include <functional>
#include <memory>

#include "platform/event_loop.h"

namespace morvalen::approval {

// A timer that disables itself before `on_expiry` runs, so it fires once per
// StartCountdown.
inline std::unique_ptr<platform::Timer> CountdownTimer(platform::EventLoop& loop, std::function<void()> on_expiry) {
  auto self = std::make_shared<platform::Timer*>(nullptr);
  std::unique_ptr<platform::Timer> timer = loop.CreateTimer([self, on_expiry = std::move(on_expiry)] {
    (*self)->SetEnabled(false);
    on_expiry();
  });
  *self = timer.get();
  return timer;
}

// Starts the countdown anew, whether or not it was running.
inline void StartCountdown(platform::Timer& timer, std::chrono::milliseconds interval) {
  timer.SetEnabled(false);
  timer.SetInterval(interval);
  timer.SetEnabled(true);
}

}  // namespace morvalen::approval
