/*
 * Drives SendTelegram and ReceiveTelegram against a scripted socket and a fake cipher, and checks
 * three things: the bytes put on the wire, the line left in the day's log file, and the status and
 * text handed back. The fixture builds TerminalPorts from a temporary drive, a fake clock and the
 * cipher, so every log line carries the fake clock's time and lands in one file. The receive tests
 * cover answers in pieces, bad answers, length characters that lie, and a whole frame that ends
 * the wait at once.
 */
#include "approval/telegram_exchange.h"

#include <gtest/gtest.h>

#include "approval/testing/fake_cipher.h"
#include "approval/testing/scripted_socket.h"
#include "approval/telegram_frame.h"
#include "approval/telegram_log.h"
#include "approval/transaction_telegram.h"
#include "platform/posix/memory_tray_icon.h"
#include "platform/posix/posix_tcp_socket.h"
#include "platform/testing/fake_clock.h"
#include "platform/testing/temp_root.h"

namespace morvalen::approval {
namespace {

using std::chrono::milliseconds;

class TelegramExchangeTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(drive_.files.CreateDirectories("C:\\Morvalen")); }
  // An absent log file reads as an empty string, so a test that expects no line compares against
  // "".
  std::string Log() { return drive_.files.ReadFile("C:\\Morvalen\\Log\\20261216.log").value_or(""); }

  platform::testing::TempDrive drive_;
  platform::testing::FakeClock clock_;
  platform::PosixSocketFactory sockets_;
  platform::MemoryTrayIcon tray_;
  testing::FakeCipher cipher_;
  // Members are initialized in declaration order, so ports_ must stay below every member it is
  // built from.
  TerminalPorts ports_{drive_.files, clock_, sockets_, tray_, cipher_};
  // Only the single-exchange tests use it; the table-driven tests make a fresh socket per case, so
  // no piece or sent byte carries over.
  testing::ScriptedSocket socket_;
};

TEST_F(TelegramExchangeTest, SendsTheEncryptedFrameWithItsByteLengthAndLogsThePlainFrame) {
  const std::string body(450, 'B');
  // The 450-character body becomes the plain frame "0450" + body before encryption. The wire
  // carries the cipher text's own byte length, not 450, and the log carries the masked plain
  // frame.
  ASSERT_EQ(SendTelegram(ports_, socket_, Exchange::kTransaction, body, kSendPrefix), TelegramStatus::kOk);
  const std::string cipher_text = testing::FakeCipher::Seal("0450" + body);  // 617 characters
  EXPECT_EQ(socket_.sent, "0617" + cipher_text);
  EXPECT_EQ(Log(), "[ Send 14:03:05 ] " + MaskTelegramForLog("0450" + body, Exchange::kTransaction, Direction::kRequest) +
                       "\r\n");
}

// The log never shows a telegram as sent that did not leave: a failed send
// is followed by a line saying so.
TEST_F(TelegramExchangeTest, AFailedSendIsLoggedAsNotSent) {
  struct Case {
    const char* name;
    bool cipher_fails, socket_fails;
    TelegramStatus status;
    std::string reason;
  };
  const Case cases[] = {
      {"no cipher text", true, false, TelegramStatus::kCipherFailed, "not sent: no cipher text"},
      {"connection lost", false, true, TelegramStatus::kSendFailed, "not sent: connection failed"},
  };
  // The body is 450 characters, so the logged plain frame starts "0450", whatever the body's own
  // first four characters say.
  const std::string body = "0200" + std::string(446, ' ');
  for (const Case& c : cases) {
    drive_.files.RemoveFile("C:\\Morvalen\\Log\\20261216.log");
    testing::ScriptedSocket socket;
    socket.connected = !c.socket_fails;
    // cipher_ belongs to the fixture and keeps its setting from case to case, so each case sets
    // it.
    cipher_.failing = c.cipher_fails;
    EXPECT_EQ(SendTelegram(ports_, socket, Exchange::kTransaction, body, kInquiryPrefix), c.status) << c.name;
    if (c.cipher_fails) {
      EXPECT_EQ(socket.sent, "") << c.name;
    }
    // The plain frame is logged before it is encrypted or sent, so both cases show the "[ Serc "
    // line followed by the "[ Fail " line that takes it back.
    const std::string sent_line =
        "[ Serc 14:03:05 ] " + MaskTelegramForLog("0450" + body, Exchange::kTransaction, Direction::kRequest);
    EXPECT_EQ(Log(), sent_line + "\r\n[ Fail 14:03:05 ] " + c.reason + "\r\n") << c.name;
  }
}

