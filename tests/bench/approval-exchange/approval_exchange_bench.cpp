// approval_exchange_bench [exchanges]
//
// Measures, on loopback and in one run, a full encrypted exchange of the card
// terminal (build the "0700" body, frame, log, encrypt, send; the simulator
// decrypts, answers and encrypts; receive, decrypt, log, parse) against a plain
// TCP echo of the same plain frame over a fresh connection each time, as the
// terminal opens one per telegram. Prints both medians and their difference,
// which is what the framing and the cipher add.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "approval/krypel/krypel_known_answer.h"
#include "approval/telegram_exchange.h"
#include "approval/telegram_frame.h"
#include "approval/telegram_log.h"
#include "approval/transaction_telegram.h"
#include "openssl_cipher_library.h"
#include "platform/posix/memory_tray_icon.h"
#include "platform/posix/posix_clock.h"
#include "platform/posix/posix_tcp_socket.h"
#include "platform/testing/temp_root.h"
#include "server_host.h"

namespace {

using namespace morvalen;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Echoes each connection's bytes back until the peer closes.
class EchoServer {
 public:
  // Binds to loopback on port 0 so the system picks a free port, which getsockname then reads
  // back.
  EchoServer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The length is passed in and read back out by getsockname.
    socklen_t len = sizeof a;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), len);
    ::listen(fd_, 16);
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  ~EchoServer() { ::close(fd_); }
  int port() const { return port_; }
  // Serves exactly one connection and then returns. The loop ends when the peer closes (recv
  // returns 0) or on an error, and MSG_NOSIGNAL keeps a peer that has gone from raising SIGPIPE.
  void ServeOne() {
    int c = ::accept(fd_, nullptr, nullptr);
    char buffer[4096];
    for (ssize_t n; (n = ::recv(c, buffer, sizeof buffer, 0)) > 0;) ::send(c, buffer, static_cast<size_t>(n), MSG_NOSIGNAL);
    ::close(c);
  }

 private:
  int fd_ = -1, port_ = 0;
};

// Sorts a copy and takes the upper middle element; for 4 values that is index 2. Both vectors hold
// at least one entry, because exchanges is at least 1.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  // An argument of "0", a negative number or a non-number becomes 1; with no argument the count is
  // 2000.
  const int exchanges = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
  platform::testing::TempDrive drive;
  drive.files.CreateDirectories("C:\\Morvalen");
  platform::PosixClock clock;
  platform::PosixSocketFactory sockets;
  platform::MemoryTrayIcon tray;
  tools::OpenSslCipherLibrary cipher(krypel::known_answer::TheKey());
  approval::TerminalPorts ports{drive.files, clock, sockets, tray, cipher};

  tools::Scenario scenario;
  // The scenario's card is the one inputs.card_number names, so the server recognises the card in
  // each exchange.
  scenario.cards["9410123456781234"].month_support = 300000;
  tools::ApprovalServer server(std::move(scenario));
  tools::ApprovalServerHost host(server, krypel::known_answer::TheKey(), nullptr);
  // Port 0 lets the system choose. If listening fails, the bench ends with 1 before any exchange.
  if (!host.Listen(0)) return 1;
  EchoServer echo;

  approval::TransactionInputs inputs;
  inputs.msg_type = "0700";
  inputs.card_number = "9410123456781234";
  // The plain frame is built once, outside any timing, from the same body builder, so the echo
  // moves a frame of the same size.
  const std::string plain = approval::BuildPlainFrame(
      approval::BuildTransactionBody(drive.files, clock, approval::TelegramSource::kMainWindow, inputs));

  std::vector<double> full_us, echo_us;
  int failures = 0;
  for (int i = 0; i < exchanges; ++i) {
    // The host serves one connection per round on its own thread and is joined before the echo
    // round, so the two servers never overlap.
    std::thread serve([&] { host.ServeOne(); });
    // The timed span covers connect, building the body, send, receive, both parses and close.
    auto start = Clock::now();
    platform::PosixTcpSocket socket;
    socket.Connect("127.0.0.1", host.port(), milliseconds(2000));
    std::string body = approval::BuildTransactionBody(drive.files, clock, approval::TelegramSource::kMainWindow, inputs);
    approval::SendTelegram(ports, socket, approval::Exchange::kTransaction, body, approval::kSendPrefix);
    approval::ReceivedTelegram got = approval::ReceiveTelegram(ports, socket, approval::Exchange::kTransaction, milliseconds(10000));
    approval::TransactionFields fields = approval::ReadTransactionResponse(got.text);
    approval::BalanceBreakdown balances = approval::ReadBalanceBreakdown(got.text);
    socket.Close();
    full_us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    // A response code other than "00", or an empty therapy balance, counts as one failure; the
    // bool adds as 0 or 1.
    failures += fields.RespCode != "00" || balances.therapy_remain.empty();
    // The join comes after the time is taken, so the server's own teardown is not counted.
    serve.join();

    // The echo round follows the same pattern: one connection served on its own thread, timed from
    // connect to close.
    std::thread echo_serve([&] { echo.ServeOne(); });
    start = Clock::now();
    platform::PosixTcpSocket plain_socket;
    plain_socket.Connect("127.0.0.1", echo.port(), milliseconds(2000));
    plain_socket.Send(plain, milliseconds(10000));
    std::string back;
    // TCP may return the echoed frame in pieces, so reading goes on until the whole frame is back;
    // any status other than data ends it early.
    while (back.size() < plain.size()) {
      platform::SocketReceive r = plain_socket.Receive(4096, milliseconds(10000));
      if (r.status != platform::SocketReceive::Status::kData) break;
      back += r.bytes;
    }
    plain_socket.Close();
    echo_us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    echo_serve.join();
  }
  // Medians are used so that a few slow rounds do not move the result.
  double full = Median(full_us), plain_echo = Median(echo_us);
  std::printf("exchanges: %d (failed: %d)\n", exchanges, failures);
  std::printf("plain TCP echo of the %zu-byte frame: median %.1f us\n", plain.size(), plain_echo);
  std::printf("full encrypted exchange:              median %.1f us\n", full);
  // The difference is what framing, logging and the cipher add beyond connecting and moving the
  // bytes.
  std::printf("added by framing and cipher:          %.1f us per exchange (budget 1000 us): %s\n", full - plain_echo,
              full - plain_echo < 1000.0 ? "within" : "OVER");
  // Only failed exchanges set the exit code; going over the 1000 µs budget is printed but does not
  // fail the run.
  return failures == 0 ? 0 : 1;
}
