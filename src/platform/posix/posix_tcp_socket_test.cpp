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

}  // namespace
}  // namespace morvalen::platform
