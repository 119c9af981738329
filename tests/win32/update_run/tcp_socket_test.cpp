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

// A port on loopback bound and never listened on, held for the test: a
// connection to it is refused, and no other test's server can take it.
class UnreachablePort {
 public:
  UnreachablePort() : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    int len = sizeof address;
    ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &len);
    port_ = ntohs(address.sin_port);
  }
  ~UnreachablePort() { ::closesocket(socket_); }
  UnreachablePort(const UnreachablePort&) = delete;
  UnreachablePort& operator=(const UnreachablePort&) = delete;
  int port() const { return port_; }

 private:
  SOCKET socket_;
  int port_ = 0;
};

TEST(Win32TcpSocketTest, RefusedConnectionGivesTheWindowsText) {
  Win32SocketFactory sockets;
  UnreachablePort unreachable;
  auto socket = sockets.CreateSocket();
  ASSERT_FALSE(socket->Connect("127.0.0.1", unreachable.port(), 2000ms));
  EXPECT_EQ(socket->LastConnectError().class_name, "EIdSocketError");
  EXPECT_EQ(socket->LastConnectError().message, "Socket Error # 10061\r\nConnection refused.");
}

TEST(Win32TcpSocketTest, ShutdownWakesAReceiveThatWaitsForever) {
  Win32SocketFactory sockets;
  SOCKET listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::listen(listener, 1);
  int len = sizeof address;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &len);
  auto socket = sockets.CreateSocket();
  ASSERT_TRUE(socket->Connect("127.0.0.1", ntohs(address.sin_port), 2000ms));
  SOCKET peer = ::accept(listener, nullptr, nullptr);
  std::thread closer([&] {
    std::this_thread::sleep_for(100ms);
    socket->Shutdown();
  });
  auto start = std::chrono::steady_clock::now();
  SocketReceive got = socket->Receive(100, kWaitForever);
  closer.join();
  EXPECT_EQ(got.status, SocketReceive::Status::kClosed);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3000ms);
  ::closesocket(peer);
  ::closesocket(listener);
}

}  // namespace
}  // namespace morvalen::platform
