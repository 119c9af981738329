#include "platform/win32/win32_tcp_socket.h"

#include <gtest/gtest.h>

#include <thread>

namespace morvalen::platform {
namespace {

using namespace std::chrono_literals;

// The tests' own listeners use Winsock before any socket of the factory
// starts it.
class WinsockForTheTest : public ::testing::Environment {
 public:
  void SetUp() override {
    WSADATA data;
    ASSERT_EQ(::WSAStartup(MAKEWORD(2, 2), &data), 0);
  }
  void TearDown() override { ::WSACleanup(); }
};
const auto* const kWinsock = ::testing::AddGlobalTestEnvironment(new WinsockForTheTest);

// A socket bound to a free loopback port; `port` is set to it.
SOCKET BoundLoopbackSocket(int& port) {
  SOCKET s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
  int len = sizeof address;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &len);
  port = ntohs(address.sin_port);
  return s;
}

// A port on loopback bound and never listened on, held for the test: a
// connection to it is refused, and no other test's server can take it.
class UnreachablePort {
 public:
  UnreachablePort() : socket_(BoundLoopbackSocket(port_)) {}
  ~UnreachablePort() { ::closesocket(socket_); }
  UnreachablePort(const UnreachablePort&) = delete;
  UnreachablePort& operator=(const UnreachablePort&) = delete;
  int port() const { return port_; }

 private:
  int port_ = 0;  // before socket_, which sets it
  SOCKET socket_;
};

TEST(Win32TcpSocketTest, RefusedConnectionGivesTheWindowsText) {
  Win32SocketFactory sockets;
  UnreachablePort unreachable;
  auto socket = sockets.CreateSocket();
  ASSERT_FALSE(socket->Connect("127.0.0.1", unreachable.port(), 2000ms));
  EXPECT_EQ(socket->LastConnectError().class_name, "EIdSocketError");
  EXPECT_EQ(socket->LastConnectError().message, "Socket Error # 10061\r\nConnection refused.");
}

// A loopback connection: the factory's socket and the peer's end.
class ConnectedPair {
 public:
  ConnectedPair() {
    int port = 0;
    listener_ = BoundLoopbackSocket(port);
    ::listen(listener_, 1);
    socket = sockets_.CreateSocket();
    connected = socket->Connect("127.0.0.1", port, 2000ms);
    peer = ::accept(listener_, nullptr, nullptr);
  }
  ~ConnectedPair() {
    socket->Close();
    ::closesocket(peer);
    ::closesocket(listener_);
  }
  ConnectedPair(const ConnectedPair&) = delete;
  ConnectedPair& operator=(const ConnectedPair&) = delete;

  std::unique_ptr<TcpSocket> socket;
  bool connected = false;
  SOCKET peer = INVALID_SOCKET;

 private:
  Win32SocketFactory sockets_;
  SOCKET listener_ = INVALID_SOCKET;
};

TEST(Win32TcpSocketTest, ShutdownWakesAReceiveThatWaitsForever) {
  ConnectedPair pair;
  ASSERT_TRUE(pair.connected);
  std::thread closer([&] {
    std::this_thread::sleep_for(100ms);
    pair.socket->Shutdown();
  });
  auto start = std::chrono::steady_clock::now();
  SocketReceive got = pair.socket->Receive(100, kWaitForever);
  closer.join();
  EXPECT_EQ(got.status, SocketReceive::Status::kClosed);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3000ms);
}

// The peer stops reading: the send gives up after the stall limit; one that
// waits without a limit is ended by a shutdown from another thread. What was
// sent before arrives, and the socket still receives.
TEST(Win32TcpSocketTest, SendGivesUpWhenThePeerStopsReading) {
  const std::string more_than_buffers(48 << 20, 'b');
  {
    ConnectedPair pair;
    ASSERT_TRUE(pair.connected);
    EXPECT_EQ(pair.socket->Send("hello", 1000ms), SendStatus::kSent);
    char got[5] = {};
    EXPECT_EQ(::recv(pair.peer, got, sizeof got, 0), 5);
    ::send(pair.peer, "back", 4, 0);
    EXPECT_EQ(pair.socket->Receive(16, 2000ms).bytes, "back");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(pair.socket->Send(more_than_buffers, 300ms), SendStatus::kStalled);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
  }
  {
    ConnectedPair pair;
    ASSERT_TRUE(pair.connected);
    std::thread closer([&] {
      std::this_thread::sleep_for(500ms);
      pair.socket->Shutdown();
    });
    EXPECT_EQ(pair.socket->Send(more_than_buffers, kWaitForever), SendStatus::kFailed);
    closer.join();
  }
}

}  // namespace
}  // namespace morvalen::platform
