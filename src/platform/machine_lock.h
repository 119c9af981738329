#pragma once
// A named lock shared by every process of the machine, whatever Windows
// session it runs in: while one holds it, no other holder of the same name
// runs. The holder may take it again while it holds it. The lock goes when
// the last of its holders is destroyed, and the system drops it when the
// holding process ends.
#include <chrono>
#include <memory>
#include <string_view>

#include "platform/file_lock.h"

namespace morvalen::platform {

class MachineLocks {
 public:
  virtual ~MachineLocks() = default;
  // Takes the lock `name` (letters, digits and dots), waiting at most
  // `timeout` for another holder; nullptr when it was not taken.
  virtual std::unique_ptr<FileLock> Take(std::string_view name, std::chrono::milliseconds timeout) = 0;
};

}  // namespace morvalen::platform
