#pragma once
// Puts the simulated approval server on a loopback TCP port: one connection at
// a time, one encrypted request and one encrypted answer per connection, with
// the scenario's faults applied to the answer. Every request is recorded as
// one line: its plain frame, or "UNDECRYPTABLE " and the bytes received.
#include <mutex>
#include <ostream>

#include "approval/krypel/krypel_format.h"
#include "approval_server.h"

namespace morvalen::tools {

class ApprovalServerHost {
 public:
  ApprovalServerHost(ApprovalServer& server, const krypel::Key& key, std::ostream* record)
      : server_(server), key_(key), record_(record) {}
  ApprovalServerHost(const ApprovalServerHost&) = delete;
  ApprovalServerHost& operator=(const ApprovalServerHost&) = delete;
  ~ApprovalServerHost();

  // Listens on 127.0.0.1; port 0 picks a free one. False when that fails.
  bool Listen(int port);
  int port() const { return port_; }
  // Accepts one connection and answers it; false when accepting fails.
  bool ServeOne();

 private:
  void Answer(int fd, const std::string& wire);
  void Record(const std::string& line);

  ApprovalServer& server_;
  krypel::Key key_;
  std::ostream* record_;
  std::mutex record_mutex_;
  int listen_fd_ = -1;
  int port_ = 0;
};

}  // namespace morvalen::tools
