#pragma once
// TCP client socket port: one outgoing connection at a time, every wait
// bounded by the caller's time-out. Bytes are passed through unchanged.
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace morvalen::platform {

struct SocketReceive {
  enum class Status { kData, kTimeout, kClosed };
  Status status = Status::kClosed;
  std::string bytes;  // set when status is kData
};

class TcpSocket {
 public:
  virtual ~TcpSocket() = default;
  // Closes any earlier connection first. False when the host cannot be
  // resolved or does not accept within the time-out.
  virtual bool Connect(std::string_view host, int port, std::chrono::milliseconds timeout) = 0;
  // Sends every byte; false when the connection fails on the way.
  virtual bool Send(std::string_view bytes) = 0;
  // Waits up to `timeout` and returns what has arrived (at most `max` bytes);
  // kClosed when the peer closed or the connection failed.
  virtual SocketReceive Receive(std::size_t max, std::chrono::milliseconds timeout) = 0;
  virtual void Close() = 0;
};

class SocketFactory {
 public:
  virtual ~SocketFactory() = default;
  virtual std::unique_ptr<TcpSocket> CreateSocket() = 0;
};

}  // namespace morvalen::platform
