#pragma once
// Window timers of the Win32 build.
#include <map>
#include <memory>

#include "approval/win32/message_window.h"
#include "approval/window_ports.h"

namespace morvalen::approval::win32 {

// SetTimer on a hidden window; each timer fires once per Start.
class Win32TimerFactory final : public TimerFactory {
 public:
  Win32TimerFactory();
  std::unique_ptr<WindowTimer> Create(std::function<void()> on_expiry) override;

  class Timer;

 private:
  friend class Timer;
  MessageWindow window_;
  std::map<UINT_PTR, Timer*> timers_;
  UINT_PTR next_id_ = 1;
};

}  // namespace morvalen::approval::win32
