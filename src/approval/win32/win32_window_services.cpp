/*
 * Each Timer takes the next id from its factory and registers itself in timers_ under that id. The
 * hidden window's WM_TIMER handler looks up the id and calls Fire, which stops the timer before it
 * runs the callback.
 */
#include "approval/win32/win32_window_services.h"

namespace morvalen::approval::win32 {

class Win32TimerFactory::Timer final : public WindowTimer {
 public:
  Timer(Win32TimerFactory& owner, std::function<void()> on_expiry)
      : owner_(owner), id_(owner.next_id_++), on_expiry_(std::move(on_expiry)) {
    owner_.timers_[id_] = this;
  }
  ~Timer() override {
    Stop();
    // After this, a WM_TIMER already queued for the id finds nothing and is ignored.
    owner_.timers_.erase(id_);
  }
  void Start(std::chrono::milliseconds interval) override {
    ::SetTimer(owner_.window_.handle(), id_, static_cast<UINT>(interval.count()), nullptr);
  }
  void Stop() override { ::KillTimer(owner_.window_.handle(), id_); }
  void Fire() {
    // Stopping first makes each Start fire once; the callback may call Start again.
    Stop();
    on_expiry_();
  }

 private:
  Win32TimerFactory& owner_;
  UINT_PTR id_;
  std::function<void()> on_expiry_;
};

Win32TimerFactory::Win32TimerFactory() {
  window_.On(WM_TIMER, [this](WPARAM id, LPARAM) {
    auto found = timers_.find(id);
    if (found != timers_.end()) found->second->Fire();
  });
}

std::unique_ptr<WindowTimer> Win32TimerFactory::Create(std::function<void()> on_expiry) {
  return std::make_unique<Timer>(*this, std::move(on_expiry));
}

}  // namespace morvalen::approval::win32
