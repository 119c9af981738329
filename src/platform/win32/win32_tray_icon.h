#pragma once
// The notification-area icon through Shell_NotifyIcon, with the terminal's
// ANSI icon record in its original (first-version) layout: the fields up to a
// 64-byte tip. That record is 88 bytes in a 32-bit program and 104 bytes in
// this 64-bit one, where handles are eight bytes wide.
#include <winsock2.h>
#include <windows.h>
#include <shellapi.h>

#include "platform/tray_icon.h"

namespace morvalen::platform {

class Win32TrayIcon final : public TrayIcon {
 public:
  static constexpr UINT kCallbackMessage = WM_MOUSEMOVE;  // 512
  static constexpr size_t kTipBytes = 64;

  bool Add(std::uintptr_t window, std::string_view tip, std::uintptr_t icon) override;
  bool Remove() override;

  const NOTIFYICONDATAA& record() const { return record_; }

 private:
  NOTIFYICONDATAA record_{};
};

}  // namespace morvalen::platform
