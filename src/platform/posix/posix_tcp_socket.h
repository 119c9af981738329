/*
 * Declares the native TCP socket and a factory that makes a new one on each call. fd_ is -1 while
 * unconnected and is atomic because Shutdown may be called from another thread to end a blocked
 * Send or Receive; the destructor closes whatever is still open.
 */
#pragma once
#include <atomic>

#include "platform/tcp_socket.h"

namespace morvalen::platform {

class PosixTcpSocket final : public TcpSocket {
 public:
  PosixTcpSocket() = default;
  PosixTcpSocket(const PosixTcpSocket&) = delete;
  PosixTcpSocket& operator=(const PosixTcpSocket&) = delete;
  ~PosixTcpSocket() override { Close(); }

  bool Connect(std::string_view host, int port, std::chrono::milliseconds timeout) override;
  SendStatus Send(std::string_view bytes, std::chrono::milliseconds stall_limit) override;
  SocketReceive Receive(std::size_t max, std::chrono::milliseconds timeout) override;
  SocketReceive::Status ReceiveInto(char* buffer, std::size_t max, std::chrono::milliseconds timeout,
                                    std::size_t& received) override;
  void Close() override;
  void Shutdown() override;
  // Set only when Connect fails, and not cleared by a later success.
  SocketError LastConnectError() const override { return last_error_; }
  std::string PeerAddress() const override { return peer_address_; }

 private:
  // Read by Shutdown from any thread.
  std::atomic<int> fd_{-1};
  SocketError last_error_;
  std::string peer_address_;
};

class PosixSocketFactory final : public SocketFactory {
 public:
  std::unique_ptr<TcpSocket> CreateSocket() override { return std::make_unique<PosixTcpSocket>(); }
};

}  // namespace morvalen::platform
