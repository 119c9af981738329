/*
 * Runs the event loop on a message-only window created on the constructing thread; the window
 * procedure finds the loop through the window's user data. Timer ticks, posted tasks, cross-thread
 * invokes and quit requests all arrive as messages to that window and run inside Run's GetMessage
 * loop or inside WaitServingInvokes. Post hands over a heap-allocated task that the message then
 * owns, while Invoke from another thread blocks until the main thread has run the task. After
 * Close, later posts and invokes are refused, and tasks already queued are freed without running.
 */
#include "platform/win32/win32_event_loop.h"

#include <algorithm>

namespace morvalen::platform {
namespace {

constexpr wchar_t kWindowClass[] = L"MorvalenEventLoop";
constexpr UINT kInvokeMessage = WM_APP + 1;  // lparam: const Task*
constexpr UINT kPostMessage = WM_APP + 2;    // lparam: Task* owned by the message
constexpr UINT kQuitMessage = WM_APP + 3;
// How often WaitServingInvokes looks at its condition when nothing wakes it.
constexpr DWORD kRecheckMs = 5;

// The class is registered for the executable's module, and the constructor creates its window by
// the same class name.
void RegisterWindowClass(WNDPROC procedure) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = ::GetModuleHandleW(nullptr);
  window_class.lpszClassName = kWindowClass;
  ::RegisterClassExW(&window_class);  // fails harmlessly when already registered
}

// Runs a handed-over task; nothing it throws may leave the window procedure.
void RunGuarded(const EventLoop::Task& task) {
  try {
    task();
  } catch (...) {
  }
}

}  // namespace

// Wraps one SetTimer id on the loop window; the tick task lives in the loop's timer_tasks_ under
// that id, and WM_TIMER routes to OnTimer. A new timer is disabled with a 1000 ms interval, and
// destroying it kills the system timer.
class Win32EventLoop::WindowTimer final : public Timer {
 public:
  WindowTimer(HWND window, UINT_PTR id) : window_(window), id_(id) {}
  ~WindowTimer() override { SetEnabled(false); }
  void SetInterval(std::chrono::milliseconds interval) override {
    // A request below the system minimum, such as 0 ms, is stored as USER_TIMER_MINIMUM.
    interval_ = std::max<std::chrono::milliseconds::rep>(interval.count(), USER_TIMER_MINIMUM);
    if (enabled_) ::SetTimer(window_, id_, static_cast<UINT>(interval_), nullptr);  // restarts the interval
  }
  std::chrono::milliseconds Interval() const override { return std::chrono::milliseconds(interval_); }
  void SetEnabled(bool enabled) override {
    // Repeating the current state does nothing, so enabling twice does not restart the interval
    // and disabling twice does not call KillTimer again.
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (enabled) {
      ::SetTimer(window_, id_, static_cast<UINT>(interval_), nullptr);
    } else {
      ::KillTimer(window_, id_);
    }
  }
  bool Enabled() const override { return enabled_; }

 private:
  HWND window_;
  UINT_PTR id_;
  std::chrono::milliseconds::rep interval_ = 1000;
  bool enabled_ = false;
};

