/*
 * Drives LoginPresenter through the fake terminal services. The fixture's first socket and timer
 * stand for the server connection and the login countdown. The recording view keeps the button
 * state and counts acceptances. Plain reads what was sent on the socket, and Wire prepares what
 * the socket delivers. The cases cover the empty-number refusal, an accepted login whose Hangul
 * store data is saved, a rejection, the Enter path that skips the check, every failure that must
 * bring the button back, and how the trace number changes once a store number is stored.
 */
#include "approval/login_presenter.h"

#include "approval/telegram_frame.h"
#include "approval/terminal_texts.h"
#include "approval/testing/terminal_fixture.h"
#include "common/ansi_text.h"

namespace morvalen::approval {

using common::FixField;

namespace {

class RecordingLoginView final : public LoginView {
 public:
  std::string BusinessNumber() override { return business; }
  std::string AuthNumber() override { return auth; }
  void SetLoginEnabled(bool value) override { enabled = value; }
  void LoginAccepted() override { ++accepted; }

  // Non-empty defaults let the accepted path run; tests clear auth to reach the empty case.
  std::string business = "1234567890", auth = "246810";
  bool enabled = true;
  int accepted = 0;
};

// A login answer as the server writes it: its length field counts
// characters, so a Hangul store name makes it shorter than the bytes.
std::string LoginAnswer(std::string_view code) {
  // The answer code goes right after the fixed opening; the tests use "00" for acceptance and "16"
  // for rejection.
  std::string body = "0100SPED20261216140305140305000000" + std::string(code) + FixField("1234567890", false, 15) +
                     "   " + FixField(Ansi("바르도 언어치료센터"), false, 60) + "000123456789" +
                     std::string(20, ' ') + FixField("02-555-0100", false, 13) +
                     FixField(Ansi("서울특별시 중구 세종대로 1"), false, 150);
  return BuildPlainFrame(body);
}

class LoginPresenterTest : public testing::TerminalFixture {
 public:
  RecordingLoginView view_;
  // view_ is declared before presenter_, so it already exists when the presenter takes its
  // reference.
  LoginPresenter presenter_{services_, view_};
  testing::FakeSocket& socket_ = Socket(0);
  // Index 0 is taken as the login countdown; the presenter builds timeout_ before connection_.
  platform::testing::ManualTimer& timeout_ = Timer(0);
};

TEST_F(LoginPresenterTest, EmptyAuthenticationNumberIsRefusedWithoutTraffic) {
  view_.auth.clear();
  presenter_.OnLoginClicked();
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(messages_.shown[0].text, "인증번호를 입력해주세요");
  EXPECT_EQ(messages_.shown[0].title, "바르도 승인 시스템");
  EXPECT_TRUE(view_.enabled);
  EXPECT_EQ(socket_.connects, 0);
}

TEST_F(LoginPresenterTest, AcceptedLoginWithHangulStoreNameSavesTheStoreBlock) {
  presenter_.OnLoginClicked();
  EXPECT_FALSE(view_.enabled);
  EXPECT_EQ(socket_.host, "approval.example");
  EXPECT_EQ(socket_.port, 7100);
  socket_.Accept();
  ASSERT_EQ(socket_.sent.size(), 1u);
  std::string request = Plain(socket_.sent[0]);
  // 204 is the 55 characters up to the end of the business number plus the authentication number
  // padded to 149.
  EXPECT_EQ(request.size(), 204u);
  EXPECT_EQ(request.substr(0, 40), "02000100SPED20261216140305000000140305" "30");
  EXPECT_EQ(request.substr(40, 15), "1234567890     ");
  EXPECT_EQ(request.substr(55), FixField("246810", false, 149));
  // The log may record the traffic but must not hold the authentication number.
  EXPECT_EQ(LogText().find("246810"), std::string::npos) << "authentication number in the clear";
  EXPECT_TRUE(timeout_.running);

  socket_.Deliver(Wire(LoginAnswer("00")));
  EXPECT_EQ(view_.accepted, 1);
  EXPECT_FALSE(timeout_.running);
  EXPECT_TRUE(messages_.shown.empty());
  // Name and address are stored as ANSI, so they are converted back before being compared with the
  // UTF-8 literals.
  EXPECT_EQ(platform::AnsiToUtf8(Read("ComInfo", "Name")), "바르도 언어치료센터");
  EXPECT_EQ(Read("ComInfo", "Number"), "000123456789");
  EXPECT_EQ(Read("ComInfo", "Telephone"), "02-555-0100");
  EXPECT_EQ(platform::AnsiToUtf8(Read("ComInfo", "Address")), "서울특별시 중구 세종대로 1");
  EXPECT_EQ(Read("ComInfo", "Print"), "1");
  EXPECT_EQ(Read("CustomerInfo", "business_number", kCustomerFile), "1234567890");
}

TEST_F(LoginPresenterTest, RejectedLoginSaysSoAndLetsTheOperatorRetry) {
  presenter_.OnLoginClicked();
  socket_.Accept();
  socket_.Deliver(Wire(LoginAnswer("16")));
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(messages_.shown[0].text, "사업자번호 또는 인증번호를 정확히 입력해주세요");
  EXPECT_TRUE(view_.enabled);
  EXPECT_EQ(view_.accepted, 0);
  // A rejection saves nothing, so Name stays empty.
  EXPECT_EQ(Read("ComInfo", "Name"), "");
}

TEST_F(LoginPresenterTest, EnterSendsWithoutTheEmptyCheck) {
  view_.auth.clear();
  presenter_.OnAuthEnter();
  // With Enter, an empty number still leads to a connect attempt and no notice.
  EXPECT_EQ(socket_.connects, 1);
  EXPECT_TRUE(messages_.shown.empty());
}

// Where the login used to stay silent with a disabled button, the operator
// now hears why and may try again.
TEST_F(LoginPresenterTest, UnreachableServerOrMissingKeyIsSaidAndTheButtonComesBack) {
  struct Case {
    const char* name;
    std::function<void(LoginPresenterTest&)> fault;
    const char* message;
  };
  const Case cases[] = {
      {"refused", [](LoginPresenterTest& t) { t.socket_.Refuse(); }, text::kServerUnreachable.data()},
      {"no answer", [](LoginPresenterTest& t) { t.socket_.Accept(); t.timeout_.Fire(); }, text::kServerUnreachable.data()},
      {"closed without a word", [](LoginPresenterTest& t) { t.socket_.Accept(); t.socket_.PeerClose(); },
       text::kServerUnreachable.data()},
      {"no cipher key", [](LoginPresenterTest& t) { t.cipher_.failing = true; t.socket_.Accept(); },
       text::kCipherMissing.data()},
  };
  // Each case starts with an empty notice list and a working cipher and then injects its fault
  // after the click. Every fault must leave one notice, the button enabled and the socket closed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages_.shown.clear();
    cipher_.failing = false;
    presenter_.OnLoginClicked();
    c.fault(*this);
    ASSERT_EQ(messages_.shown.size(), 1u);
    EXPECT_EQ(messages_.shown[0].text, c.message);
    EXPECT_TRUE(view_.enabled);
    EXPECT_EQ(socket_.state, testing::FakeSocket::State::kClosed);
  }
  // A later try goes through.
  cipher_.failing = false;
  messages_.shown.clear();
  // After all the faults the same presenter must still complete a login, so a failure leaves
  // nothing that blocks a later attempt.
  presenter_.OnLoginClicked();
  socket_.Accept();
  socket_.Deliver(Wire(LoginAnswer("00")));
  EXPECT_EQ(view_.accepted, 1);
}

TEST_F(LoginPresenterTest, FirstLoginTraceNumberIsZerosAndTheTimeLaterOnesCarryTheStoreNumber) {
  presenter_.OnAuthEnter();
  socket_.Accept();
  // With no store number stored, the 12 characters at offset 26 are six zeros followed by the
  // clock's 140305.
  EXPECT_EQ(Plain(socket_.sent[0]).substr(26, 12), "000000140305");
  Setting("ComInfo", "Number", "000123456789");
  presenter_.OnAuthEnter();
  socket_.Accept();
  // Once ComInfo Number is 000123456789, they become 140305 followed by the number's last six
  // digits, 456789.
  EXPECT_EQ(Plain(socket_.sent[1]).substr(26, 12), "140305456789");
}

}  // namespace
}  // namespace morvalen::approval
