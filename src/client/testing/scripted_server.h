#pragma once
// A loopback peer for tests: accepts one connection at a time, reads the
// client's lines and answers each request line with what the test's script
// returns (response telegram, data block, or nothing; it may also cut the
// connection). Records every line it received.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/value_encoding.h"
#include "platform/posix/testing/loopback_listener.h"
#include "platform/text_codec.h"
#include "protocol/log_port.h"
#include "protocol/stream_compression.h"
#include "protocol/telegram_layout.h"
#include "protocol/testing/recording_log.h"

namespace morvalen::client::testing {

// A 206-byte response: every named field right-aligned and blank-padded.
inline std::string Response(const std::map<std::string, std::string>& values) {
  std::string telegram;
  for (const protocol::FieldLayout& field : protocol::kResponseLayout) {
    if (field.name == "STX") {
      telegram += protocol::kSTX;
    } else if (field.name == "ETX") {
      telegram += protocol::kETX;
    } else {
      auto it = values.find(std::string(field.name));
      std::string value = it == values.end() ? std::string() : it->second;
      telegram += std::string(field.width > value.size() ? field.width - value.size() : 0, ' ') + value;
    }
  }
  return telegram;
}

inline std::string Answer(std::string type, std::string code, std::map<std::string, std::string> more = {}) {
  more["MSG_TYPE"] = std::move(type);
  more["RESULT_CODE"] = std::move(code);
  return Response(more) + "\r\n";
}

inline std::string Gzip(std::string_view bytes) {
  protocol::testing::SilentLog log;
  protocol::MemoryStream in{std::string(bytes)}, out;
  protocol::IdCompressStream(log, 0, "", in, out, static_cast<std::int64_t>(bytes.size()));
  return out.data;
}

// Base64 of the UTF-8 form, as paths and INI texts travel.
inline std::string Encoded(std::string_view utf8) { return common::EncodeBase64(utf8); }

// One file of a file block (A103) or file item of a script block.
inline std::string FileData(std::string_view content) {
  std::string packed = Gzip(content);
  return std::to_string(content.size()) + "\r\n" + std::to_string(packed.size()) + "\r\n" + packed;
}
inline std::string UpdateFile(std::string_view path, std::string_view content, bool ocx = false) {
  return Encoded(path) + "\r\n" + (ocx ? "1" : "0") + "\r\n" + FileData(content);
}

class ScriptedServer {
 public:
  // What to send for a request line ("" for nothing); set `cut` to close the
  // connection after sending.
  struct Reply {
    std::string bytes;
    bool cut = false;
  };
  using Script = std::function<Reply(const std::string& request)>;

  explicit ScriptedServer(Script script) : script_(std::move(script)) {
    listener_ = platform::testing::OpenLoopbackListener(4, port_);
    thread_ = std::thread([this] { Serve(); });
  }
  ~ScriptedServer() {
    stop_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    int peer = peer_.exchange(-1);
    if (peer >= 0) ::shutdown(peer, SHUT_RDWR);
    thread_.join();
    ::close(listener_);
  }

  int port() const { return port_; }
  // From the next upload announcement on, the server reads nothing more and
  // sends nothing, holding the connection open.
  void StopReadingAfterUploadAnnouncement() { stop_reading_after_f104_ = true; }
  // Closes the connection of the moment, as a server that goes away.
  void Cut() {
    const int peer = peer_;
    if (peer >= 0) ::shutdown(peer, SHUT_RDWR);
  }
  std::vector<std::string> Lines() {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  // The message types of the request lines received ("R102" ...).
  std::vector<std::string> Types() {
    std::vector<std::string> types;
    for (const std::string& line : Lines())
      if (line.size() > 5) types.push_back(line.substr(1, 4));
    return types;
  }

 private:
  void Serve() {
    while (!stop_) {
      int peer = ::accept(listener_, nullptr, nullptr);
      if (peer < 0) return;
      peer_ = peer;
      ServeConnection(peer);
      if (peer_.exchange(-1) >= 0) ::close(peer);
    }
  }
  void ServeConnection(int peer) {
    std::string pending;
    char chunk[4096];
    for (;;) {
      std::size_t lf;
      while ((lf = pending.find('\n')) == std::string::npos) {
        ssize_t n = ::recv(peer, chunk, sizeof chunk, 0);
        if (n <= 0) return;
        pending.append(chunk, static_cast<std::size_t>(n));
      }
      std::string line = pending.substr(0, lf > 0 && pending[lf - 1] == '\r' ? lf - 1 : lf);
      pending.erase(0, lf + 1);
      {
        std::lock_guard lock(mutex_);
        lines_.push_back(line);
      }
      if (line.size() >= 5 && line.compare(1, 4, "F104") == 0) {  // upload announcement
        if (!stop_reading_after_f104_) continue;
        while (!stop_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return;
      }
      Reply reply = script_(line);
      if (!reply.bytes.empty()) ::send(peer, reply.bytes.data(), reply.bytes.size(), MSG_NOSIGNAL);
      if (reply.cut) {
        ::shutdown(peer, SHUT_RDWR);
        return;
      }
    }
  }

  Script script_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<int> peer_{-1};
  std::atomic<bool> stop_{false};
  std::atomic<bool> stop_reading_after_f104_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

// A server with nothing to update: the answer every request of a plain run
// gets (device code for R101).
inline ScriptedServer::Reply NothingToUpdate(const std::string& request) {
  const std::string type = request.substr(1, 4);
  if (type == "R101") return {Answer("A101", "SW111", {{"DEVICE_CODE", "0000000042"}})};
  if (type == "R102") return {Answer("A102", "SW129", {{"UPDATE_ID", "0"}})};
  if (type == "R104") return {Answer("A104", "SW141")};
  if (type == "R202") return {Answer("A202", "SW225")};
  if (type == "R204") return {Answer("A204", "SW241")};
  if (type == "R301") return {Answer("A301", "SW311")};
  return {};
}

}  // namespace morvalen::client::testing
