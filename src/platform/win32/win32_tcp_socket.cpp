#include "platform/win32/win32_tcp_socket.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace morvalen::platform {
namespace {

// A waiting Receive looks at the shutdown flag this often, so that a shutdown
// from another thread ends it even where the system does not wake the poll.
constexpr std::chrono::milliseconds kPollSlice{100};

bool WaitFor(SOCKET s, short events, std::chrono::milliseconds timeout) {
  WSAPOLLFD p{s, events, 0};
  return ::WSAPoll(&p, 1, static_cast<INT>(timeout.count())) > 0;
}

// Non-blocking connect bounded by the time-out (kWaitForever: the system's
// own). 0 when connected, else the Windows Sockets error. The socket stays
// non-blocking: every send and receive waits through WSAPoll, in slices.
int ConnectWithin(SOCKET s, const addrinfo& address, std::chrono::milliseconds timeout) {
  u_long on = 1;
  ::ioctlsocket(s, FIONBIO, &on);
  int error = 0;
  if (::connect(s, address.ai_addr, static_cast<int>(address.ai_addrlen)) != 0) {
    error = ::WSAGetLastError();
    if (error == WSAEWOULDBLOCK) {
      WSAPOLLFD p{s, POLLWRNORM, 0};
      if (::WSAPoll(&p, 1, static_cast<INT>(timeout.count())) > 0) {
        int len = sizeof error;
        error = 0;
        ::getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &len);
        if (error == 0 && (p.revents & (POLLERR | POLLHUP)) != 0) error = WSAECONNREFUSED;
      } else {
        error = WSAETIMEDOUT;
      }
    }
  }
  return error;
}

std::string AddressText(const addrinfo& address) {
  if (address.ai_family != AF_INET) return {};
  unsigned char bytes[4];
  std::memcpy(bytes, &reinterpret_cast<const sockaddr_in*>(address.ai_addr)->sin_addr, sizeof bytes);
  return DottedAddress(bytes);
}

}  // namespace

Win32SocketFactory::Win32SocketFactory() = default;

std::unique_ptr<TcpSocket> Win32SocketFactory::CreateSocket() {
  std::call_once(start_, [this] {
    WSADATA data;
    started_ = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
  });
  return std::make_unique<Win32TcpSocket>();
}

Win32SocketFactory::~Win32SocketFactory() {
  if (started_) ::WSACleanup();
}

bool Win32TcpSocket::Connect(std::string_view host, int port, std::chrono::milliseconds timeout) {
  Close();
  peer_address_.clear();
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(std::string(host).c_str(), std::to_string(port).c_str(), &hints, &found) != 0) {
    last_error_ = MakeSocketError(kHostNotFound);
    return false;
  }
  int error = 0;
  for (addrinfo* a = found; a != nullptr && !socket_; a = a->ai_next) {
    peer_address_ = AddressText(*a);
    win32::UniqueSocket s(::socket(a->ai_family, a->ai_socktype, a->ai_protocol));
    if (!s) {
      error = ::WSAGetLastError();
      continue;
    }
    error = ConnectWithin(s.get(), *a, timeout);
    if (error != 0) continue;
    BOOL one = TRUE;
    ::setsockopt(s.get(), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
    socket_ = std::move(s);
  }
  ::freeaddrinfo(found);
  if (!socket_) {
    last_error_ = MakeSocketError(error);
    return false;
  }
  shut_down_ = false;
  shared_ = socket_.get();
  return true;
}

// Each send takes what the system's buffer has room for; when it has none,
// the wait for room is the stall limit, restarted by every byte that leaves.
SendStatus Win32TcpSocket::Send(std::string_view bytes, std::chrono::milliseconds stall_limit) {
  const SOCKET s = shared_;
  if (s == INVALID_SOCKET) return SendStatus::kFailed;
  while (!bytes.empty()) {
    if (shut_down_) return SendStatus::kFailed;
    const int n = ::send(s, bytes.data(), static_cast<int>(std::min<std::size_t>(bytes.size(), INT32_MAX)), 0);
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
      continue;
    }
    if (n == 0 || ::WSAGetLastError() != WSAEWOULDBLOCK) return SendStatus::kFailed;
    if (!WaitSliced(s, POLLWRNORM, stall_limit)) return shut_down_ ? SendStatus::kFailed : SendStatus::kStalled;
  }
  return SendStatus::kSent;
}

// Waits in slices so that a shutdown from another thread ends the wait even
// where the system does not wake the poll. False when the time ran out or
// the socket was shut down.
bool Win32TcpSocket::WaitSliced(SOCKET s, short events, std::chrono::milliseconds timeout) const {
  const bool forever = timeout.count() < 0;
  std::chrono::milliseconds left = timeout;
  for (;;) {
    if (shut_down_) return false;
    const std::chrono::milliseconds slice = forever ? kPollSlice : std::min(left, kPollSlice);
    if (WaitFor(s, events, slice)) return !shut_down_;
    if (!forever) {
      left -= slice;
      if (left.count() <= 0) return false;
    }
  }
}

SocketReceive Win32TcpSocket::Receive(std::size_t max, std::chrono::milliseconds timeout) {
  const SOCKET s = shared_;
  if (s == INVALID_SOCKET) return {};
  std::string bytes(max, '\0');
  for (;;) {
    if (!WaitSliced(s, POLLRDNORM, timeout)) {
      if (shut_down_) return {};
      return {SocketReceive::Status::kTimeout, {}};
    }
    const int n = ::recv(s, bytes.data(), static_cast<int>(bytes.size()), 0);
    if (n > 0) {
      bytes.resize(static_cast<size_t>(n));
      return {SocketReceive::Status::kData, std::move(bytes)};
    }
    // Readable and yet nothing to take: wait again.
    if (n < 0 && ::WSAGetLastError() == WSAEWOULDBLOCK) continue;
    return {};
  }
}

void Win32TcpSocket::Shutdown() {
  shut_down_ = true;
  const SOCKET s = shared_;
  if (s != INVALID_SOCKET) ::shutdown(s, SD_BOTH);
}

void Win32TcpSocket::Close() {
  shared_ = INVALID_SOCKET;
  socket_.reset();
}

}  // namespace morvalen::platform
