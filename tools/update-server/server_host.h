#pragma once
// Puts the simulated update server on a loopback TCP port. Every connection
// is served on a thread of its own, so an idle or slow client never holds up
// another; each lives at most the deadline of the options. A connection
// reads request lines (bounded to kMaxLineBytes), receives the uploads that
// precede an R104 (bounded per part), and sends each answer with its
// delivery faults. Everything received is recorded (record.h).
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "command_line.h"
#include "record.h"
#include "update_server.h"

namespace morvalen::tools {

inline constexpr std::size_t kMaxLineBytes = 4096;

class UpdateServerHost {
 public:
  UpdateServerHost(Scenario scenario, ServerOptions options, Record& record);
  UpdateServerHost(const UpdateServerHost&) = delete;
  UpdateServerHost& operator=(const UpdateServerHost&) = delete;
  ~UpdateServerHost();

  // Listens on 127.0.0.1 at the options' port (0 picks a free one).
  bool Listen();
  int port() const { return port_; }
  // Accepts and serves until Stop(); returns when every connection is done.
  void Run();
  // Ends Run() and every open connection; callable from any thread.
  void Stop();

 private:
  class Connection;
  void Serve(int fd, std::uint64_t id);
  // False when the connection is to be closed. A request that arrives where
  // an upload line was due ends the upload and is left in next_request.
  bool ReceiveUpload(Connection& connection, std::uint64_t id, int number, std::string_view announcement,
                     std::string& next_request);
  void Deliver(Connection& connection, std::uint64_t id, const Answer& answer);
  // The stop-reading fault: holds the connection without reading; the reason it ended.
  std::string StopReading(Connection& connection, std::uint64_t id);
  // Waits ms milliseconds or until Stop(); false when stopped.
  bool Pause(std::int64_t ms);

  UpdateServer server_;
  ServerOptions options_;
  Record& record_;
  int listen_fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<std::uint64_t> next_id_{1};
  std::mutex mutex_;
  std::condition_variable changed_;
  std::set<int> open_fds_;                 // connections being served
  std::vector<std::thread::id> finished_;  // their threads, to be joined
};

}  // namespace morvalen::tools
