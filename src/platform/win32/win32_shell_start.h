/*
 * Declares the Win32 adapter that starts files through the shell.
 */
#pragma once
#include "platform/shell_start.h"

namespace morvalen::platform {

class Win32ShellStart final : public ShellStart {
 public:
  std::int64_t Open(const ShellStartRequest& request) override;
};

}  // namespace morvalen::platform