// The constructing thread's id is what Invoke compares against to decide whether it may run a task
// directly.
Win32EventLoop::Win32EventLoop() : main_thread_(::GetCurrentThreadId()) {
  RegisterWindowClass(&Win32EventLoop::WindowProc);
  // HWND_MESSAGE makes the window message-only and invisible. Messages that arrive before the loop
  // pointer is stored in user data fall through to DefWindowProc.
  window_.reset(::CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  ::GetModuleHandleW(nullptr), nullptr));
  ::SetWindowLongPtrW(window_.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

// Close comes first, so anything still dispatched sees closed_. DropPosted then frees the queued
// tasks, and clearing the user data sends later messages to DefWindowProc.
Win32EventLoop::~Win32EventLoop() {
  Close();
  DropPosted();
  ::SetWindowLongPtrW(window_.get(), GWLP_USERDATA, 0);
  window_.reset();
}

// Ids start at 1 and only grow. The loop keeps the task and the returned timer holds only the id.
std::unique_ptr<Timer> Win32EventLoop::CreateTimer(Task on_tick) {
  UINT_PTR id = next_timer_id_++;
  timer_tasks_[id] = std::move(on_tick);
  return std::make_unique<WindowTimer>(window_.get(), id);
}

void Win32EventLoop::Post(Task task) {
  if (closed_) return;
  auto owned = std::make_unique<Task>(std::move(task));
  // Ownership is released only once the post succeeds; after that, WindowProc or DropPosted
  // deletes the task. If the post fails, the unique_ptr still frees it.
  if (::PostMessageW(window_.get(), kPostMessage, 0, reinterpret_cast<LPARAM>(owned.get()))) owned.release();
}

// The task goes by address, and this call blocks until the main thread has handled it, so the
// reference stays valid while the main thread uses it.
bool Win32EventLoop::Invoke(const Task& task) {
  if (closed_) return false;
  if (::GetCurrentThreadId() == main_thread_) {
    task();
    return true;
  }
  // SendMessageTimeout instead of SendMessage, so that a waiting invoker
  // notices Close even when the main thread no longer takes messages.
  for (;;) {
    DWORD_PTR result = 0;
    if (::SendMessageTimeoutW(window_.get(), kInvokeMessage, 0, reinterpret_cast<LPARAM>(&task), SMTO_NORMAL, 100,
                              &result) != 0) {
      // WindowProc returns 1 when it ran the task and 0 when it found the loop closed.
      return result == 1;
    }
    if (closed_) return false;
  }
}

// quit_ is reset so that Run can be entered again after Quit. The loop ends on quit_, on closed_,
// or when GetMessage returns 0 for WM_QUIT or -1 for an error.
void Win32EventLoop::Run() {
  quit_ = false;
  MSG message;
  while (!quit_ && !closed_ && ::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

// Quit posts a message instead of setting quit_ directly, so that Run wakes from GetMessage; the
// flag is set when the message is dispatched.
void Win32EventLoop::Quit() { ::PostMessageW(window_.get(), kQuitMessage, 0, 0); }

void Win32EventLoop::WaitServingInvokes(const std::function<bool()>& done) {
  // done is checked before the first wait, so a condition that already holds returns at once.
  while (!done()) {
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, kRecheckMs, QS_SENDMESSAGE);
    MSG message;
    // Peeking delivers the messages other threads sent; posted ones stay queued.
    ::PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

// closed_ is atomic so that an Invoke waiting on another thread sees it between timeouts. The
// posted quit message wakes a blocked Run.
void Win32EventLoop::Close() {
  closed_ = true;
  if (window_) ::PostMessageW(window_.get(), kQuitMessage, 0, 0);
}

// Removes only this window's kPostMessage messages and deletes their tasks unrun; other messages
// stay queued. PeekMessage reads the calling thread's queue.
void Win32EventLoop::DropPosted() {
  MSG message;
  while (::PeekMessageW(&message, window_.get(), kPostMessage, kPostMessage, PM_REMOVE))
    delete reinterpret_cast<Task*>(message.lParam);
}

void Win32EventLoop::OnTimer(UINT_PTR id) {
  auto it = timer_tasks_.find(id);
  if (it == timer_tasks_.end()) return;
  // Calling a copy keeps the callable alive even if the tick changes timer_tasks_ during the call.
  Task tick = it->second;  // the tick may destroy timers
  RunGuarded(tick);
}

LRESULT CALLBACK Win32EventLoop::WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* loop = reinterpret_cast<Win32EventLoop*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (loop == nullptr) return ::DefWindowProcW(window, message, wparam, lparam);
  switch (message) {
    case kInvokeMessage:
      // Returning 0 tells the waiting Invoke that the task did not run.
      if (loop->closed_) return 0;
      RunGuarded(*reinterpret_cast<const Task*>(lparam));
      return 1;
    case kPostMessage: {
      // Ownership is taken at once, so the task is freed whether it runs or is skipped after
      // Close.
      std::unique_ptr<Task> task(reinterpret_cast<Task*>(lparam));
      if (!loop->closed_) RunGuarded(*task);
      return 0;
    }
    case kQuitMessage:
      loop->quit_ = true;
      return 0;
    case WM_TIMER:
      loop->OnTimer(wparam);
      return 0;
    default:
      return ::DefWindowProcW(window, message, wparam, lparam);
  }
}

}  // namespace morvalen::platform
