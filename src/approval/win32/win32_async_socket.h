#pragma once
// Event-driven TCP client sockets over WSAAsyncSelect: connect, data-arrival
// and close notifications arrive as messages of one hidden window on the UI
// thread and are handed to each socket's events. Requires WSAStartup.
#include <map>
#include <memory>

#include "approval/win32/message_window.h"
#include "approval/window_ports.h"

namespace morvalen::approval::win32 {

class Win32AsyncSocketFactory final : public AsyncSocketFactory {
 public:
  Win32AsyncSocketFactory();
  std::unique_ptr<AsyncSocket> Create(AsyncSocketEvents& events) override;

  class Socket;

 private:
  friend class Socket;
  void OnSocketMessage(WPARAM wparam, LPARAM lparam);
  void OnConnectFailedMessage(WPARAM wparam);

  MessageWindow window_;
  std::map<SOCKET, Socket*> open_;        // sockets with a live handle
  std::map<unsigned, Socket*> pending_;   // resolution failures to report, by ticket
  unsigned next_ticket_ = 1;
};

}  // namespace morvalen::approval::win32