TEST_F(TelegramExchangeTest, AResponseInPiecesIsDecryptedWhole) {
  // 4 + 34 + 2 + 414 = 454 bytes, with "00" at offsets 38 and 39, where the response code is read.
  const std::string plain = "0450" + std::string(34, '1') + "00" + std::string(414, ' ');
  const std::string wire = BuildWireFrame(testing::FakeCipher::Seal(plain));
  // The first piece ends inside the four length characters, so the assembler cannot judge the
  // frame until more comes.
  socket_.pieces = {wire.substr(0, 3), wire.substr(3, 100), wire.substr(103)};
  ReceivedTelegram got = ReceiveTelegram(ports_, socket_, Exchange::kTransaction, milliseconds(100));
  ASSERT_EQ(got.status, TelegramStatus::kOk);
  EXPECT_EQ(got.text, plain);
  EXPECT_EQ(ReadTransactionResponse(got.text).RespCode, "00");
  EXPECT_EQ(Log(), "[ Resp 14:03:05 ] " + MaskTelegramForLog(plain, Exchange::kTransaction, Direction::kResponse) +
                       "\r\n");
}

TEST_F(TelegramExchangeTest, BadResponsesGiveBlankFieldsAndAFailure) {
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
    bool close_at_end;
    TelegramStatus status;
  };
  // "only blanks" ends as kClosed, not kUndecryptable: leading blanks are skipped, so nothing
  // counts as arrived. "empty cipher text" brings only the length field, so it never reaches its
  // count and never decrypts.
  const Case cases[] = {
      {"nothing arrives", {}, false, TelegramStatus::kTimeout},
      {"closed without data", {}, true, TelegramStatus::kClosed},
      {"closed before the announced length", {"0100ABCD"}, true, TelegramStatus::kUndecryptable},
      {"cipher text not decryptable", {"0008!!!!!!!!"}, false, TelegramStatus::kUndecryptable},
      {"length not a number, garbage", {"ab!?garbage"}, false, TelegramStatus::kUndecryptable},
      {"longer than 2000 bytes", {"9999" + std::string(2100, 'A')}, false, TelegramStatus::kUndecryptable},
      {"empty cipher text", {"0000"}, false, TelegramStatus::kUndecryptable},
      {"only blanks", {"      "}, true, TelegramStatus::kClosed},
  };
  for (const Case& c : cases) {
    testing::ScriptedSocket socket;
    socket.pieces.assign(c.pieces.begin(), c.pieces.end());
    socket.close_at_end = c.close_at_end;
    ReceivedTelegram got = ReceiveTelegram(ports_, socket, Exchange::kTransaction, milliseconds(50));
    EXPECT_EQ(got.status, c.status) << c.name;
    // Every failure leaves text empty, and the field reader turns that empty text into blank
    // fields.
    EXPECT_EQ(got.text, "") << c.name;
    TransactionFields fields = ReadTransactionResponse(got.text);
    EXPECT_EQ(fields.RespCode, "") << c.name;
    EXPECT_EQ(fields.ApprovalNo, "") << c.name;
  }
}

// The length characters are a hint: whatever they say, a decryptable response
// that has arrived is used, and bytes past a whole frame do not spoil it.
TEST_F(TelegramExchangeTest, TheLengthCharactersAreOnlyAHint) {
  const std::string plain = "0450" + std::string(34, '1') + "00" + std::string(414, ' ');
  const std::string cipher = testing::FakeCipher::Seal(plain);
  const std::string wire = BuildWireFrame(cipher);
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
    bool close_at_end;
  };
  // Blanks before "xyz!" are skipped and those after the cipher text are trimmed. "0999" is never
  // reached, so that frame is taken on the close or the pause. With stray bytes behind the frame,
  // the whole cipher text fails and the cut at the announced count opens.
  const Case cases[] = {
      {"not digits, blanks around", {"  xyz!" + cipher + "  "}, false},
      {"not digits, in pieces", {"abcd" + cipher.substr(0, 100), cipher.substr(100)}, false},
      {"announces more than comes, server closes", {"0999" + cipher}, true},
      {"announces more than comes, server pauses", {"0999" + cipher}, false},
      {"stray bytes behind the whole frame", {wire + std::string(1500, 'x')}, false},
      {"stray bytes behind the whole frame, in pieces", {wire.substr(0, 10), wire.substr(10) + "0010XYZ"}, true},
  };
  for (const Case& c : cases) {
    testing::ScriptedSocket socket;
    socket.pieces.assign(c.pieces.begin(), c.pieces.end());
    socket.close_at_end = c.close_at_end;
    ReceivedTelegram got = ReceiveTelegram(ports_, socket, Exchange::kTransaction, milliseconds(50));
    ASSERT_EQ(got.status, TelegramStatus::kOk) << c.name;
    EXPECT_EQ(got.text, plain) << c.name;
  }
}

// A whole frame ends the wait at once: the server need not close or pause.
TEST_F(TelegramExchangeTest, AWholeFrameIsTakenWithoutWaitingForAPause) {
  const std::string plain = "0450" + std::string(450, '7');
  testing::ScriptedSocket socket;
  socket.pieces = {BuildWireFrame(testing::FakeCipher::Seal(plain))};
  ReceivedTelegram got = ReceiveTelegram(ports_, socket, Exchange::kTransaction, milliseconds(5000));
  EXPECT_EQ(got.status, TelegramStatus::kOk);
  EXPECT_EQ(socket.waits_after_pieces, 0) << "waited for more after a whole frame";
}

}  // namespace
}  // namespace morvalen::approval
