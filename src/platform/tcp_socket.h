#pragma once
// TCP client socket port: one outgoing connection at a time, every wait
// bounded by the caller's time-out (or kWaitForever). Bytes are passed
// through unchanged.
//
// Threads: one thread connects, sends and closes; one other thread may
// receive. Shutdown() is the one call safe from any thread at any time: it
// ends the connection so that a Receive waiting in another thread returns
// kClosed at once. Close() frees the handle and requires that no other thread
// is inside Receive or Send any more.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace morvalen::platform {

struct SocketReceive {
  enum class Status { kData, kTimeout, kClosed };
  Status status = Status::kClosed;
  std::string bytes;  // set when status is kData
};

// Why the last Connect failed. The message is worded as on Windows and may
// span two lines ("Socket Error # 10061\r\nConnection refused."); both builds
// give the same texts.
struct SocketError {
  std::string class_name;  // "EIdSocketError"
  std::string message;
  int code = 0;  // the Windows Sockets error number (10061 refused, 10060 timed out, 11001 host not found)
};

inline constexpr std::string_view kSocketErrorClass = "EIdSocketError";
inline constexpr int kConnectionRefused = 10061;
inline constexpr int kConnectionTimedOut = 10060;
inline constexpr int kHostNotFound = 11001;

// "Socket Error # " + code + CR LF + the wording of the code.
SocketError MakeSocketError(int code);

// "a.b.c.d" of an IPv4 address given as its four bytes in network order.
std::string DottedAddress(const unsigned char (&bytes)[4]);

// A Receive time-out or Send stall limit that never runs out; as a Connect
// time-out, no limit of ours: the system's own connect time-out applies.
inline constexpr std::chrono::milliseconds kWaitForever{-1};

// The wait for a Connect with a stored connect time-out in milliseconds:
// 0 or less sets no limit of ours (kWaitForever).
inline std::chrono::milliseconds ConnectWait(std::int64_t stored_ms) {
  return stored_ms > 0 ? std::chrono::milliseconds(stored_ms) : kWaitForever;
}

enum class SendStatus {
  kSent,     // every byte left
  kStalled,  // no byte could leave within the stall limit: the peer stopped reading
  kFailed,   // the connection failed, was shut down or is not there
};

class TcpSocket {
 public:
  virtual ~TcpSocket() = default;
  // Closes any earlier connection first. False when the host cannot be
  // resolved or does not accept within the time-out; LastConnectError() then
  // says why.
  virtual bool Connect(std::string_view host, int port, std::chrono::milliseconds timeout) = 0;
  // Sends every byte. The bytes must keep leaving: when none can leave for
  // `stall_limit` (the peer stopped reading) it gives up with kStalled; the
  // connection is then no good for further sends. Shutdown from another
  // thread ends a waiting Send with kFailed.
  virtual SendStatus Send(std::string_view bytes, std::chrono::milliseconds stall_limit) = 0;
  // Waits up to `timeout` and returns what has arrived (at most `max` bytes);
  // kClosed when the peer closed, the connection failed or was shut down.
  virtual SocketReceive Receive(std::size_t max, std::chrono::milliseconds timeout) = 0;
  // As Receive, straight into the caller's buffer (no copy): kData with
  // `received` set to the bytes stored (1..max).
  virtual SocketReceive::Status ReceiveInto(char* buffer, std::size_t max, std::chrono::milliseconds timeout,
                                            std::size_t& received) {
    SocketReceive got = Receive(max, timeout);
    received = got.bytes.size();
    std::copy(got.bytes.begin(), got.bytes.end(), buffer);
    return got.status;
  }
  virtual void Close() = 0;
  // Any thread: ends the connection in both directions and wakes a waiting Receive.
  virtual void Shutdown() {}
  // The reason of the last failed Connect (empty before any failure).
  virtual SocketError LastConnectError() const { return {}; }
  // The address ("a.b.c.d") the last Connect connected to, or the last one it
  // tried when none accepted; empty when the name did not resolve.
  virtual std::string PeerAddress() const { return {}; }
};

class SocketFactory {
 public:
  virtual ~SocketFactory() = default;
  virtual std::unique_ptr<TcpSocket> CreateSocket() = 0;
};

}  // namespace morvalen::platform
