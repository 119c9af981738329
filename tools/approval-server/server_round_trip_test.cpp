// The terminal core against the simulator over loopback TCP, both with the
// OpenSSL side of the cipher.
#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "approval/krypel/krypel_known_answer.h"
#include "approval/telegram_exchange.h"
#include "approval/telegram_log.h"
#include "approval/transaction_telegram.h"
#include "openssl_cipher_library.h"
#include "platform/posix/memory_tray_icon.h"
#include "platform/posix/posix_tcp_socket.h"
#include "platform/testing/fake_clock.h"
#include "platform/testing/temp_root.h"
#include "server_host.h"

namespace morvalen::tools {
namespace {

using std::chrono::milliseconds;

// Each test builds its own server and host around a scenario and drives them with the terminal's
// send and receive code, reading what the host logged from record_.
class ServerRoundTripTest : public ::testing::Test {
 protected:
  void Start(Scenario scenario) {
    server_ = std::make_unique<ApprovalServer>(std::move(scenario));
    // Host and terminal share the known-answer key, so each side can open what the other seals.
    host_ = std::make_unique<ApprovalServerHost>(*server_, krypel::known_answer::TheKey(), &record_);
    ASSERT_TRUE(host_->Listen(0));
    ASSERT_TRUE(drive_.files.CreateDirectories("C:\\Morvalen"));
  }
  // Sends one body and returns the answer, the server serving on its own thread.
  approval::ReceivedTelegram Exchange(const std::string& body) {
    // ServeOne takes exactly one connection, so each Exchange starts a fresh serving thread and
    // joins it before returning.
    std::thread serve([this] { host_->ServeOne(); });
    platform::PosixTcpSocket socket;
    EXPECT_TRUE(socket.Connect("127.0.0.1", host_->port(), milliseconds(2000)));
    EXPECT_EQ(approval::SendTelegram(ports_, socket, approval::Exchange::kTransaction, body, approval::kSendPrefix), approval::TelegramStatus::kOk);
    approval::ReceivedTelegram got =
        approval::ReceiveTelegram(ports_, socket, approval::Exchange::kTransaction, wait_);
    socket.Close();  // a withheld answer holds the server until the client gives up
    serve.join();
    return got;
  }
  std::string Body(const char* type) {
    approval::TransactionInputs in;
    in.msg_type = type;
    in.card_number = "9410123456781234";
    in.amount = "12,000";
    return approval::BuildTransactionBody(drive_.files, clock_, approval::TelegramSource::kMainWindow, in);
  }
  static Scenario WithCard() {
    Scenario s;
    // A monthly support of 100000 for the test card; each booked approval of 12,000 lowers what
    // remains.
    s.cards["9410123456781234"].month_support = 100000;
    return s;
  }

