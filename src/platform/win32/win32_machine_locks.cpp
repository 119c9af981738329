#include "platform/win32/win32_machine_locks.h"

#include <windows.h>
#include <sddl.h>

#include <string>

#include "platform/win32/mutex_holder.h"

namespace morvalen::platform {
namespace {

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
  return win32::TakeMutex(
      win32::UniqueKernelHandle(CreateSharedMutex(L"Global\\Morvalen." + std::wstring(name.begin(), name.end()))),
      timeout);
}

}  // namespace morvalen::platform
