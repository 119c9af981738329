// The approval-server program as a tester meets it: started as a process,
// given bad options and hostile clients.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "approval/krypel/krypel_known_answer.h"
#include "approval/telegram_exchange.h"
#include "approval/transaction_telegram.h"
#include "openssl_cipher_library.h"
#include "platform/posix/memory_tray_icon.h"
#include "platform/posix/posix_tcp_socket.h"
#include "platform/testing/fake_clock.h"
#include "platform/testing/temp_root.h"

// Passed to posix_spawn, so the server runs with this test's environment.
extern char** environ;

namespace morvalen::tools {
namespace {

using std::chrono::milliseconds;

struct Process {
  // Stays -1 when spawning fails.
  pid_t pid = -1;
  int out = -1;  // stdout and stderr
};

// Runs the program at MORVALEN_APPROVAL_SERVER with args. Its stdout and stderr both go into one
// pipe whose read end is returned in out.
Process Spawn(const std::vector<std::string>& args) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 2);
  // The child closes its copy of the read end, so only the test holds it.
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  // argv[0] is the program path, followed by args and the terminating null.
  std::vector<char*> argv{const_cast<char*>(MORVALEN_APPROVAL_SERVER)};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  Process p;
  if (posix_spawn(&p.pid, MORVALEN_APPROVAL_SERVER, &actions, nullptr, argv.data(), environ) != 0) p.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  p.out = pipe_fds[0];
  return p;
}

// Exit status and output of a run that should end by itself; one that is
// still running after five seconds is killed (status 128 + 9).
std::pair<int, std::string> RunToEnd(const std::vector<std::string>& args) {
  Process p = Spawn(args);
  std::string out;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (;;) {
    if (std::chrono::steady_clock::now() > end) {
      ::kill(p.pid, SIGKILL);
      break;
    }
    pollfd ready{p.out, POLLIN, 0};
    // poll waits at most 100 ms, so the deadline is rechecked while the program produces no
    // output.
    if (::poll(&ready, 1, 100) <= 0) continue;
    char buffer[512];
    ssize_t n = ::read(p.out, buffer, sizeof buffer);
    if (n <= 0) break;  // the program has ended
    out.append(buffer, static_cast<size_t>(n));
  }
  ::close(p.out);
  int status = 0;
  ::waitpid(p.pid, &status, 0);
  // A normal exit gives its status; a signal gives 128 plus the signal, so SIGKILL gives 137.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), out};
}

class ApprovalServerProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The scenario has one card with a monthly support of 100000, and the number is the one
    // Approve pays with.
    std::ofstream(scenario_) << "[Card 9410123456781234]\nmonth_support = 100000\n";
    std::ofstream key(key_file_);
    key << "[Krypel]\nKey=";
    // Each key byte is written as two lowercase hex digits, high nibble first.
    for (auto b : krypel::known_answer::TheKey()) key << "0123456789abcdef"[b >> 4] << "0123456789abcdef"[b & 15];
    key << "\n";
    ASSERT_TRUE(drive_.files.CreateDirectories("C:\\Morvalen"));
  }
  void TearDown() override {
    // The server is stopped only if Start spawned it.
    if (server_.pid > 0) {
      ::kill(server_.pid, SIGTERM);
      ::waitpid(server_.pid, nullptr, 0);
      ::close(server_.out);
    }
  }
  // Starts the server on a free port; its port.
  int Start() {
    // Port 0 lets the server choose a port. Start reads its first output line and returns the
    // number after the last colon, for example a line ending in ":41234" gives 41234, or 0 if
    // there is no colon.
    server_ = Spawn({"--scenario", scenario_, "--key-file", key_file_, "--port", "0", "--record", record_});
    std::string line;
    char c;
    while (::read(server_.out, &c, 1) == 1 && c != '\n') line += c;
    auto colon = line.rfind(':');
    return colon == std::string::npos ? 0 : std::atoi(line.c_str() + colon + 1);
  }
  // Acts as a proper terminal: it connects, sends a 0500 payment of 1000 for the scenario card,
  // and returns the status of the answer. It returns kSendFailed if the connection fails.
  approval::TelegramStatus Approve(int port, std::chrono::milliseconds timeout) {
    platform::PosixTcpSocket socket;
    if (!socket.Connect("127.0.0.1", port, milliseconds(1000))) return approval::TelegramStatus::kSendFailed;
    approval::TransactionInputs in;
    in.msg_type = "0500";
    in.card_number = "9410123456781234";
    in.amount = "1000";
    std::string body = approval::BuildTransactionBody(drive_.files, clock_, approval::TelegramSource::kMainWindow, in);
    approval::SendTelegram(ports_, socket, approval::Exchange::kTransaction, body, approval::kSendPrefix);
    return approval::ReceiveTelegram(ports_, socket, approval::Exchange::kTransaction, timeout).status;
  }

  platform::testing::TempDrive drive_;
  // Members are initialised in declaration order, so these paths are built after drive_ exists.
  std::string scenario_ = (drive_.root.path() / "scenario.ini").string();
  std::string key_file_ = (drive_.root.path() / "Krypel.ini").string();
  std::string record_ = (drive_.root.path() / "record.txt").string();
  Process server_;
  platform::testing::FakeClock clock_;
  platform::PosixSocketFactory sockets_;
  platform::MemoryTrayIcon tray_;
  OpenSslCipherLibrary cipher_{krypel::known_answer::TheKey()};
  // ports_ holds members declared above it, so it must stay declared after them.
  approval::TerminalPorts ports_{drive_.files, clock_, sockets_, tray_, cipher_};
};

