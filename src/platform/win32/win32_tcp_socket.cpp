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

// Non-blocking connect bounded by the time-out; the socket is blocking again
// afterwards. 0 when connected, else the Windows Sockets error.
int ConnectWithin(SOCKET s, const addrinfo& address, std::chrono::milliseconds timeout) {
  u_long on = 1, off = 0;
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
  ::ioctlsocket(s, FIONBIO, &off);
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

bool Win32TcpSocket::Send(std::string_view bytes) {
  while (socket_ && !bytes.empty()) {
    int n = ::send(socket_.get(), bytes.data(), static_cast<int>(bytes.size()), 0);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return static_cast<bool>(socket_);
}

SocketReceive Win32TcpSocket::Receive(std::size_t max, std::chrono::milliseconds timeout) {
  const SOCKET s = shared_;
  if (s == INVALID_SOCKET) return {};
  const bool forever = timeout.count() < 0;
  std::chrono::milliseconds left = timeout;
  for (;;) {
    if (shut_down_) return {};
    std::chrono::milliseconds slice = forever ? kPollSlice : std::min(left, kPollSlice);
    if (WaitFor(s, POLLRDNORM, slice)) break;
    if (!forever) {
      left -= slice;
      if (left.count() <= 0) return {SocketReceive::Status::kTimeout, {}};
    }
  }
  if (shut_down_) return {};
  std::string bytes(max, '\0');
  int n = ::recv(s, bytes.data(), static_cast<int>(bytes.size()), 0);
  if (n <= 0) return {};
  bytes.resize(static_cast<size_t>(n));
  return {SocketReceive::Status::kData, std::move(bytes)};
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
