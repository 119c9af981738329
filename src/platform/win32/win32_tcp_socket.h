#pragma once
#include "platform/tcp_socket.h"
#include "platform/win32/unique_resource.h"

namespace morvalen::platform {

class Win32TcpSocket final : public TcpSocket {
 public:
  bool Connect(std::string_view host, int port, std::chrono::milliseconds timeout) override;
  bool Send(std::string_view bytes) override;
  SocketReceive Receive(std::size_t max, std::chrono::milliseconds timeout) override;
  void Close() override { socket_.reset(); }

 private:
  win32::UniqueSocket socket_;
};

// Starts Winsock for as long as it lives.
class Win32SocketFactory final : public SocketFactory {
 public:
  Win32SocketFactory();
  ~Win32SocketFactory() override;
  Win32SocketFactory(const Win32SocketFactory&) = delete;
  Win32SocketFactory& operator=(const Win32SocketFactory&) = delete;
  std::unique_ptr<TcpSocket> CreateSocket() override { return std::make_unique<Win32TcpSocket>(); }

 private:
  bool started_ = false;
};

}  // namespace morvalen::platform
