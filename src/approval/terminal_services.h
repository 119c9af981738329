#pragma once
// Everything the terminal's windows are given: the telegram routines'
// services and the window services. The program hands the real adapters,
// tests hand fakes.
#include <string>
#include <string_view>

#include "approval/cipher_library.h"
#include "approval/window_ports.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/file_system.h"
#include "platform/machine_lock.h"
#include "platform/message_boxes.h"
#include "platform/shell_start.h"
#include "platform/tray_icon.h"

namespace morvalen::approval {

struct TerminalServices {
  platform::FileSystem& files;
  const platform::Clock& clock;
  CipherLibrary& cipher;
  AsyncSocketFactory& sockets;
  platform::EventLoop& loop;  // its timers
  platform::MessageBoxes& messages;
  Printer& printer;
  platform::ShellStart& shell;
  platform::TrayIcon& tray;
  platform::MachineLocks& locks;
};

// A modal notice with an OK button over the terminal's active window; returns
// when the operator closed it. Texts are ANSI.
inline void ShowNotice(platform::MessageBoxes& boxes, std::string_view text, std::string_view title,
                       platform::MessageBoxIcon icon) {
  boxes.Show({.text = std::string(text),
              .caption = std::string(title),
              .icon = icon,
              .buttons = platform::MessageBoxButtons::kOk,
              .owner = 0,
              .placement = platform::MessageBoxPlacement::kOverActiveWindow});
}

}  // namespace morvalen::approval
