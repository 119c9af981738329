/*
 * Drives a TelegramConnection through the fixture's fake socket, quiet timer and cipher. It checks
 * where a response ends, that it is handed over once, that length characters never cut it, and the
 * failures from a bad port or a failing cipher.
 */
#include "approval/telegram_connection.h"

#include "approval/testing/terminal_fixture.h"

namespace morvalen::approval {
namespace {

class TelegramConnectionTest : public testing::TerminalFixture {
 public:
  // Sends a request and lets the answer arrive in these pieces.
  void Answer(const std::vector<std::string>& pieces) {
    received_.clear();
    // Each call reopens, which closes first and clears any earlier await; Accept reports the
    // connection before the request is sent.
    connection_.Open();
    socket_.Accept();
    ASSERT_EQ(connection_.Send("ABC", "[ Send "), TelegramStatus::kOk);
    for (const std::string& piece : pieces) socket_.Deliver(piece);
  }

  TelegramConnection connection_{services_, Exchange::kTransaction, {[this] { ++connected_; }, [this] { ++failed_; },
                                             [this](const ReceivedTelegram& r) { received_.push_back(r); }}};
  // Index 0 is the first socket and timer the fixture handed out, which the connection member took
  // when it was constructed.
  testing::FakeSocket& socket_ = Socket(0);
  platform::testing::ManualTimer& quiet_ = Timer(0);
  int connected_ = 0, failed_ = 0;
  std::vector<ReceivedTelegram> received_;
};

// The server's length characters are only a hint: a response ends when it
// decrypts, when the server closes or at the quiet gap.
TEST_F(TelegramConnectionTest, ResponseEndsWhenItDecryptsByTheServerClosingOrByAQuietGap) {
  const std::string plain = "0010ABCDEFGHIJ";
  const std::string cipher = testing::FakeCipher::Seal(plain);
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
    std::function<void(TelegramConnectionTest&)> then;
    TelegramStatus status;
  };
  auto nothing = [](TelegramConnectionTest&) {};
  auto gap = [](TelegramConnectionTest& t) { t.quiet_.Fire(); };
  auto close = [](TelegramConnectionTest& t) { t.socket_.PeerClose(); };
  // The first two cases end as soon as the cipher text decrypts, ignoring stray bytes after it. An
  // overstated or digitless length never reaches its count, so only the gap or a close ends it.
  // The 2100 bytes fill the assembler, which ends at once and fails to decrypt.
  const Case cases[] = {
      {"whole, stray bytes after it", {"00" + std::to_string(cipher.size()) + cipher + "XYZ"}, nothing,
       TelegramStatus::kOk},
      {"in pieces", {"00", std::to_string(cipher.size()) + cipher.substr(0, 5), cipher.substr(5)},
       nothing, TelegramStatus::kOk},
      {"length overstated, then quiet", {"0999" + cipher}, gap, TelegramStatus::kOk},
      {"length overstated, then closed", {"0999" + cipher}, close, TelegramStatus::kOk},
      {"no digits in the length, then quiet", {"ABCD" + cipher}, gap, TelegramStatus::kOk},
      {"closed without a word", {}, close, TelegramStatus::kClosed},
      {"garbage, then quiet", {"0008!!!!!!!!"}, gap, TelegramStatus::kUndecryptable},
      {"more than the terminal takes", {"3000" + std::string(2100, '!')}, nothing, TelegramStatus::kUndecryptable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Answer(c.pieces);
    c.then(*this);
    ASSERT_EQ(received_.size(), 1u);
    EXPECT_EQ(received_[0].status, c.status);
    if (c.status == TelegramStatus::kOk) {
      EXPECT_EQ(received_[0].text, plain);
    }
    // Timer and close events after a handover must be ignored.
    quiet_.Fire();
    socket_.PeerClose();
    EXPECT_EQ(received_.size(), 1u) << "handed over once";
  }
}

// A server that understates the length still gets its whole answer read:
// what arrived beyond the stated count is never cut off.
TEST_F(TelegramConnectionTest, AnUnderstatedLengthNeverCutsTheAnswer) {
  // The plain text is 4 + 34 + 2 + 414 = 454 characters, and its wire form is longer. The
  // rewritten header still claims 450 after the four length characters, that is 454 bytes in all.
  const std::string plain = "0450" + std::string(34, '1') + "00" + std::string(414, 'x');
  const std::string wire = Wire(plain);
  ASSERT_GT(wire.size(), 454u);
  const std::string understated = "0450" + wire.substr(4);
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
  };
  const Case cases[] = {
      {"in one piece", {understated}},
      {"the stated count first, the rest after", {understated.substr(0, 454), understated.substr(454)}},
      {"in three pieces", {understated.substr(0, 100), understated.substr(100, 400), understated.substr(500)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Answer(c.pieces);
    // If no piece completed the response, the quiet gap ends it; either way the whole answer must
    // come back.
    if (received_.empty()) quiet_.Fire();
    ASSERT_EQ(received_.size(), 1u);
    EXPECT_EQ(received_[0].status, TelegramStatus::kOk);
    EXPECT_EQ(received_[0].text, plain);
  }
}

TEST_F(TelegramConnectionTest, MissingOrBadPortSettingFailsTheConnectionAtOnce) {
  // An empty port, one containing a letter, and one above the TCP port range all fail without a
  // connect.
  for (const char* port : {"", "70a", "99999"}) {
    Setting("TessarinInfo", "vardo_Port", port);
    failed_ = 0;
    connection_.Open();
    EXPECT_EQ(failed_, 1) << port;
    EXPECT_EQ(socket_.connects, 0) << port;
  }
}

TEST_F(TelegramConnectionTest, FailedEncryptionIsLoggedAsNotSentAndNothingLeaves) {
  connection_.Open();
  socket_.Accept();
  // Only encryption fails, and after the connection is up, so any send would show in socket_.sent.
  cipher_.failing = true;
  EXPECT_EQ(connection_.Send("ABC", "[ Send "), TelegramStatus::kCipherFailed);
  EXPECT_TRUE(socket_.sent.empty());
  // The not-sent entry is logged under the fail prefix.
  EXPECT_NE(LogText().find("[ Fail "), std::string::npos);
}

}  // namespace
}  // namespace morvalen::approval
