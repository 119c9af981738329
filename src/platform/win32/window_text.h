#pragma once
// The whole text of a window or control (WM_GETTEXT), as the Win32 API gives it.
#include <windows.h>

#include <string>

namespace morvalen::platform::win32 {

std::wstring WindowText(HWND window);

}  // namespace morvalen::platform::win32
