/*
 * Declares the Win32 adapter that closes windows, checks that a window exists, and ends a window's
 * owning process.
 */
#pragma once
#include "platform/process_control.h"

namespace morvalen::platform {

class Win32ProcessControl final : public ProcessControl {
 public:
  void RequestClose(WindowHandle window, std::chrono::milliseconds timeout) override;
  bool WindowExists(WindowHandle window) const override;
  TerminateOutcome TerminateOwner(WindowHandle window) override;
};

}  // namespace morvalen::platform
