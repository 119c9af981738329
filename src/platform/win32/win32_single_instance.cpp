#include "platform/win32/win32_single_instance.h"

#include "platform/win32/wide_text.h"

namespace morvalen::platform {

InstanceClaim Win32SingleInstance::Claim(std::string_view name) {
  const std::wstring wide_name = win32::AnsiToWide(name);
  win32::UniqueKernelHandle mapping(
      ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 1, wide_name.c_str()));
  // Read before any other call can overwrite it.
  const DWORD error = ::GetLastError();
  if (!mapping) return InstanceClaim::kFailed;
  // The handle then refers to the other process's object; dropping it leaves
  // that process's claim intact.
  if (error == ERROR_ALREADY_EXISTS) return InstanceClaim::kAlreadyRunning;
  held_.push_back(std::move(mapping));
  return InstanceClaim::kFirst;
}

}  // namespace morvalen::platform
