/*
 * Runs posted tasks, invoked tasks and timers on the thread that last called Run, with all state
 * under mutex_. Post queues a task it owns. Invoke queues pointers to the caller's task and done
 * flag, then blocks on finished_ until the loop sets the flag or Close runs. Each pass of Run
 * takes one queued item first, else fires one due timer, else sleeps on wake_ until the next due
 * time.
 */
#include "platform/posix/posix_event_loop.h"

#include <algorithm>

namespace morvalen::platform {
namespace {

// How often WaitServingInvokes looks at its condition when nothing wakes it.
constexpr std::chrono::milliseconds kRecheck{5};

}  // namespace

// Holds only an id, and every call takes the loop's lock. The destructor erases the timer state,
// so the handle must not outlive the loop.
class PosixEventLoop::LoopTimer final : public Timer {
 public:
  LoopTimer(PosixEventLoop& loop, int id) : loop_(loop), id_(id) {}
  ~LoopTimer() override { loop_.TimerRemove(id_); }
  void SetInterval(std::chrono::milliseconds interval) override { loop_.TimerSetInterval(id_, interval); }
  std::chrono::milliseconds Interval() const override { return loop_.TimerInterval(id_); }
  void SetEnabled(bool enabled) override { loop_.TimerSetEnabled(id_, enabled); }
  bool Enabled() const override { return loop_.TimerEnabled(id_); }

