#include "platform/win32/win32_tcp_socket.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <string>

namespace morvalen::platform {
namespace {

bool WaitFor(SOCKET s, short events, std::chrono::milliseconds timeout) {
  WSAPOLLFD p{s, events, 0};
  return ::WSAPoll(&p, 1, static_cast<INT>(timeout.count())) > 0;
}

// Non-blocking connect bounded by the time-out; the socket is blocking again afterwards.
bool ConnectWithin(SOCKET s, const addrinfo& address, std::chrono::milliseconds timeout) {
  u_long on = 1, off = 0;
  ::ioctlsocket(s, FIONBIO, &on);
  int rc = ::connect(s, address.ai_addr, static_cast<int>(address.ai_addrlen));
  if (rc != 0 && ::WSAGetLastError() == WSAEWOULDBLOCK && WaitFor(s, POLLWRNORM, timeout)) {
    int error = 0;
    int len = sizeof error;
    ::getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &len);
    rc = error == 0 ? 0 : -1;
  }
  ::ioctlsocket(s, FIONBIO, &off);
  return rc == 0;
}

}  // namespace

Win32SocketFactory::Win32SocketFactory() {
  WSADATA data;
  started_ = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

Win32SocketFactory::~Win32SocketFactory() {
  if (started_) ::WSACleanup();
}

bool Win32TcpSocket::Connect(std::string_view host, int port, std::chrono::milliseconds timeout) {
  Close();
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(std::string(host).c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return false;
  for (addrinfo* a = found; a != nullptr && !socket_; a = a->ai_next) {
    win32::UniqueSocket s(::socket(a->ai_family, a->ai_socktype, a->ai_protocol));
    if (!s || !ConnectWithin(s.get(), *a, timeout)) continue;
    BOOL one = TRUE;
    ::setsockopt(s.get(), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
    socket_ = std::move(s);
  }
  ::freeaddrinfo(found);
  return static_cast<bool>(socket_);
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
  if (!socket_) return {};
  if (!WaitFor(socket_.get(), POLLRDNORM, timeout)) return {SocketReceive::Status::kTimeout, {}};
  std::string bytes(max, '\0');
  int n = ::recv(socket_.get(), bytes.data(), static_cast<int>(bytes.size()), 0);
  if (n <= 0) return {};
  bytes.resize(static_cast<size_t>(n));
  return {SocketReceive::Status::kData, std::move(bytes)};
}

}  // namespace morvalen::platform
