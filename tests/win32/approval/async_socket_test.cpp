// The terminal's event-driven sockets under Wine, against a loopback listener
// of the test's own.
#include "approval/win32/win32_async_socket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace morvalen::approval::win32 {
namespace {

struct RecordedEvents final : AsyncSocketEvents {
  void OnConnected() override { ++connected; }
  void OnConnectFailed() override { ++failed; }
  void OnDataArrival(std::string_view bytes) override { data += bytes; }
  void OnClosed() override { ++closed; }
  int connected = 0, failed = 0, closed = 0;
  std::string data;
};

// Runs the thread's messages until `done` or `ms` have passed.
template <class Done>
bool PumpUntil(Done done, int ms = 3000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
    ::Sleep(5);
  }
  return true;
}

class AsyncSocketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WSADATA wsa{};
    ASSERT_EQ(::WSAStartup(MAKEWORD(2, 2), &wsa), 0);
    listener_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    ASSERT_EQ(::listen(listener_, 4), 0);
    int size = sizeof at;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&at), &size);
    port_ = ::ntohs(at.sin_port);
  }
  void TearDown() override {
    ::closesocket(listener_);
    ::WSACleanup();
  }
  SOCKET Accept() { return ::accept(listener_, nullptr, nullptr); }

  SOCKET listener_ = INVALID_SOCKET;
  int port_ = 0;
};

// The server ends the first connection; before its close notice is handled,
// the terminal closes it and opens the next, which the system may give the
// same handle. The next connection must see its own connect and nothing of
// the first one's close (the automatic cancellation opens its connection
// right after the login's has closed, in one step of the window thread).
TEST_F(AsyncSocketTest, ANoticeOfAClosedConnectionNeverReachesTheNextOne) {
  Win32AsyncSocketFactory factory;
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    RecordedEvents first_events, next_events;
    auto first = factory.Create(first_events);
    first->Connect("127.0.0.1", port_);
    ASSERT_TRUE(PumpUntil([&] { return first_events.connected == 1; }));
    SOCKET server_side = Accept();
    ASSERT_NE(server_side, INVALID_SOCKET);
    ::send(server_side, "bye", 3, 0);
    ::closesocket(server_side);
    ::Sleep(100);  // the data and close notices are queued, not yet handled

    first->Close();
    auto next = factory.Create(next_events);
    next->Connect("127.0.0.1", port_);
    SOCKET next_server_side = Accept();
    ASSERT_TRUE(PumpUntil([&] { return next_events.connected == 1; })) << "the next connection never connected";
    PumpUntil([] { return false; }, 200);
    EXPECT_EQ(next_events.closed, 0);
    EXPECT_EQ(next_events.data, "");
    EXPECT_EQ(first_events.closed, 0) << "a closed connection reports nothing more";
    EXPECT_TRUE(next->Send("ping"));
    char got[8] = {0};
    EXPECT_EQ(::recv(next_server_side, got, sizeof got, 0), 4);
    ::closesocket(next_server_side);
    next->Close();
  }
}

}  // namespace
}  // namespace morvalen::approval::win32
