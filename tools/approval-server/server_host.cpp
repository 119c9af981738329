#include "server_host.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "approval/telegram_frame.h"
#include "openssl_aead.h"

namespace morvalen::tools {
namespace {

constexpr int kRequestTimeoutMs = 10000;

void SendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

// Reads one wire frame; its cipher text, or nullopt when the peer closes or stalls.
std::optional<std::string> ReadRequest(int fd, std::string& received) {
  approval::WireFrameAssembler frame;
  char buffer[4096];
  while (frame.state() == approval::WireFrameAssembler::State::kIncomplete) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, kRequestTimeoutMs) <= 0) return std::nullopt;
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return std::nullopt;
    received.append(buffer, static_cast<size_t>(n));
    frame.Feed(std::string_view(buffer, static_cast<size_t>(n)));
  }
  if (frame.state() != approval::WireFrameAssembler::State::kComplete) return std::nullopt;
  return frame.CipherText();
}

std::string Garbage() {
  static std::mt19937 engine{std::random_device{}()};
  std::string bytes = "0040";
  for (int i = 0; i < 40; ++i) bytes += static_cast<char>('!' + engine() % 90);
  return bytes;
}

}  // namespace

ApprovalServerHost::~ApprovalServerHost() {
  if (listen_fd_ >= 0) ::close(listen_fd_);
}

bool ApprovalServerHost::Listen(int port) {
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  if (listen_fd_ < 0) return false;
  int one = 1;
  ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  socklen_t len = sizeof address;
  if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), len) != 0 || ::listen(listen_fd_, 16) != 0 ||
      ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &len) != 0)
    return false;
  port_ = ntohs(address.sin_port);
  return true;
}

bool ApprovalServerHost::ServeOne() {
  int fd = ::accept(listen_fd_, nullptr, nullptr);
  if (fd < 0) return false;
  std::string received;
  std::optional<std::string> cipher_text = ReadRequest(fd, received);
  if (cipher_text) {
    std::optional<std::string> request = krypel::OpenText(OpenSslAead(), key_, *cipher_text);
    if (request) {
      Record(*request);
      Answer(fd, server_.Handle(*request));
    } else {
      Record("UNDECRYPTABLE " + received);
    }
  }
  ::close(fd);
  return true;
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
      std::this_thread::sleep_for(std::chrono::milliseconds(f.value));
      SendAll(fd, wire);
      break;
    case Fault::Kind::kSplit: {
      size_t pieces = static_cast<size_t>(std::max(f.value, 1));
      size_t step = (wire.size() + pieces - 1) / pieces;
      for (size_t at = 0; at < wire.size(); at += step) {
        SendAll(fd, std::string_view(wire).substr(at, step));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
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

void ApprovalServerHost::Record(const std::string& line) {
  if (record_ == nullptr) return;
  std::lock_guard lock(record_mutex_);
  *record_ << line << '\n';
  record_->flush();
}

}  // namespace morvalen::tools
