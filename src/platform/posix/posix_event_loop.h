#pragma once
// The event loop on a condition variable: the thread that calls Run is the
// main thread; timers are kept in the loop and fire on that thread.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "platform/event_loop.h"

namespace morvalen::platform {

class PosixEventLoop final : public EventLoop {
 public:
  // The constructing thread is the main thread until Run is called elsewhere.
  PosixEventLoop();
  ~PosixEventLoop() override;
  PosixEventLoop(const PosixEventLoop&) = delete;
  PosixEventLoop& operator=(const PosixEventLoop&) = delete;

  std::unique_ptr<Timer> CreateTimer(Task on_tick) override;
  void Post(Task task) override;
  bool Invoke(const Task& task) override;
  void Run() override;
  void Quit() override;
  void WaitServingInvokes(const std::function<bool()>& done) override;
  void Close() override;

 private:
  class LoopTimer;
  using SteadyTime = std::chrono::steady_clock::time_point;
  struct TimerState {
    Task on_tick;
    std::chrono::milliseconds interval{1000};
    bool enabled = false;
    SteadyTime due{};
  };
  struct Queued {
    Task task;                // posted: owned here
    const Task* invoked = nullptr;  // invoked: owned by the waiting caller
    bool* done = nullptr;
  };

  bool OnMainThread() const;
  void RunQueued(std::unique_lock<std::mutex>& lock, bool invokes_only);
  bool FireDueTimer(std::unique_lock<std::mutex>& lock);
  SteadyTime NextDue() const;

  // Timer calls come from the main thread; the states live under mutex_.
  void TimerSetInterval(int id, std::chrono::milliseconds interval);
  std::chrono::milliseconds TimerInterval(int id) const;
  void TimerSetEnabled(int id, bool enabled);
  bool TimerEnabled(int id) const;
  void TimerRemove(int id);

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable finished_;  // an invoked task is done, or the loop closed
  std::deque<Queued> queue_;
  std::map<int, TimerState> timers_;
  int next_timer_id_ = 1;
  bool quit_ = false;
  bool closed_ = false;
  std::atomic<std::thread::id> main_thread_;
};

}  // namespace morvalen::platform
