#pragma once
// The notification-area icon through Shell_NotifyIcon, with the terminal's
// 88-byte ANSI icon record (the original structure size that every shell
// version accepts).
#include <winsock2.h>
#include <windows.h>
#include <shellapi.h>

#include "platform/tray_icon.h"

namespace morvalen::platform {

class Win32TrayIcon final : public TrayIcon {
 public:
  static constexpr UINT kCallbackMessage = WM_MOUSEMOVE;  // 512

  bool Add(std::uintptr_t window, std::string_view tip, std::uintptr_t icon) override;
  bool Remove() override;

  const NOTIFYICONDATAA& record() const { return record_; }

 private:
  NOTIFYICONDATAA record_{};
};

}  // namespace morvalen::platform
