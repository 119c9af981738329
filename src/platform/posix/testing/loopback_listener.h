#pragma once
// A listening TCP socket on 127.0.0.1 at a free port, for tests and
// benchmarks that play the server on the same machine; and a port that
// refuses every connection for as long as a test holds it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace morvalen::platform::testing {

// 127.0.0.1 at `port` (0: any free port).
inline sockaddr_in LoopbackAddress(int port = 0) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  return address;
}

// Binds `fd` to a free loopback port and returns the port the system picked.
inline int BindToFreeLoopbackPort(int fd) {
  sockaddr_in address = LoopbackAddress();
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t len = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &len);
  return ntohs(address.sin_port);
}

// Returns the listening socket (queueing up to `backlog` connections) and
// stores the port the system picked in `port`.
inline int OpenLoopbackListener(int backlog, int& port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  port = BindToFreeLoopbackPort(fd);
  ::listen(fd, backlog);
  return fd;
}

// A loopback port bound and never listened on: a connection to it is
// refused, and no other socket can take the port while this one holds it
// (a port merely found free and closed again may be handed to a server of a
// test running in parallel).
class UnreachablePort {
 public:
  UnreachablePort() : fd_(::socket(AF_INET, SOCK_STREAM, 0)), port_(BindToFreeLoopbackPort(fd_)) {}
  ~UnreachablePort() { ::close(fd_); }
  UnreachablePort(const UnreachablePort&) = delete;
  UnreachablePort& operator=(const UnreachablePort&) = delete;
  int port() const { return port_; }

 private:
  int fd_;
  int port_;
};

}  // namespace morvalen::platform::testing
