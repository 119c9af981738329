#pragma once
// A listening TCP socket on 127.0.0.1 at a free port, for tests and
// benchmarks that play the server on the same machine.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace morvalen::platform::testing {

// Returns the listening socket (queueing up to `backlog` connections) and
// stores the port the system picked in `port`.
inline int OpenLoopbackListener(int backlog, int& port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::listen(fd, backlog);
  socklen_t len = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &len);
  port = ntohs(address.sin_port);
  return fd;
}

}  // namespace morvalen::platform::testing
