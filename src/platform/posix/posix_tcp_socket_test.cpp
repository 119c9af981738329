#include "platform/posix/posix_tcp_socket.h"
#include "platform/posix/testing/loopback_listener.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

namespace morvalen::platform {
namespace {

using namespace std::chrono_literals;

// A listening loopback socket on a free port.
struct Listener {
  int port = 0;
  int fd = testing::OpenLoopbackListener(4, port);
  ~Listener() { Close(); }
  void Close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

TEST(PosixTcpSocketTest, RefusedConnectionIsWordedAsOnWindows) {
  int port;
  {
    Listener closed;  // a port that was free a moment ago and has no listener now
    port = closed.port;
  }
  PosixTcpSocket socket;
  ASSERT_FALSE(socket.Connect("127.0.0.1", port, 1000ms));
  SocketError error = socket.LastConnectError();
  EXPECT_EQ(error.class_name, "EIdSocketError");
  EXPECT_EQ(error.code, 10061);
  EXPECT_EQ(error.message, "Socket Error # 10061\r\nConnection refused.");
}

TEST(PosixTcpSocketTest, UnknownHostIsHostNotFound) {
  PosixTcpSocket socket;
  ASSERT_FALSE(socket.Connect("no-such-host.invalid", 1, 1000ms));
  EXPECT_EQ(socket.LastConnectError().message, "Socket Error # 11001\r\nHost not found.");
}

TEST(PosixTcpSocketTest, ShutdownFromAnotherThreadWakesAReceiveThatWaitsForever) {
  Listener listener;
  PosixTcpSocket socket;
  ASSERT_TRUE(socket.Connect("127.0.0.1", listener.port, 1000ms));
  int peer = ::accept(listener.fd, nullptr, nullptr);
  auto start = std::chrono::steady_clock::now();
  std::thread closer([&] {
    std::this_thread::sleep_for(50ms);
    socket.Shutdown();
  });
  SocketReceive got = socket.Receive(100, kWaitForever);
  closer.join();
  EXPECT_EQ(got.status, SocketReceive::Status::kClosed);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2000ms);
  ::close(peer);
}

// A connected pair: the socket under test and the peer's end.
struct Connected {
  Listener listener;
  PosixTcpSocket socket;
  int peer = -1;
  Connected() {
    EXPECT_TRUE(socket.Connect("127.0.0.1", listener.port, 1000ms));
    peer = ::accept(listener.fd, nullptr, nullptr);
  }
  ~Connected() {
    if (peer >= 0) ::close(peer);
  }
};

// More than the system's buffers of a loopback connection hold.
const std::string kMoreThanBuffers(48 << 20, 'b');

// The peer stops reading: once the buffers are full nothing leaves, and the
// send gives up after the stall limit instead of waiting for good.
TEST(PosixTcpSocketTest, SendGivesUpWhenNothingLeavesForTheStallLimit) {
  Connected c;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(c.socket.Send(kMoreThanBuffers, 300ms), SendStatus::kStalled);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, 300ms);
  EXPECT_LT(took, 10s);
}

// The limit is a stall limit, not a deadline for the whole send: a peer that
// reads slowly but steadily gets every byte, however long that takes.
TEST(PosixTcpSocketTest, SlowButSteadyPeerGetsEveryByte) {
  Connected c;
  std::size_t received = 0;
  std::thread reader([&] {
    std::string buffer(4 << 20, '\0');
    for (;;) {
      std::this_thread::sleep_for(100ms);
      const ssize_t n = ::recv(c.peer, buffer.data(), buffer.size(), 0);
      if (n <= 0) return;
      received += static_cast<std::size_t>(n);
    }
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(c.socket.Send(kMoreThanBuffers, 300ms), SendStatus::kSent);
  EXPECT_GT(std::chrono::steady_clock::now() - start, 300ms) << "the whole send took longer than the limit";
  c.socket.Shutdown();
  reader.join();
  EXPECT_EQ(received, kMoreThanBuffers.size());
}

TEST(PosixTcpSocketTest, ShutdownFromAnotherThreadEndsASendThatWaitsForever) {
  Connected c;
  std::thread closer([&] {
    std::this_thread::sleep_for(300ms);
    c.socket.Shutdown();
  });
  EXPECT_EQ(c.socket.Send(kMoreThanBuffers, kWaitForever), SendStatus::kFailed);
  closer.join();
  PosixTcpSocket never_connected;
  EXPECT_EQ(never_connected.Send("x", 100ms), SendStatus::kFailed);
}

}  // namespace
}  // namespace morvalen::platform
