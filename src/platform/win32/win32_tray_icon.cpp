#include "platform/win32/win32_tray_icon.h"

#include <algorithm>
#include <cstring>

namespace morvalen::platform {

bool Win32TrayIcon::Add(std::uintptr_t window, std::string_view tip, std::uintptr_t icon) {
  record_ = NOTIFYICONDATAA{};
  record_.cbSize = NOTIFYICONDATAA_V1_SIZE;
  record_.hWnd = reinterpret_cast<HWND>(window);
  // The icon handle doubles as the icon's identifier, so every add of the same
  // window names the same icon.
  record_.uID = static_cast<UINT>(icon);
  record_.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  record_.uCallbackMessage = kCallbackMessage;
  record_.hIcon = reinterpret_cast<HICON>(icon);
  size_t n = std::min(tip.size(), kTipBytes - 1);
  std::memcpy(record_.szTip, tip.data(), n);
  return ::Shell_NotifyIconA(NIM_ADD, &record_) != FALSE;
}

bool Win32TrayIcon::Remove() {
  if (record_.cbSize == 0) return false;
  return ::Shell_NotifyIconA(NIM_DELETE, &record_) != FALSE;
}

}  // namespace morvalen::platform
