#pragma once
// Ending a program from outside: asking its top-level window to close and,
// when it stays, terminating the process that owns the window.
#include <chrono>

#include "platform/window_finder.h"

namespace morvalen::platform {

enum class TerminateOutcome {
  kNoProcess,   // the owning process could not be found or opened
  kTerminated,  // the process was terminated with exit code 0
  kFailed,      // the process was opened but refused to terminate
};

class ProcessControl {
 public:
  virtual ~ProcessControl() = default;
  // Sends the close request and waits at most `timeout` for the answer; a
  // window that does not respond (hung) is given up on at once.
  virtual void RequestClose(WindowHandle window, std::chrono::milliseconds timeout) = 0;
  virtual bool WindowExists(WindowHandle window) const = 0;
  virtual TerminateOutcome TerminateOwner(WindowHandle window) = 0;
};

}  // namespace morvalen::platform
