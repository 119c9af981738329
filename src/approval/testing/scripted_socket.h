#pragma once
// A socket whose arrivals are scripted: each Receive hands out the next piece;
// after the last piece it reports a time-out, or a close when close_at_end.
// Everything sent is kept.
#include <deque>
#include <string>

#include "platform/tcp_socket.h"

namespace morvalen::approval::testing {

class ScriptedSocket final : public platform::TcpSocket {
 public:
  bool Connect(std::string_view, int, std::chrono::milliseconds) override { return connected = true; }
  platform::SendStatus Send(std::string_view bytes, std::chrono::milliseconds) override {
    sent += bytes;
    return connected ? platform::SendStatus::kSent : platform::SendStatus::kFailed;
  }
  platform::SocketReceive Receive(std::size_t max, std::chrono::milliseconds) override {
    if (pieces.empty()) {
      ++waits_after_pieces;
      if (close_at_end) return {platform::SocketReceive::Status::kClosed, {}};
      return {platform::SocketReceive::Status::kTimeout, {}};
    }
    std::string piece = pieces.front().substr(0, max);
    pieces.front().erase(0, piece.size());
    if (pieces.front().empty()) pieces.pop_front();
    return {platform::SocketReceive::Status::kData, piece};
  }
  void Close() override { connected = false; }

  std::deque<std::string> pieces;
  bool close_at_end = false;
  bool connected = true;
  std::string sent;
  int waits_after_pieces = 0;  // Receive calls after the last piece
};

}  // namespace morvalen::approval::testing
