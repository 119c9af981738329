/*
 * Finds top-level windows by class or by title through FindWindowW. A null HWND comes back as
 * WindowHandle 0.
 */
#include "platform/win32/win32_window_finder.h"

#include <windows.h>

#include "platform/win32/wide_text.h"

namespace morvalen::platform {

WindowHandle Win32WindowFinder::FindByClass(std::string_view class_name) const {
  // The title is passed as null, so a window with any title matches.
  return reinterpret_cast<WindowHandle>(::FindWindowW(win32::AnsiToWide(class_name).c_str(), nullptr));
}

WindowHandle Win32WindowFinder::FindByTitle(std::string_view title) const {
  return reinterpret_cast<WindowHandle>(::FindWindowW(nullptr, win32::AnsiToWide(title).c_str()));
}

}  // namespace morvalen::platform
