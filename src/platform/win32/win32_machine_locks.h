#pragma once
// Machine-wide locks of the Windows build: named mutexes in the global
// namespace, so that programs in two sessions of one PC share them. Windows
// hands an abandoned mutex to the next waiter, so a crashed holder never
// blocks the others.
#include "platform/machine_lock.h"

namespace morvalen::platform {

class Win32MachineLocks final : public MachineLocks {
 public:
  std::unique_ptr<FileLock> Take(std::string_view name, std::chrono::milliseconds timeout) override;
};

}  // namespace morvalen::platform
