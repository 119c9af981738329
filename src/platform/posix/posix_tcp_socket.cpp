/*
 * Connects, sends and receives over a POSIX TCP socket with time-outs built on poll. Connect tries
 * each IPv4 address getaddrinfo finds, with a non-blocking connect bounded by the time-out, and
 * turns the errno of the last failure into a Windows Sockets code. Send and ReceiveInto read fd_
 * once into a local and wait through WaitFor, so a Shutdown from another thread ends their wait.
 */
#include "platform/posix/posix_tcp_socket.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace morvalen::platform {
namespace {

bool WaitFor(int fd, short events, std::chrono::milliseconds timeout) {
  pollfd p{fd, events, 0};
  int rc;
  do {
    // After a signal, poll restarts with the full time-out, so the wait can run longer than asked.
    rc = ::poll(&p, 1, static_cast<int>(timeout.count()));
  } while (rc < 0 && errno == EINTR);
  return rc > 0;
}

// The Windows Sockets number of a connect errno, so that both builds word
// their failures alike.
int WindowsSocketsCode(int error) {
  switch (error) {
    case ECONNREFUSED: return kConnectionRefused;
    case ETIMEDOUT: return kConnectionTimedOut;
    case EHOSTUNREACH: return 10065;
    case ENETUNREACH: return 10051;
    case ENETDOWN: return 10050;
    case EHOSTDOWN: return 10064;
    case EADDRNOTAVAIL: return 10049;
    case EACCES: return 10013;
    case ECONNRESET: return 10054;
    // Any other errno is offset by 10000; for example, errno 32 gives 10032.
    default: return 10000 + error;
  }
}

// Non-blocking connect bounded by the time-out; the socket is blocking again
// afterwards. 0 when connected, else the errno of the failure.
int ConnectWithin(int fd, const addrinfo& address, std::chrono::milliseconds timeout) {
  // The connect must not block, so that its wait can be bounded; the saved flags are put back
  // afterwards.
  int flags = ::fcntl(fd, F_GETFL, 0);
  ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  int error = 0;
  if (::connect(fd, address.ai_addr, address.ai_addrlen) != 0) {
    error = errno;
    if (error == EINPROGRESS) {
      if (WaitFor(fd, POLLOUT, timeout)) {
        // SO_ERROR holds the outcome of the pending connect: 0 when it succeeded.
        socklen_t len = sizeof error;
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len);
      } else {
        // poll saw no room to write within the time-out, or failed.
        error = ETIMEDOUT;
      }
    }
  }
  ::fcntl(fd, F_SETFL, flags);
  return error;
}

std::string AddressText(const addrinfo& address) {
  if (address.ai_family != AF_INET) return {};
  unsigned char bytes[4];
  std::memcpy(bytes, &reinterpret_cast<const sockaddr_in*>(address.ai_addr)->sin_addr, sizeof bytes);
  return DottedAddress(bytes);
}

}  // namespace

bool PosixTcpSocket::Connect(std::string_view host, int port, std::chrono::milliseconds timeout) {
  Close();
  peer_address_.clear();
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  // The port goes to getaddrinfo as a numeric service string, e.g. 80 as "80"; any lookup failure
  // is reported as host not found.
  if (::getaddrinfo(std::string(host).c_str(), std::to_string(port).c_str(), &hints, &found) != 0) {
    last_error_ = MakeSocketError(kHostNotFound);
    return false;
  }
  int error = 0;
  // The loop ends at the first address that connects, since fd_ is then set.
  for (addrinfo* a = found; a != nullptr && fd_ < 0; a = a->ai_next) {
    // On failure, peer_address_ keeps the last address tried.
    peer_address_ = AddressText(*a);
    int fd = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
    if (fd < 0) {
      error = errno;
      continue;
    }
    error = ConnectWithin(fd, *a, timeout);
    if (error == 0) {
      int one = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      fd_ = fd;
    } else {
      ::close(fd);
    }
  }
  ::freeaddrinfo(found);
  // The error reported is that of the last address tried.
  if (fd_ < 0) last_error_ = MakeSocketError(WindowsSocketsCode(error));
  return fd_ >= 0;
}

// Each send takes what the system's buffer has room for without blocking;
// when it has none, the wait for room is the stall limit, restarted by every
// byte that leaves.
SendStatus PosixTcpSocket::Send(std::string_view bytes, std::chrono::milliseconds stall_limit) {
  const int fd = fd_;
  if (fd < 0) return SendStatus::kFailed;
  while (!bytes.empty()) {
    // MSG_DONTWAIT keeps this one call from blocking on the otherwise blocking socket, and
    // MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE.
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return SendStatus::kFailed;
    // Each wait gets the whole stall limit again, so a slow but steady peer is never cut off.
    if (!WaitFor(fd, POLLOUT, stall_limit)) return SendStatus::kStalled;
  }
  return SendStatus::kSent;
}

SocketReceive PosixTcpSocket::Receive(std::size_t max, std::chrono::milliseconds timeout) {
  std::string bytes(max, '\0');
  std::size_t received = 0;
  SocketReceive::Status status = ReceiveInto(bytes.data(), max, timeout, received);
  if (status != SocketReceive::Status::kData) return {status, {}};
  bytes.resize(received);
  return {status, std::move(bytes)};
}

SocketReceive::Status PosixTcpSocket::ReceiveInto(char* buffer, std::size_t max, std::chrono::milliseconds timeout,
                                                  std::size_t& received) {
  received = 0;
  const int fd = fd_;
  if (fd < 0) return SocketReceive::Status::kClosed;
  if (!WaitFor(fd, POLLIN, timeout)) return SocketReceive::Status::kTimeout;
  ssize_t n;
  do {
    n = ::recv(fd, buffer, max, 0);
  } while (n < 0 && errno == EINTR);
  // 0 is an orderly close, which is also what a Shutdown from another thread leads to; errors
  // count as closed too.
  if (n <= 0) return SocketReceive::Status::kClosed;
  received = static_cast<std::size_t>(n);
  return SocketReceive::Status::kData;
}

void PosixTcpSocket::Shutdown() {
  const int fd = fd_;
  if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
}

void PosixTcpSocket::Close() {
  // exchange lets only one caller see the descriptor, so it is closed once even when two threads
  // close.
  const int fd = fd_.exchange(-1);
  if (fd >= 0) ::close(fd);
}

}  // namespace morvalen::platform
