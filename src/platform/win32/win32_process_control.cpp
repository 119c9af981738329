#include "platform/win32/win32_process_control.h"

#include <windows.h>

#include "platform/win32/unique_resource.h"

namespace morvalen::platform {
namespace {

HWND ToHwnd(WindowHandle window) { return reinterpret_cast<HWND>(window); }

}  // namespace

// Only a live window is asked: a stale handle number such as 0xFFFF would
// otherwise address every top-level window at once.
void Win32ProcessControl::RequestClose(WindowHandle window, std::chrono::milliseconds timeout) {
  if (!::IsWindow(ToHwnd(window))) return;
  DWORD_PTR answer = 0;
  ::SendMessageTimeoutW(ToHwnd(window), WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG, static_cast<UINT>(timeout.count()),
                        &answer);
}

bool Win32ProcessControl::WindowExists(WindowHandle window) const { return ::IsWindow(ToHwnd(window)) != FALSE; }

TerminateOutcome Win32ProcessControl::TerminateOwner(WindowHandle window) {
  DWORD process_id = 0;
  if (::GetWindowThreadProcessId(ToHwnd(window), &process_id) == 0 || process_id == 0)
    return TerminateOutcome::kNoProcess;
  win32::UniqueKernelHandle process(
      ::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_TERMINATE, FALSE, process_id));
  if (!process) return TerminateOutcome::kNoProcess;
  return ::TerminateProcess(process.get(), 0) ? TerminateOutcome::kTerminated : TerminateOutcome::kFailed;
}

}  // namespace morvalen::platform