 private:
  PosixEventLoop& loop_;
  const int id_;
};

PosixEventLoop::PosixEventLoop() : main_thread_(std::this_thread::get_id()) {}

PosixEventLoop::~PosixEventLoop() { Close(); }

bool PosixEventLoop::OnMainThread() const { return std::this_thread::get_id() == main_thread_; }

std::unique_ptr<Timer> PosixEventLoop::CreateTimer(Task on_tick) {
  std::lock_guard lock(mutex_);
  int id = next_timer_id_++;
  // A new timer starts disabled with the 1000 ms default interval.
  timers_[id].on_tick = std::move(on_tick);
  return std::make_unique<LoopTimer>(*this, id);
}

void PosixEventLoop::Post(Task task) {
  std::lock_guard lock(mutex_);
  if (closed_) return;
  queue_.push_back({std::move(task), nullptr, nullptr});
  wake_.notify_all();
}

bool PosixEventLoop::Invoke(const Task& task) {
  std::unique_lock lock(mutex_);
  if (closed_) return false;
  // On the loop's own thread, waiting for the loop would never end, so the task runs here at once,
  // without the lock.
  if (OnMainThread()) {
    lock.unlock();
    task();
    return true;
  }
  // done and task live on this stack and the queued entry points at both, so the entry must be
  // gone before this returns; that is why it is erased when the loop closed first.
  bool done = false;
  queue_.push_back({nullptr, &task, &done});
  wake_.notify_all();
  finished_.wait(lock, [&] { return done || closed_; });
  if (!done) {
    // Closed before the main thread took it: it must not run any more.
    std::erase_if(queue_, [&](const Queued& q) { return q.done == &done; });
  }
  return done;
}

// The item is moved out and erased while still locked, so no other runner takes it. It runs
// unlocked so that it may post, invoke or quit. With invokes_only, posts stay queued in their
// order.
void PosixEventLoop::RunQueued(std::unique_lock<std::mutex>& lock, bool invokes_only) {
  auto it = invokes_only ? std::find_if(queue_.begin(), queue_.end(), [](const Queued& q) { return q.invoked; })
                         : queue_.begin();
  if (it == queue_.end()) return;
  Queued item = std::move(*it);
  queue_.erase(it);
  lock.unlock();
  if (item.invoked) {
    (*item.invoked)();
  } else {
    item.task();
  }
  lock.lock();
  // done is set under the lock, the same lock Invoke's wait predicate reads.
  if (item.done) {
    *item.done = true;
    finished_.notify_all();
  }
}

PosixEventLoop::SteadyTime PosixEventLoop::NextDue() const {
  // SteadyTime::max means no timer is enabled, and Run then waits without a limit.
  SteadyTime next = SteadyTime::max();
  for (const auto& [id, timer] : timers_)
    if (timer.enabled) next = std::min(next, timer.due);
  return next;
}

bool PosixEventLoop::FireDueTimer(std::unique_lock<std::mutex>& lock) {
  const SteadyTime now = std::chrono::steady_clock::now();
  for (auto& [id, timer] : timers_) {
    if (!timer.enabled || timer.due > now) continue;
    // The next due time is counted from now, not from the missed time, so a late loop gets no
    // burst of ticks.
    timer.due = now + timer.interval;
    // The tick is copied because it runs unlocked, where the timer may be removed.
    Task tick = timer.on_tick;
    lock.unlock();
    tick();
    lock.lock();
    // Only one timer fires per pass, so queued tasks get a turn between ticks.
    return true;
  }
  return false;
}

void PosixEventLoop::Run() {
  std::unique_lock lock(mutex_);
  main_thread_ = std::this_thread::get_id();
  // Cleared so that Run can be called again after an earlier Quit.
  quit_ = false;
  while (!quit_ && !closed_) {
    if (!queue_.empty()) {
      RunQueued(lock, false);
      continue;
    }
    if (FireDueTimer(lock)) continue;
    SteadyTime next = NextDue();
    if (next == SteadyTime::max()) {
      wake_.wait(lock);
    } else {
      wake_.wait_until(lock, next);
    }
  }
}

void PosixEventLoop::Quit() {
  std::lock_guard lock(mutex_);
  quit_ = true;
  wake_.notify_all();
}

// Serves only invoked tasks, leaving posts and timers alone, so a worker blocked in Invoke can
// finish. done is polled without the lock because nothing notifies when it changes.
void PosixEventLoop::WaitServingInvokes(const std::function<bool()>& done) {
  std::unique_lock lock(mutex_);
  for (;;) {
    lock.unlock();
    if (done()) return;
    lock.lock();
    if (std::any_of(queue_.begin(), queue_.end(), [](const Queued& q) { return q.invoked; })) {
      RunQueued(lock, true);
    } else {
      wake_.wait_for(lock, kRecheck);
    }
  }
}

void PosixEventLoop::Close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  // Posts are dropped, but invoked entries are kept; their waiting callers erase them once
  // finished_ wakes them.
  queue_.erase(std::remove_if(queue_.begin(), queue_.end(), [](const Queued& q) { return q.invoked == nullptr; }),
               queue_.end());
  wake_.notify_all();
  finished_.notify_all();
}

void PosixEventLoop::TimerSetInterval(int id, std::chrono::milliseconds interval) {
  std::lock_guard lock(mutex_);
  TimerState& timer = timers_.at(id);
  // Clamped to at least 1 ms, and the due time restarts from now.
  timer.interval = std::max(interval, std::chrono::milliseconds(1));
  timer.due = std::chrono::steady_clock::now() + interval;
  wake_.notify_all();
}

std::chrono::milliseconds PosixEventLoop::TimerInterval(int id) const {
  std::lock_guard lock(mutex_);
  return timers_.at(id).interval;
}

void PosixEventLoop::TimerSetEnabled(int id, bool enabled) {
  std::lock_guard lock(mutex_);
  TimerState& timer = timers_.at(id);
  if (timer.enabled == enabled) return;
  timer.enabled = enabled;
  // Re-enabling waits a full interval again.
  if (enabled) timer.due = std::chrono::steady_clock::now() + timer.interval;
  wake_.notify_all();
}

bool PosixEventLoop::TimerEnabled(int id) const {
  std::lock_guard lock(mutex_);
  return timers_.at(id).enabled;
}

void PosixEventLoop::TimerRemove(int id) {
  std::lock_guard lock(mutex_);
  timers_.erase(id);
}

}  // namespace morvalen::platform
