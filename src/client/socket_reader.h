#pragma once
// The reading side of the connection: lines up to LF (a CR before it
// dropped), exact byte counts, and the bytes that arrived beyond what was
// asked kept for the next read, also across receive steps.
//
// Used by the receive thread only. Every read waits at most `idle_limit`
// for the next bytes (kWaitForever: as long as it takes) and throws when the
// connection ends, the wait runs out or a line grows beyond kMaxLineBytes.
#include <chrono>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/tcp_socket.h"

namespace morvalen::client {

// The connection ended while a read waited for bytes.
class ConnectionClosed : public std::runtime_error {
 public:
  ConnectionClosed() : std::runtime_error("Connection Closed Gracefully.") {}
};
// No byte arrived within the idle limit.
class ReadTimedOut : public std::runtime_error {
 public:
  ReadTimedOut() : std::runtime_error("Read timed out.") {}
};
// A line without LF beyond the limit.
class LineTooLong : public std::runtime_error {
 public:
  LineTooLong() : std::runtime_error("Line too long.") {}
};

// No line of this protocol comes near this; a peer that sends more without a
// line feed is not followed further.
inline constexpr std::size_t kMaxLineBytes = 1 << 20;
// Bytes asked from the socket per call for lines, and for exact reads.
inline constexpr std::size_t kReadChunk = 64 * 1024;
inline constexpr std::size_t kExactChunk = 1024 * 1024;

class SocketReader {
 public:
  // Progress of an exact read: bytes of it received so far.
  using Progress = std::function<void(std::int64_t received)>;
  // Takes the bytes of an exact read as they arrive.
  using Consumer = std::function<void(std::string_view bytes)>;

  void Attach(platform::TcpSocket* socket) {
    socket_ = socket;
    buffer_.clear();
    start_ = 0;
  }

  std::string ReadLn(std::chrono::milliseconds idle_limit);
  // Hands exactly `count` bytes to `consume` in pieces of at most
  // kExactChunk as they arrive, then reports the progress; the bytes after
  // them stay for the next read. Memory in use is one piece, whatever the
  // count.
  void ReadExact(std::uint64_t count, const Consumer& consume, std::chrono::milliseconds idle_limit,
                 const Progress& progress);

  std::size_t Buffered() const { return buffer_.size() - start_; }
  // True when bytes are there to be read now (kept for the next read);
  // never waits.
  bool DataWaiting();

 private:
  // One receive appended to the buffer.
  void Fill(std::chrono::milliseconds idle_limit);
  platform::TcpSocket* socket_ = nullptr;
  std::string buffer_;
  std::size_t start_ = 0;
  std::string piece_;  // an exact read's bytes on their way to the consumer
};

}  // namespace morvalen::client
