#pragma once
// Puts the simulated approval server on a loopback TCP port: one encrypted
// request and one encrypted answer per connection, with the scenario's faults
// applied to the answer. Every request is recorded as one line: its plain
// frame, or "UNDECRYPTABLE " and the bytes received (the first 256 and their
// count when there are more), or "REFUSED " and why;
// control bytes and backslashes are escaped ("\x0D", "\\"), so a line is
// always one request.
//
// A client cannot hold the server: each connection is served on its own
// thread, a request must arrive whole within an overall deadline and may hold
// only so many bytes, leading blanks included; past either the connection is
// dropped.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>

#include "approval/krypel/krypel_format.h"
#include "approval_server.h"

namespace morvalen::tools {

struct HostLimits {
  std::size_t max_request_bytes = 4096;              // a request of the terminal is under 700
  std::chrono::milliseconds deadline{10000};         // for a whole request, from the connection on
  std::chrono::milliseconds quiet_gap{400};          // ends a request whose length is no number
  int max_connections = 512;                         // served at once; more are closed at once
};

// One line of the record: control bytes and backslashes escaped.
std::string EscapeRecordLine(std::string_view bytes);

class ApprovalServerHost {
 public:
  ApprovalServerHost(ApprovalServer& server, const krypel::Key& key, std::ostream* record, HostLimits limits = {})
      : server_(server), key_(key), record_(record), limits_(limits) {}
  ApprovalServerHost(const ApprovalServerHost&) = delete;
  ApprovalServerHost& operator=(const ApprovalServerHost&) = delete;
  // Stops serving and waits for the connections still open.
  ~ApprovalServerHost();

  // Listens on 127.0.0.1; port 0 picks a free one. False when that fails.
  bool Listen(int port);
  int port() const { return port_; }
  // Accepts one connection and answers it on this thread; false when accepting fails.
  bool ServeOne();
  // Accepts connections until Stop(), each answered on a thread of its own.
  void Serve();
  // Ends Serve() (from any thread).
  void Stop();

 private:
  struct Request {
    enum class Status { kDropped, kUndecryptable, kOk };
    Status status = Status::kDropped;  // dropped: closed, stalled or too long; nothing to record
    std::string plain;
  };
  // How long a connection whose answer the scenario withholds stays open.
  static constexpr std::chrono::seconds kSilentHold{60};

  void Handle(int fd);
  Request ReadRequest(int fd, std::string& received);
  void Answer(int fd, const ApprovalServer::Reply& reply);
  void HoldUntilClosed(int fd);
  void Record(std::string_view line);

  ApprovalServer& server_;
  krypel::Key key_;
  std::ostream* record_;
  HostLimits limits_;
  std::mutex record_mutex_;
  std::mutex server_mutex_;  // the server's balances are shared by all connections
  std::mutex open_mutex_;
  std::condition_variable open_changed_;
  int open_connections_ = 0;
  std::atomic<bool> stopping_{false};
  int listen_fd_ = -1;
  int port_ = 0;
};

}  // namespace morvalen::tools