  platform::testing::TempDrive drive_;
  platform::testing::FakeClock clock_;
  platform::PosixSocketFactory sockets_;
  platform::MemoryTrayIcon tray_;
  OpenSslCipherLibrary cipher_{krypel::known_answer::TheKey()};
  approval::TerminalPorts ports_{drive_.files, clock_, sockets_, tray_, cipher_};
  std::unique_ptr<ApprovalServer> server_;
  std::unique_ptr<ApprovalServerHost> host_;
  std::ostringstream record_;
  // How long ReceiveTelegram waits for an answer; some cases shorten it.
  milliseconds wait_{3000};
};

TEST_F(ServerRoundTripTest, ApprovalTravelsEncryptedAndIsRecorded) {
  Start(WithCard());
  const std::string body = Body("0500");
  approval::ReceivedTelegram got = Exchange(body);
  ASSERT_EQ(got.status, approval::TelegramStatus::kOk);
  approval::TransactionFields f = approval::ReadTransactionResponse(got.text);
  EXPECT_EQ(f.RespCode, "00");
  // "12,000" comes back as ten digits, and the remainder is 100000 - 12000 = 88000, padded to nine
  // characters.
  EXPECT_EQ(f.Amount, "0000012000");
  EXPECT_EQ(f.MonthRemain, "88000    ");
  // The record holds exactly one line: the plain frame the host opened, "0450" and the body.
  EXPECT_EQ(record_.str(), "0450" + body + "\n");
}

TEST_F(ServerRoundTripTest, AnAnswerInPiecesIsReassembled) {
  Scenario s = WithCard();
  // Sent in 4 pieces with pauses between them, the answer must still read as one approval.
  s.faults["0700"] = {{Fault::Kind::kSplit, 4, {}}};
  Start(std::move(s));
  approval::ReceivedTelegram got = Exchange(Body("0700"));
  ASSERT_EQ(got.status, approval::TelegramStatus::kOk);
  EXPECT_EQ(approval::ReadTransactionResponse(got.text).RespCode, "00");
}

TEST_F(ServerRoundTripTest, GarbageAndSilenceEndInARejectionLikeOutcome) {
  Scenario s = WithCard();
  s.faults["0700"] = {{Fault::Kind::kGarbage, 0, {}}};
  // A 1500 ms delay against the 300 ms wait below makes the terminal time out while the server
  // still means to answer.
  s.faults["0500"] = {{Fault::Kind::kDelay, 1500, {}}};
  Start(std::move(s));
  approval::ReceivedTelegram garbage = Exchange(Body("0700"));
  EXPECT_EQ(garbage.status, approval::TelegramStatus::kUndecryptable);
  EXPECT_EQ(approval::ReadTransactionResponse(garbage.text).RespCode, "");

  std::thread serve([this] { host_->ServeOne(); });
  platform::PosixTcpSocket socket;
  ASSERT_TRUE(socket.Connect("127.0.0.1", host_->port(), milliseconds(2000)));
  ASSERT_EQ(approval::SendTelegram(ports_, socket, approval::Exchange::kTransaction, Body("0500"), approval::kSendPrefix), approval::TelegramStatus::kOk);
  EXPECT_EQ(approval::ReceiveTelegram(ports_, socket, approval::Exchange::kTransaction, milliseconds(300)).status, approval::TelegramStatus::kTimeout);
  // join returns only after the server has slept its 1500 ms and sent, so this test lasts at least
  // that long.
  serve.join();
}

// The faults on the wire as the terminal's own reader meets them; each on the
// first approval only, so the second is answered as usual.
TEST_F(ServerRoundTripTest, WireFaultsReachTheTerminalAsTheyAreMeant) {
  struct Case {
    const char* name;
    Fault fault;
    approval::TelegramStatus status;
  };
  const Case cases[] = {
      {"no answer", {Fault::Kind::kSilent, 0, "", 1}, approval::TelegramStatus::kTimeout},
      {"an answer that does not verify", {Fault::Kind::kCorrupt, 0, "", 1},
       approval::TelegramStatus::kUndecryptable},
      {"an answer cut short", {Fault::Kind::kCut, 200, "", 1}, approval::TelegramStatus::kUndecryptable},
      {"an understated length", {Fault::Kind::kLength, 0, "0450", 1}, approval::TelegramStatus::kOk},
      {"a length without digits", {Fault::Kind::kLength, 0, "ABCD", 1}, approval::TelegramStatus::kOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scenario s = WithCard();
    s.faults["0500"] = {c.fault};
    // Start replaces server and host, so every case begins from full balances: after two approvals
    // of 12000 the remainder is 100000 - 24000 = 76000.
    Start(std::move(s));
    // A short wait lets the silent case time out quickly; closing the socket in Exchange then ends
    // the server's hold.
    wait_ = milliseconds(600);
    approval::ReceivedTelegram first = Exchange(Body("0500"));
    // A cut or altered answer cannot be opened, while a wrong length field still yields the whole
    // response.
    EXPECT_EQ(first.status, c.status);
    if (c.status == approval::TelegramStatus::kOk) {
      EXPECT_EQ(approval::ReadTransactionResponse(first.text).RespCode, "00");
      EXPECT_TRUE(approval::IsWholeTransactionResponse(first.text));
    }
    wait_ = milliseconds(3000);
    approval::ReceivedTelegram second = Exchange(Body("0500"));
    ASSERT_EQ(second.status, approval::TelegramStatus::kOk);
    // The first approval was booked whatever became of its answer.
    EXPECT_EQ(approval::ReadTransactionResponse(second.text).MonthRemain, "76000    ");
  }
}

// A client that keeps sending a blank now and then is dropped at the overall
// deadline, however often it sends.
TEST(ServerDeadlineTest, ATricklingClientIsDroppedAtTheOverallDeadline) {
  ApprovalServer server(Scenario{});
  HostLimits limits;
  limits.deadline = milliseconds(300);
  ApprovalServerHost host(server, krypel::known_answer::TheKey(), nullptr, limits);
  ASSERT_TRUE(host.Listen(0));
  std::thread serve([&] { host.ServeOne(); });
  platform::PosixTcpSocket socket;
  ASSERT_TRUE(socket.Connect("127.0.0.1", host.port(), milliseconds(2000)));
  const auto start = std::chrono::steady_clock::now();
  bool dropped = false;
  // A blank goes out about every 50 ms, well inside the 400 ms quiet gap, so only the 300 ms
  // deadline can drop the client; the loop gives up after 5 s.
  while (!dropped && std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
    socket.Send(" ", milliseconds(1000));
    dropped = socket.Receive(16, milliseconds(50)).status == platform::SocketReceive::Status::kClosed;
  }
  EXPECT_TRUE(dropped);
  // Well under 3 s shows the deadline, not the loop bound, ended the connection.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  serve.join();
}

// A lost answer: the request takes effect, but the connection closes without
// a word. The approval is booked all the same, as a later balance shows, and
// the lost cancellation of it takes effect too.
TEST_F(ServerRoundTripTest, ALostAnswerLeavesTheRequestBooked) {
  Scenario s = WithCard();
  s.faults["0500"] = {{Fault::Kind::kLose, 0, {}, 1}};
  s.faults["0600"] = {{Fault::Kind::kLose, 0, {}, 1}};
  Start(std::move(s));
  // The lost answer shows as a closed connection, yet the approval is booked: a 0700 exchange,
  // with no fault here, reports 12000 used.
  EXPECT_EQ(Exchange(Body("0500")).status, approval::TelegramStatus::kClosed);
  EXPECT_EQ(approval::ReadTransactionResponse(Exchange(Body("0700")).text).MonthUsed, "12000    ");
  approval::TransactionInputs in;
  in.card_number = "9410123456781234";
  in.amount = "12,000";
  const std::string cancel =
      approval::BuildTransactionBody(drive_.files, clock_, approval::TelegramSource::kAutoCancel, in);
  EXPECT_EQ(Exchange(cancel).status, approval::TelegramStatus::kClosed);
  EXPECT_EQ(approval::ReadTransactionResponse(Exchange(Body("0700")).text).MonthUsed, "0        ");
  // This second cancellation is answered, with nothing left to cancel.
  EXPECT_EQ(approval::ReadTransactionResponse(Exchange(cancel).text).RespCode, "22") << "nothing left to cancel";
}

}  // namespace
}  // namespace morvalen::tools
