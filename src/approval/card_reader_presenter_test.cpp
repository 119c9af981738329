/*
 * Drives the card-reader presenter with keystrokes and a fake socket, recording what reaches the
 * main window and the view. The cases cover a swipe with track data, refused reads, a second swipe
 * while an inquiry is pending, cancelling before any key and a garbled answer.
 */
#include "approval/card_reader_presenter.h"

#include "approval/telegram_frame.h"
#include "approval/terminal_texts.h"
#include "approval/testing/terminal_fixture.h"
#include "common/ansi_text.h"

namespace morvalen::approval {
namespace {

class RecordingCardTarget final : public CardInquiryTarget {
 public:
  void SetCardRead(std::string_view card_number) override { cards.emplace_back(card_number); }
  void ApplyInquiry(const TransactionFields& fields, const CareEntitlements& entries) override {
    answers.push_back(fields.RespCode);
    first_area = entries[0].area_name;
  }
  void InquiryUnreadable() override { answers.push_back("unreadable"); }
  std::vector<std::string> cards, answers;
  std::string first_area;
};

class RecordingCardReaderView final : public CardReaderView {
 public:
  void Close() override { closed = true; }
  bool closed = false;
};

class CardReaderPresenterTest : public testing::TerminalFixture {
 public:
  void Swipe(std::string_view keys) {
    for (char key : keys) presenter_.OnKey(key);
  }
  // A plain accepted 0200 answer with one care entry, so the area name can be checked after
  // decoding.
  std::string InquiryAnswer() {
    TransactionFields f;
    f.MsgType = "0200";
    f.RespCode = "00";
    CareEntitlements e{};
    e[0] = {"C01", "100000", Ansi("언어치료"), "T000000001", Ansi("박선생")};
    return BuildPlainFrame(FormatTransactionBody(f) + FormatCareAppendix(e));
  }

  RecordingCardTarget target_;
  RecordingCardReaderView view_;
  CardReaderPresenter presenter_{services_, view_, target_};
  // The fixture's first fake socket, the one the presenter's connection uses.
  testing::FakeSocket& socket_ = Socket(0);
};

TEST_F(CardReaderPresenterTest, SwipeWithTrackDataSendsOneInquiryWithTheSixteenDigits) {
  Swipe("9410123456781234=2912101000000\r");
  // Both '=' and '\r' call Open before the connection is accepted.
  EXPECT_EQ(socket_.connects, 2) << "the Enter reopens the connection not yet made";
  socket_.Accept();
  ASSERT_EQ(socket_.sent.size(), 1u);
  TransactionFields sent = ReadTransactionResponse(Plain(socket_.sent[0]));
  EXPECT_EQ(sent.MsgType, "0200");
  EXPECT_EQ(sent.ServiceCode, "21");
  // The card field is 37 bytes: the 16 digits padded with 21 blanks.
  EXPECT_EQ(sent.CardData, "9410123456781234" + std::string(21, ' '));
  EXPECT_EQ(target_.cards, std::vector<std::string>{"9410123456781234"});
  std::string log = LogText();
  EXPECT_NE(log.find("[ Serc "), std::string::npos);
  EXPECT_EQ(log.find("9410123456781234"), std::string::npos) << "card number in the clear";

  socket_.Deliver(Wire(InquiryAnswer()));
  EXPECT_EQ(target_.answers, std::vector<std::string>{"00"});
  EXPECT_EQ(platform::AnsiToUtf8(TrimBlanks(target_.first_area)), "언어치료");
  EXPECT_TRUE(view_.closed);
}

TEST_F(CardReaderPresenterTest, ReadsThatAreNotACardAreRefusedAndForgotten) {
  // A short read, letters, and a leading '=' whose first 16 bytes are not all digits.
  for (const char* keys : {"1234=", "94101234abcd5678=", "=9410123456781234"}) {
    SCOPED_TRACE(keys);
    messages_.shown.clear();
    Swipe(keys);
    socket_.Accept();
    ASSERT_EQ(messages_.shown.size(), 1u);
    EXPECT_EQ(messages_.shown[0].text, "카드번호를 정확히 입력해주세요");
    EXPECT_TRUE(socket_.sent.empty());
    EXPECT_TRUE(target_.cards.empty());
    // A refused read leaves the window open for another swipe.
    EXPECT_FALSE(view_.closed);
  }
  // The next swipe starts afresh.
  Swipe("9410123456781234=");
  socket_.Accept();
  EXPECT_EQ(target_.cards, std::vector<std::string>{"9410123456781234"});
}

TEST_F(CardReaderPresenterTest, SecondSwipeWhileTheInquiryIsOnItsWayIsIgnored) {
  Swipe("9410123456781234=");
  socket_.Accept();
  // sent_ is set, so these keys neither reopen nor send.
  Swipe("9410987654321098=");
  EXPECT_EQ(socket_.connects, 1);
  EXPECT_EQ(socket_.sent.size(), 1u);
  EXPECT_EQ(socket_.state, testing::FakeSocket::State::kOpen);
}

TEST_F(CardReaderPresenterTest, CancelBeforeAnyKeyClosesWithoutTraffic) {
  presenter_.OnCancel();
  EXPECT_TRUE(view_.closed);
  EXPECT_EQ(socket_.connects, 0);
  EXPECT_TRUE(target_.cards.empty());
}

TEST_F(CardReaderPresenterTest, GarbledAnswerIsReportedToTheMainWindow) {
  Swipe("9410123456781234=");
  socket_.Accept();
  // A frame that does not decrypt is not reported at once.
  socket_.Deliver("0012!!!!!!!!!!!!");
  EXPECT_TRUE(target_.answers.empty()) << "a frame that does not decrypt may still be arriving";
  Timer(0).Fire();  // the quiet gap
  // After the gap the garbled answer is reported as unreadable and the window closes.
  EXPECT_EQ(target_.answers, std::vector<std::string>{"unreadable"});
  EXPECT_TRUE(view_.closed);
}

}  // namespace
}  // namespace morvalen::approval
