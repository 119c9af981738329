#pragma once
// The event loop on a message-only window of the main thread: timers are
// SetTimer timers of that window, Invoke is SendMessage and Post is
// PostMessage to it, so everything runs in the thread's own message loop.
#include <atomic>
#include <map>
#include <memory>

#include "platform/event_loop.h"
#include "platform/win32/unique_resource.h"

namespace morvalen::platform {

class Win32EventLoop final : public EventLoop {
 public:
  // Creates the window: the constructing thread is the main thread.
  Win32EventLoop();
  ~Win32EventLoop() override;
  Win32EventLoop(const Win32EventLoop&) = delete;
  Win32EventLoop& operator=(const Win32EventLoop&) = delete;

  std::unique_ptr<Timer> CreateTimer(Task on_tick) override;
  void Post(Task task) override;
  bool Invoke(const Task& task) override;
  void Run() override;
  void Quit() override;
  void WaitServingInvokes(const std::function<bool()>& done) override;
  void Close() override;

  // The message-only window (for tests and the views that share it).
  HWND window() const { return window_.get(); }

 private:
  class WindowTimer;
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  void OnTimer(UINT_PTR id);
  void DropPosted();

  win32::UniqueWindow window_;
  DWORD main_thread_ = 0;
  std::map<UINT_PTR, Task> timer_tasks_;  // main thread only
  UINT_PTR next_timer_id_ = 1;
  std::atomic<bool> closed_{false};
  std::atomic<bool> quit_{false};
};

}  // namespace morvalen::platform
