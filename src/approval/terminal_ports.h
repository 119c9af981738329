#pragma once
// The operating-system services of the card terminal. Its code takes this by
// reference; tests hand it fakes, the program the real adapters.
#include "approval/cipher_library.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/tcp_socket.h"
#include "platform/tray_icon.h"

namespace morvalen::approval {

struct TerminalPorts {
  platform::FileSystem& files;
  const platform::Clock& clock;
  platform::SocketFactory& sockets;
  platform::TrayIcon& tray;
  CipherLibrary& cipher;
};

}  // namespace morvalen::approval
