#pragma once
// A taken mutex as a lock: released when the holder goes.
#include <windows.h>

#include <chrono>
#include <memory>

#include "platform/file_lock.h"
#include "platform/win32/unique_resource.h"

namespace morvalen::platform::win32 {

class MutexHolder final : public FileLock {
 public:
  explicit MutexHolder(UniqueKernelHandle mutex) : mutex_(std::move(mutex)) {}
  // A mutex is owned by the thread that took it; the holder lives on the
  // taking thread.
  ~MutexHolder() override { ::ReleaseMutex(mutex_.get()); }

 private:
  UniqueKernelHandle mutex_;
};

// Waits at most `timeout` for `mutex`; nullptr when it was not taken.
// WAIT_ABANDONED: the last holder ended without releasing; what the mutex
// guards is only ever replaced in one step, so carry on.
inline std::unique_ptr<FileLock> TakeMutex(UniqueKernelHandle mutex, std::chrono::milliseconds timeout) {
  if (!mutex) return nullptr;
  DWORD wait = ::WaitForSingleObject(mutex.get(), static_cast<DWORD>(timeout.count()));
  if (wait != WAIT_OBJECT_0 && wait != WAIT_ABANDONED) return nullptr;
  return std::make_unique<MutexHolder>(std::move(mutex));
}

}  // namespace morvalen::platform::win32