int ConnectRaw(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  timeval limit{1, 0};  // a server that no longer accepts must not hang the test
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    // Returns -1 when the connection is refused; callers either skip it or fail the test.
    return -1;
  }
  return fd;
}

TEST_F(ApprovalServerProcessTest, BadOptionsGiveTheUsageAndExitStatusTwo) {
  // Each case adds exactly one faulty piece to otherwise valid options.
  const std::vector<std::string> base{"--scenario", scenario_, "--key-file", key_file_};
  struct Case {
    const char* name;
    std::vector<std::string> extra;
  };
  const Case cases[] = {
      {"port not a number", {"--port", "abc"}},
      {"port beyond 64 bits", {"--port", "99999999999"}},
      {"port beyond 65535", {"--port", "70000"}},
      {"negative port", {"--port", "-1"}},
      {"port with a tail", {"--port", "80x"}},
      {"empty port", {"--port", ""}},
      {"port without a value", {"--port"}},
      {"unknown option", {"--verbose"}},
      {"stray argument", {"extra"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = base;
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    // Every bad option must end the program by itself with status 2 and print the usage text.
    auto [status, out] = RunToEnd(args);
    EXPECT_EQ(status, 2) << c.name << ": " << out;
    EXPECT_NE(out.find("usage: approval-server"), std::string::npos) << c.name << ": " << out;
  }
  auto [status, out] = RunToEnd({"--scenario", scenario_});
  // Only the exit status is checked when the key file is missing.
  EXPECT_EQ(status, 2) << "key file missing: " << out;
}

// Idle and trickling clients do not keep a proper client from its answer.
TEST_F(ApprovalServerProcessTest, AProperClientIsAnsweredWhileOthersHoldConnections) {
  int port = Start();
  ASSERT_GT(port, 0);
  std::vector<int> idle;
  // Fifty connections that never send; any that fail to connect are simply not kept.
  for (int i = 0; i < 50; ++i) {
    int fd = ConnectRaw(port);
    if (fd >= 0) idle.push_back(fd);
  }
  int trickle = ConnectRaw(port);
  ASSERT_GE(trickle, 0);
  ::send(trickle, " ", 1, MSG_NOSIGNAL);
  // The trickling client has sent one byte and then goes silent; the proper client must still get
  // kOk within three seconds.
  EXPECT_EQ(Approve(port, milliseconds(3000)), approval::TelegramStatus::kOk);
  for (int fd : idle) ::close(fd);
  ::close(trickle);
}

// A flood of blanks is cut off at a bound; the record stays one short line.
TEST_F(ApprovalServerProcessTest, AnOversizedRequestIsDropped) {
  int port = Start();
  ASSERT_GT(port, 0);
  int fd = ConnectRaw(port);
  ASSERT_GE(fd, 0);
  const std::string blanks(64 * 1024, ' ');
  size_t sent = 0;
  // 64 sends of 64 KB each. Once the server stops reading, the buffers fill and the one-second
  // SO_SNDTIMEO makes send return short or fail, which ends the loop.
  for (int i = 0; i < 64; ++i) {  // 4 MB, far more than any request
    ssize_t n = ::send(fd, blanks.data(), blanks.size(), MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
  ::send(fd, "abc", 3, MSG_NOSIGNAL);
  // If the server had kept reading, all 4 MB would have been accepted.
  EXPECT_LT(sent, 64 * blanks.size()) << "the server kept reading";
  ::close(fd);
  // The server must still serve a proper client after dropping the flood.
  EXPECT_EQ(Approve(port, milliseconds(3000)), approval::TelegramStatus::kOk);
  std::ifstream record(record_, std::ios::binary);
  std::string line;
  ASSERT_TRUE(std::getline(record, line));
  // The dropped request is recorded as one line shorter than 400 bytes, not as the megabytes sent.
  EXPECT_LT(line.size(), 400u) << line.substr(0, 100);
}

// Whatever arrives, the record holds one line per request.
TEST_F(ApprovalServerProcessTest, AnUndecryptableRequestIsOneEscapedLine) {
  int port = Start();
  ASSERT_GT(port, 0);
  // The explicit length of 24 keeps the embedded NUL and the final "x".
  const std::string request("0020line one\r\nline\0two\\x", 24);
  int fd = ConnectRaw(port);
  ASSERT_GE(fd, 0);
  ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  char c;
  ::recv(fd, &c, 1, 0);  // the server closes without an answer
  ::close(fd);
  EXPECT_EQ(Approve(port, milliseconds(3000)), approval::TelegramStatus::kOk);
  std::ifstream record(record_, std::ios::binary);
  std::string first, second, third;
  ASSERT_TRUE(std::getline(record, first));
  // CR, LF and NUL are written as \x0D, \x0A and \x00, and the backslash is doubled, so the
  // request fits on one line.
  EXPECT_EQ(first, "UNDECRYPTABLE 0020line one\\x0D\\x0Aline\\x00two\\\\x");
  ASSERT_TRUE(std::getline(record, second));
  // The second line is the proper client's request.
  EXPECT_EQ(second.substr(0, 8), "04500500");
  // Two requests give exactly two lines.
  EXPECT_FALSE(std::getline(record, third));
}

}  // namespace
}  // namespace morvalen::tools
