#pragma once
// Everything the terminal's windows are given: the telegram routines'
// services and the window services. The program hands the real adapters,
// tests hand fakes.
#include "approval/cipher_library.h"
#include "approval/window_ports.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/machine_lock.h"
#include "platform/shell_start.h"
#include "platform/tray_icon.h"

namespace morvalen::approval {

struct TerminalServices {
  platform::FileSystem& files;
  const platform::Clock& clock;
  CipherLibrary& cipher;
  AsyncSocketFactory& sockets;
  TimerFactory& timers;
  MessageBoxes& messages;
  Printer& printer;
  platform::ShellStart& shell;
  platform::TrayIcon& tray;
  platform::MachineLocks& locks;
};

}  // namespace morvalen::approval
