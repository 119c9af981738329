#include "platform/win32/win32_machine_locks.h"

#include <windows.h>
#include <sddl.h>

#include <string>

#include "platform/win32/unique_resource.h"

namespace morvalen::platform {
namespace {

class MutexHolder final : public FileLock {
 public:
  explicit MutexHolder(win32::UniqueKernelHandle mutex) : mutex_(std::move(mutex)) {}
  // A mutex is owned by the thread that took it; the holder lives on the
  // taking thread.
  ~MutexHolder() override { ::ReleaseMutex(mutex_.get()); }

 private:
  win32::UniqueKernelHandle mutex_;
};

// The creator's default security would shut out the users of other sessions:
// everyone may wait on the mutex and release what they took, nothing more.
HANDLE CreateSharedMutex(const std::wstring& name) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(A;;0x00100001;;;WD)", SDDL_REVISION_1,
                                                              &descriptor, nullptr)) {
    return nullptr;
  }
  SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
  HANDLE mutex = ::CreateMutexW(&attributes, FALSE, name.c_str());
  ::LocalFree(descriptor);
  // Created by another user with its own rights: open it for what we need.
  if (!mutex && ::GetLastError() == ERROR_ACCESS_DENIED)
    mutex = ::OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, name.c_str());
  return mutex;
}

}  // namespace

std::unique_ptr<FileLock> Win32MachineLocks::Take(std::string_view name, std::chrono::milliseconds timeout) {
  win32::UniqueKernelHandle mutex(CreateSharedMutex(L"Global\\Morvalen." + std::wstring(name.begin(), name.end())));
  if (!mutex) return nullptr;
  // WAIT_ABANDONED: the last holder ended without releasing; what it guarded
  // is only ever replaced in one step, so carry on.
  DWORD wait = ::WaitForSingleObject(mutex.get(), static_cast<DWORD>(timeout.count()));
  if (wait != WAIT_OBJECT_0 && wait != WAIT_ABANDONED) return nullptr;
  return std::make_unique<MutexHolder>(std::move(mutex));
}

}  // namespace morvalen::platform
