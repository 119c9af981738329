#pragma once
// The whole text of a window or control (WM_GETTEXT), as the Win32 API gives
// it, or in the ANSI code page of the core's texts (see wide_text.h).
#include <windows.h>

#include <string>
#include <string_view>

namespace morvalen::platform::win32 {

std::wstring WindowText(HWND window);
std::string WindowAnsiText(HWND window);
void SetWindowAnsiText(HWND window, std::string_view ansi);

}  // namespace morvalen::platform::win32
