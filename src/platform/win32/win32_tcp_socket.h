#pragma once
#include <atomic>
#include <memory>
#include <mutex>

#include "platform/tcp_socket.h"
#include "platform/win32/unique_resource.h"

namespace morvalen::platform {

class Win32TcpSocket final : public TcpSocket {
 public:
  bool Connect(std::string_view host, int port, std::chrono::milliseconds timeout) override;
  SendStatus Send(std::string_view bytes, std::chrono::milliseconds stall_limit) override;
  SocketReceive Receive(std::size_t max, std::chrono::milliseconds timeout) override;
  void Close() override;
  void Shutdown() override;
  SocketError LastConnectError() const override { return last_error_; }
  std::string PeerAddress() const override { return peer_address_; }

 private:
  bool WaitSliced(SOCKET s, short events, std::chrono::milliseconds timeout) const;

  win32::UniqueSocket socket_;
  // The handle as Shutdown reads it from another thread, and whether it did.
  std::atomic<SOCKET> shared_{INVALID_SOCKET};
  std::atomic<bool> shut_down_{false};
  SocketError last_error_;
  std::string peer_address_;
};

// Starts Winsock for as long as it lives.
class Win32SocketFactory final : public SocketFactory {
 public:
  Win32SocketFactory();
  ~Win32SocketFactory() override;
  Win32SocketFactory(const Win32SocketFactory&) = delete;
  Win32SocketFactory& operator=(const Win32SocketFactory&) = delete;
  // Winsock starts with the first socket, not with the program: a program
  // that never connects does not load it.
  std::unique_ptr<TcpSocket> CreateSocket() override;

 private:
  std::once_flag start_;
  bool started_ = false;
};

}  // namespace morvalen::platform
