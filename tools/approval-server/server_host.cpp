#include "server_host.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <random>
#include <system_error>
#include <thread>

#include "approval/telegram_frame.h"
#include "loopback_listener.h"
#include "openssl_aead.h"

namespace morvalen::tools {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

void SendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

std::string Garbage() {
  static std::mt19937 engine{std::random_device{}()};
  static std::mutex engine_mutex;
  std::lock_guard lock(engine_mutex);
  std::string bytes = "0040";
  for (int i = 0; i < 40; ++i) bytes += static_cast<char>('!' + engine() % 90);
  return bytes;
}

// What the record keeps of bytes that are no request: enough to see what they
// were, never a flood.
std::string Excerpt(const std::string& bytes) {
  constexpr size_t kKept = 256;
  if (bytes.size() <= kKept) return bytes;
  return bytes.substr(0, kKept) + " ... (" + std::to_string(bytes.size()) + " bytes)";
}

}  // namespace

std::string EscapeRecordLine(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string line;
  line.reserve(bytes.size());
  for (char c : bytes) {
    auto b = static_cast<unsigned char>(c);
    if (b == '\\') {
      line += "\\\\";
    } else if (b < 0x20 || b == 0x7F) {
      line += "\\x";
      line += kHex[b >> 4];
      line += kHex[b & 15];
    } else {
      line += c;
    }
  }
  return line;
}

ApprovalServerHost::~ApprovalServerHost() {
  Stop();
  std::unique_lock lock(open_mutex_);
  open_changed_.wait(lock, [this] { return open_connections_ == 0; });
  if (listen_fd_ >= 0) ::close(listen_fd_);
}

bool ApprovalServerHost::Listen(int port) {
  listen_fd_ = OpenLoopbackListener(port, port_);
  return listen_fd_ >= 0;
}

bool ApprovalServerHost::ServeOne() {
  int fd = ::accept(listen_fd_, nullptr, nullptr);
  if (fd < 0) return false;
  Handle(fd);
  return true;
}

void ApprovalServerHost::Serve() {
  while (!stopping_) {
    int fd = ::accept(listen_fd_, nullptr, nullptr);
    if (fd < 0) {
      if (stopping_) return;
      continue;  // a connection that went away before it was accepted
    }
    std::unique_lock lock(open_mutex_);
    if (open_connections_ >= limits_.max_connections) {
      ::close(fd);
      continue;
    }
    ++open_connections_;
    lock.unlock();
    try {
      std::thread([this, fd] {
        Handle(fd);
        std::lock_guard done(open_mutex_);
        --open_connections_;
        open_changed_.notify_all();
      }).detach();
    } catch (const std::system_error&) {  // no thread to be had: this client is turned away
      ::close(fd);
      std::lock_guard done(open_mutex_);
      --open_connections_;
      open_changed_.notify_all();
    }
  }
}

void ApprovalServerHost::Stop() {
  stopping_ = true;
  if (listen_fd_ >= 0) ::shutdown(listen_fd_, SHUT_RDWR);  // wakes a blocked accept
}

void ApprovalServerHost::Handle(int fd) {
  std::string received;
  std::optional<std::string> cipher_text = ReadRequest(fd, received);
  if (cipher_text) {
    std::optional<std::string> request = krypel::OpenText(OpenSslAead(), key_, *cipher_text);
    if (request) {
      Record(*request);
      std::string response;
      {
        std::lock_guard lock(server_mutex_);
        response = server_.Handle(*request);
      }
      Answer(fd, response);
    } else {
      Record("UNDECRYPTABLE " + Excerpt(received));
    }
  }
  ::close(fd);
}

// Reads one wire frame within the overall deadline and the byte bound; its
// cipher text, or nullopt when the peer closes, stalls or sends too much.
std::optional<std::string> ApprovalServerHost::ReadRequest(int fd, std::string& received) {
  approval::WireFrameAssembler frame;
  const auto deadline = steady_clock::now() + limits_.deadline;
  char buffer[4096];
  while (frame.state() == approval::WireFrameAssembler::State::kIncomplete) {
    auto left = std::chrono::duration_cast<milliseconds>(deadline - steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    auto wait = frame.empty() ? left : std::min(left, limits_.quiet_gap);
    pollfd p{fd, POLLIN, 0};
    int ready = ::poll(&p, 1, static_cast<int>(std::max<milliseconds::rep>(wait.count(), 1)));
    if (ready < 0) return std::nullopt;
    if (ready == 0) {
      if (frame.empty() || wait == left) return std::nullopt;
      break;  // a pause after a frame without a length: take what arrived
    }
    size_t room = limits_.max_request_bytes - received.size();
    ssize_t n = ::recv(fd, buffer, std::min(sizeof buffer, room + 1), 0);
    if (n <= 0) {
      if (frame.empty()) return std::nullopt;
      break;
    }
    if (static_cast<size_t>(n) > room) {
      Record("REFUSED more than " + std::to_string(limits_.max_request_bytes) + " bytes");
      return std::nullopt;
    }
    received.append(buffer, static_cast<size_t>(n));
    frame.Feed(std::string_view(buffer, static_cast<size_t>(n)));
  }
  return frame.CipherText();
}

void ApprovalServerHost::Answer(int fd, const std::string& response) {
  auto fault = server_.scenario().faults.find(response.substr(4, 4));
  Fault f = fault == server_.scenario().faults.end() ? Fault{} : fault->second;
  std::optional<krypel::Nonce> nonce = RandomNonce();
  std::optional<std::string> cipher_text = nonce ? krypel::SealText(OpenSslAead(), key_, *nonce, response) : std::nullopt;
  if (!cipher_text) return;
  std::string wire = approval::BuildWireFrame(*cipher_text);
  switch (f.kind) {
    case Fault::Kind::kDelay:
      std::this_thread::sleep_for(milliseconds(f.value));
      SendAll(fd, wire);
      break;
    case Fault::Kind::kSplit: {
      size_t pieces = static_cast<size_t>(std::max(f.value, 1));
      size_t step = (wire.size() + pieces - 1) / pieces;
      for (size_t at = 0; at < wire.size(); at += step) {
        SendAll(fd, std::string_view(wire).substr(at, step));
        std::this_thread::sleep_for(milliseconds(20));
      }
      break;
    }
    case Fault::Kind::kGarbage:
      SendAll(fd, Garbage());
      break;
    default:
      SendAll(fd, wire);
  }
}

void ApprovalServerHost::Record(std::string_view line) {
  if (record_ == nullptr) return;
  std::lock_guard lock(record_mutex_);
  *record_ << EscapeRecordLine(line) << '\n';
  record_->flush();
}

}  // namespace morvalen::tools
