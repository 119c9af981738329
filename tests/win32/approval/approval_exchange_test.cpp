// A whole run of telegrams from the Windows side: Krypel.dll loaded by name,
// Winsock, and the native approval server simulator (started by
// run_with_simulator.sh with the example scenario) at the other end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "approval/krypel_library.h"
#include "approval/login_telegram.h"
#include "approval/telegram_exchange.h"
#include "approval/telegram_frame.h"
#include "approval/telegram_log.h"
#include "approval/transaction_telegram.h"
#include "common/ansi_text.h"
#include "platform/text_codec.h"
#include "platform/win32/win32_clock.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_library_loader.h"
#include "platform/win32/win32_tcp_socket.h"
#include "platform/win32/win32_tray_icon.h"

namespace morvalen::approval {

using common::AnsiMid;
using common::FixField;

namespace {

using std::chrono::milliseconds;
// Every transaction carries this card number; the log check at the end expects to find it only in
// its masked form.
constexpr const char* kCard = "9410123456781234";

// Each RoundTrip opens a new socket to the simulator port and appends the plain frame of the sent
// body to sent_. The test later compares that list with the simulator's record file.
class ApprovalExchangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The wrapper script sets this port variable. Without it, the fatal ASSERT ends SetUp, and
    // gtest then skips the test body.
    const char* port = std::getenv("MORVALEN_APPROVAL_PORT");
    ASSERT_NE(port, nullptr) << "run through run_with_simulator.sh";
    port_ = std::atoi(port);
    // The day's log file that the test checks at the end lies below this folder.
    files_.CreateDirectories("C:\\Morvalen");
  }
  // Connect and send use EXPECT, not ASSERT, so a failed connect still reaches ReceiveTelegram.
  // The caller then asserts on the status it returns. The frame is recorded even if sending
  // failed, so a lost frame shows up in the record comparison.
  ReceivedTelegram RoundTrip(const std::string& body, Exchange exchange = Exchange::kTransaction,
                             std::string_view prefix = kSendPrefix) {
    auto socket = sockets_.CreateSocket();
    EXPECT_TRUE(socket->Connect("127.0.0.1", port_, milliseconds(3000)));
    EXPECT_EQ(SendTelegram(ports_, *socket, exchange, body, prefix), TelegramStatus::kOk);
    sent_.push_back(BuildPlainFrame(body));
    return ReceiveTelegram(ports_, *socket, exchange, milliseconds(10000));
  }
  // Everything except source, message type, amount and original approval number is fixed. org_no
  // stays empty for new requests and carries the earlier approval number for a cancellation.
  std::string Transaction(TelegramSource source, const char* type, const char* amount, std::string org_no = "") {
    TransactionInputs in;
    in.msg_type = type;
    in.card_number = kCard;
    in.entry_mode = "0";
    in.amount = amount;
    in.org_approval_no = org_no;
    in.care_code = "C01";
    in.teacher_code = "T000000001";
    in.teacher_name = platform::Utf8ToAnsi("박선생");
    return BuildTransactionBody(files_, clock_, source, in);
  }

  platform::Win32FileSystem files_;
  platform::Win32Clock clock_;
  platform::Win32SocketFactory sockets_;
  platform::Win32TrayIcon tray_;
  platform::Win32LibraryLoader loader_;
  // Members are constructed in declaration order. cipher_ needs loader_, and ports_ needs all five
  // members above it, so moving these declarations would bind them to members that are not yet
  // constructed.
  KrypelLibrary cipher_{loader_};
  TerminalPorts ports_{files_, clock_, sockets_, tray_, cipher_};
  int port_ = 0;
  std::vector<std::string> sent_;
};

TEST_F(ApprovalExchangeTest, LoginInquiryApprovalCancellationAndBalanceRoundTrip) {
  // Login: the example scenario's merchant.
  std::string login = BuildLoginBody(files_, clock_, "1234567890", "246810");
  ReceivedTelegram answer = RoundTrip(login, Exchange::kLogin);
  ASSERT_EQ(answer.status, TelegramStatus::kOk);
  // The login only counts as accepted when the two characters that AnsiMid takes from position 39
  // read "00".
  EXPECT_EQ(AnsiMid(answer.text, 39, 2), "00");
  EXPECT_EQ(ReadLoginResponse(answer.text).Name, FixField(platform::Utf8ToAnsi("바르도 언어치료센터"), false, 60));

  // Card inquiry: the largest answer, nine entitlements.
  answer = RoundTrip(Transaction(TelegramSource::kCardInquiry, "0200", ""), Exchange::kTransaction, kInquiryPrefix);
  ASSERT_EQ(answer.status, TelegramStatus::kOk);
  // The test requires this exact length before it reads the nine entitlements. A longer or shorter
  // answer would shift every fixed field.
  ASSERT_EQ(answer.text.size(), 978u);
  CareEntitlements entries = ReadCareEntitlements(answer.text);
  EXPECT_EQ(entries[0].area_name, FixField(platform::Utf8ToAnsi("언어치료"), false, 20));
  EXPECT_EQ(entries[2].teacher_code, "T000000003");
  // MonthRemain is nine characters, padded with trailing blanks. Approving 12,000 takes 280000
  // down to 268000, and the cancellation restores 280000.
  EXPECT_EQ(ReadTransactionResponse(answer.text).MonthRemain, "280000   ");

  // Approval lowers the remainder, its cancellation restores it.
  TransactionFields approved = ReadTransactionResponse(RoundTrip(Transaction(TelegramSource::kMainWindow, "0500", "12,000")).text);
  ASSERT_EQ(approved.RespCode, "00");
  EXPECT_EQ(approved.MonthRemain, "268000   ");
  TransactionFields cancelled = ReadTransactionResponse(
      RoundTrip(Transaction(TelegramSource::kMainWindow, "0600", "12,000", approved.ApprovalNo)).text);
  EXPECT_EQ(cancelled.RespCode, "00");
  EXPECT_EQ(cancelled.MonthRemain, "280000   ");
  answer = RoundTrip(Transaction(TelegramSource::kMainWindow, "0700", ""));
  EXPECT_EQ(ReadBalanceBreakdown(answer.text).after_school_remain, "000045000");

  // The simulator received exactly the frames that were sent.
  std::ifstream record(std::getenv("MORVALEN_APPROVAL_RECORD"), std::ios::binary);
  std::stringstream lines;
  lines << record.rdbuf();
  std::string expected;
  for (const std::string& frame : sent_) expected += frame + "\n";
  EXPECT_EQ(lines.str(), expected);

  // The day's log holds the frames with the card number masked.
  platform::LocalDateTime now = clock_.LocalNow();
  char name[64];
  // The log name is built as yyyymmdd.log from the local date at the time of the check.
  std::snprintf(name, sizeof name, "C:\\Morvalen\\Log\\%04d%02d%02d.log", now.year, now.month, now.day);
  // A missing log reads as empty, so the find checks fail instead of throwing.
  std::string log = files_.ReadFile(name).value_or("");
  // The mask keeps the first eight and last four digits and stars the middle four. Neither the
  // full card number nor the login's second value may appear anywhere.
  EXPECT_NE(log.find("94101234****1234"), std::string::npos);
  EXPECT_EQ(log.find(kCard), std::string::npos);
  EXPECT_EQ(log.find("246810"), std::string::npos);
}

}  // namespace
}  // namespace morvalen::approval
