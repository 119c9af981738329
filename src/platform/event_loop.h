#pragma once
// The main thread's event loop and its timers.
//
// The main thread runs Run(); window updates, timer events and everything the
// receive thread hands over are carried out there, one at a time. Another
// thread reaches the main thread through Post (carried out later, in the
// order posted) or Invoke (the caller waits until it is done, so one
// thread's invokes run in their order). An Invoke may run before tasks posted
// earlier (Win32 delivers sent messages first): a thread that needs its
// changes in order hands all of them over with Invoke.
//
// Timers behave like window timers: while enabled a timer fires every
// interval on the main thread; enabling a disabled timer or changing the
// interval starts the interval anew; enabling an enabled one changes nothing.
#include <chrono>
#include <functional>
#include <memory>

namespace morvalen::platform {

class Timer {
 public:
  virtual ~Timer() = default;
  // Main thread only.
  virtual void SetInterval(std::chrono::milliseconds interval) = 0;
  virtual std::chrono::milliseconds Interval() const = 0;
  virtual void SetEnabled(bool enabled) = 0;
  virtual bool Enabled() const = 0;
};

class EventLoop {
 public:
  using Task = std::function<void()>;
  virtual ~EventLoop() = default;

  // Main thread only. The timer starts disabled, with an interval of 1000 ms;
  // it must not outlive the loop.
  virtual std::unique_ptr<Timer> CreateTimer(Task on_tick) = 0;

  // Any thread: the task runs on the main thread after what was handed over before it.
  virtual void Post(Task task) = 0;
  // Any thread: runs the task on the main thread and waits for it; on the
  // main thread itself the task runs at once. False, without running it,
  // once the loop is closed.
  virtual bool Invoke(const Task& task) = 0;

  // Main thread: carries out tasks and timer events until Quit.
  virtual void Run() = 0;
  // Any thread: makes Run return after the event in hand.
  virtual void Quit() = 0;
  // Main thread, outside Run: waits until done() holds, carrying out only
  // the tasks other threads Invoke meanwhile (no timers, no posted tasks),
  // so that a thread being joined cannot wait for the main thread forever.
  virtual void WaitServingInvokes(const std::function<bool()>& done) = 0;
  // Any thread: from now on Invoke returns false at once and waiting
  // invokers are released; Run returns. For shutting down.
  virtual void Close() = 0;
};

}  // namespace morvalen::platform
