#pragma once
// Event-driven TCP client sockets over WSAAsyncSelect: connect, data-arrival
// and close notifications arrive as messages of one hidden window on the UI
// thread and are handed to each socket's events. Requires WSAStartup.
//
// Each connection gets a message number of its own, taken in turn from a
// ring: a notification of a closed connection still waiting in the queue can
// never reach a later connection, even when the system hands that one the
// same socket handle.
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
  void OnSocketMessage(UINT message, WPARAM wparam, LPARAM lparam);
  void OnConnectFailedMessage(WPARAM wparam);
  // A message number no open connection uses.
  UINT NextMessage();

  struct Open {
    SOCKET handle;
    Socket* socket;
  };
  MessageWindow window_;
  std::map<UINT, Open> open_;             // connections with a live handle, by message number
  UINT next_message_;
  std::map<unsigned, Socket*> pending_;   // resolution failures to report, by ticket
  unsigned next_ticket_ = 1;
};

}  // namespace morvalen::approval::win32
