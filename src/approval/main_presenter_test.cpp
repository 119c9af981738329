#include "approval/main_presenter.h"

#include <algorithm>
#include <filesystem>
#include <functional>

#include "approval/pending_cancellations.h"
#include "approval/telegram_frame.h"
#include "approval/telegram_log.h"
#include "approval/terminal_texts.h"
#include "approval/testing/recording_main_view.h"
#include "approval/testing/terminal_fixture.h"
#include "common/ansi_text.h"

namespace morvalen::approval {
namespace {

using C = MainControl;
using B = Background;
constexpr const char* kCard = "9410123456781234";

CareEntitlements ThreeTherapies() {
  CareEntitlements e{};
  e[0] = {"C01", "100000", Ansi("언어치료"), "T000000001", Ansi("박선생")};
  e[1] = {"C02", "120000", Ansi("미술치료"), "T000000002", Ansi("최선생")};
  e[2] = {"C03", "080000", Ansi("음악치료"), "T000000003", Ansi("정선생")};
  return e;
}

TransactionFields Answer(std::string_view type, std::string_view code) {
  TransactionFields f;
  f.MsgType = type;
  f.RespCode = code;
  f.TranDate = "20261216";
  f.TranTime = "093015";
  f.CardData = kCard;
  f.Amount = "12000";
  f.ApprovalNo = "A00000000001";
  f.MonthSupport = "300000";
  f.MonthUsed = "32000";
  f.MonthRemain = "268000";
  f.StudentName = Ansi("이하늘");
  f.SchoolName = Ansi("한빛특수학교");
  f.MessageText = Ansi("원거래 없음");
  return f;
}

std::string Frame(const TransactionFields& f) { return BuildPlainFrame(FormatTransactionBody(f)); }

class MainPresenterTest : public testing::TerminalFixture {
 public:
  MainPresenterTest() {
    Setting("ComInfo", "Name", Ansi("바르도 언어치료센터"));
    Setting("ComInfo", "Number", "000123456789");
    presenter_.Open(true);
  }
  // A card read and looked up, the first therapy shown.
  void ReadCard() {
    presenter_.SetCardRead(kCard);
    std::string frame = Frame(Answer("0200", "00"));
    presenter_.ApplyInquiry(ReadTransactionResponse(frame), ThreeTherapies());
  }
  // Pay pressed, connected and sent: the plain request frame.
  TransactionFields Pay() {
    presenter_.OnPayClicked();
    sck_main_.Accept();
    EXPECT_EQ(sck_main_.sent.size(), 1u);
    return ReadTransactionResponse(Plain(sck_main_.sent.back()));
  }
  // The wire frame of an automatic cancellation of `card` and `amount` as
  // this terminal builds it.
  std::string CancellationWire(std::string_view card, std::string_view amount) {
    TransactionInputs in;
    in.card_number = card;
    in.amount = amount;
    in.care_code = "C01";
    return Wire(BuildPlainFrame(BuildTransactionBody(drive_.files, clock_, TelegramSource::kAutoCancel, in)));
  }
  void WritePending(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    ASSERT_TRUE(drive_.files.WriteFile(kPendingCancelFile, text));
  }
  std::vector<std::string> FileLines() {
    std::vector<std::string> lines;
    for (const PendingLine& line : PendingCancellations(drive_.files, locks_).Lines())
      lines.push_back(FormatPendingLine(line));
    return lines;
  }
  bool Shown(std::string_view utf8) {
    return std::any_of(messages_.shown.begin(), messages_.shown.end(),
                       [&](const auto& m) { return m.text == utf8; });
  }
  // Pay clicked with a pending cancellation: its round starts.
  void PayIntoRound() {
    presenter_.OnPayClicked();
    ASSERT_EQ(sck_main2_.state, testing::FakeSocket::State::kConnecting) << "no round before the approval";
  }
  struct Look {
    bool enabled;
    B background;
    bool border;
  };
  void ExpectLook(C control, Look look, const char* name) {
    const auto& c = view_.controls[control];
    EXPECT_EQ(c.enabled, look.enabled) << name;
    EXPECT_EQ(c.background, look.background) << name;
    EXPECT_EQ(c.border, look.border) << name;
  }

  testing::RecordingMainView view_;
  MainPresenter presenter_{services_, view_};
  platform::testing::ManualTimer& time_main_ = Timer(0);
  testing::FakeSocket& sck_main_ = Socket(0);
  testing::FakeSocket& sck_main2_ = Socket(1);
  platform::testing::ManualTimer& cancel_timer_ = Timer(2);  // the cancellation's response timer
  platform::testing::ManualTimer& cancel_quiet_ = Timer(3);  // its socket's quiet gap
};

constexpr const char* kKept = "승인이 남아 있을 수 있어 확인될 때까지 다시 보냅니다";
constexpr const char* kOnePending = "확인되지 않은 자동취소 1건: 다음 승인 전에 다시 보냅니다";

TEST_F(MainPresenterTest, OpeningShowsTheStoreTheStartLineAndDisabledInputs) {
  EXPECT_EQ(view_.Utf8(C::kStoreName), "바르도 언어치료센터");
  EXPECT_EQ(view_.results, std::vector<std::string>{"프로그램이 정상적으로 실행되었습니다"});
  for (C c : {C::kCard1, C::kCard4, C::kCare, C::kReason}) ExpectLook(c, {false, B::kInactive, true}, "inactive");
  ExpectLook(C::kAmount, {false, B::kInactive, false}, "amount");
  ExpectLook(C::kOrgApprovalNo, {false, B::kButtonFace, false}, "org no");
  ExpectLook(C::kOrgAuthDate, {false, B::kButtonFace, false}, "org date");
  EXPECT_FALSE(view_.controls[C::kChangeAmount].enabled);
  EXPECT_TRUE(view_.controls[C::kPay].enabled);
}

TEST_F(MainPresenterTest, TransactionTypeResetsInputsAndOpensCancellationFieldsOnlyForCancellation) {
  struct Row {
    TransactionType type;
    Look org;
  };
  const Row rows[] = {{TransactionType::kCancellation, {true, B::kWhite, true}},
                      {TransactionType::kBalanceInquiry, {false, B::kButtonFace, false}},
                      {TransactionType::kApproval, {false, B::kButtonFace, false}}};
  for (const Row& row : rows) {
    ReadCard();
    presenter_.OnTypeChosen(row.type);
    EXPECT_EQ(view_.Text(C::kCard1), "");
    EXPECT_TRUE(view_.controls[C::kCare].items.empty());
    EXPECT_TRUE(view_.results.empty());
    ExpectLook(C::kCare, {false, B::kInactive, true}, "care");
    ExpectLook(C::kOrgApprovalNo, row.org, "org no");
    ExpectLook(C::kOrgAuthDate, row.org, "org date");
  }
}

TEST_F(MainPresenterTest, AcceptedInquiryFillsTheTherapyTableAndPickingALineFillsTeacherAndAmount) {
  presenter_.OnCardReaderClicked();
  EXPECT_EQ(view_.card_readers, 1);
  ReadCard();
  EXPECT_EQ(view_.Text(C::kCard1) + view_.Text(C::kCard2) + view_.Text(C::kCard3) + view_.Text(C::kCard4), kCard);
  EXPECT_EQ(view_.controls[C::kCare].items.size(), 9u);
  EXPECT_EQ(view_.Utf8(C::kCare).substr(0, 12), "언어치료");
  EXPECT_EQ(view_.Utf8(C::kTeacher).substr(0, 9), "박선생");
  EXPECT_EQ(view_.Text(C::kAmount), "100,000");
  ExpectLook(C::kCare, {true, B::kWhite, true}, "care");
  EXPECT_TRUE(view_.controls[C::kChangeAmount].enabled);
  EXPECT_EQ(view_.results, (std::vector<std::string>{"카드정보조회가 정상처리 되었습니다.",
                                                     "학생이름   : 이하늘    ", "학교명     : 한빛특수학교" + std::string(28, ' '),
                                                     "월잔여금액 : 268,000"}));
  view_.Select(C::kCare, 2);
  presenter_.OnCareSelected(2);
  EXPECT_EQ(view_.Text(C::kAmount), "80,000");
  view_.Select(C::kCare, 5);  // a blank line
  presenter_.OnCareSelected(5);
  EXPECT_EQ(TrimBlanks(view_.Text(C::kTeacher)), "");
  EXPECT_EQ(view_.Text(C::kAmount), "");
}

TEST_F(MainPresenterTest, InquiryForBalanceOrRejectedLeavesTheTherapyListShut) {
  presenter_.OnTypeChosen(TransactionType::kBalanceInquiry);
  ReadCard();
  ExpectLook(C::kCare, {false, B::kLightGrey, true}, "care");
  EXPECT_EQ(view_.Text(C::kCare), "");
  EXPECT_EQ(view_.Text(C::kAmount), "");
  EXPECT_EQ(view_.Text(C::kCard4), "1234");

  presenter_.OnTypeChosen(TransactionType::kApproval);
  presenter_.ApplyInquiry(ReadTransactionResponse(Frame(Answer("0200", "17"))), {});
  ExpectLook(C::kCare, {false, B::kLightGrey, true}, "care");
  EXPECT_FALSE(view_.controls[C::kChangeAmount].enabled);
  EXPECT_EQ(view_.results.back(), "응답메세지 : 미등록카드번호");
}

TEST_F(MainPresenterTest, AmountChangeOffersFourReasonsAndOnlyTheFourthOpensTheFreeText) {
  ReadCard();
  presenter_.OnChangeAmountClicked();
  ExpectLook(C::kAmount, {true, B::kWhite, true}, "amount");
  ASSERT_EQ(view_.controls[C::kReason].items.size(), 4u);
  EXPECT_EQ(platform::AnsiToUtf8(view_.controls[C::kReason].items[3]), "4 : 기타");
  EXPECT_TRUE(view_.controls[C::kReason].enabled);
  presenter_.OnReasonSelected(3);
  ExpectLook(C::kReasonText, {true, B::kWhite, true}, "reason text");
  view_.Type(C::kReasonText, "x");
  presenter_.OnReasonSelected(0);
  ExpectLook(C::kReasonText, {false, B::kButtonFace, false}, "reason text");
  EXPECT_EQ(view_.Text(C::kReasonText), "");
}

TEST_F(MainPresenterTest, AmountKeysOtherThanDigitsAndBackspaceAreRefused) {
  for (char key : {'0', '9', '\b'}) EXPECT_TRUE(presenter_.OnAmountKey(key)) << key;
  EXPECT_TRUE(messages_.shown.empty());
  for (char key : {',', 'a', '-'}) EXPECT_FALSE(presenter_.OnAmountKey(key)) << key;
  ASSERT_EQ(messages_.shown.size(), 3u);
  EXPECT_EQ(messages_.shown[0].text, "숫자만 입력하세요");
  EXPECT_EQ(messages_.shown[0].title, "수정");
}

TEST_F(MainPresenterTest, PayRefusesWhatCannotBeSentAndSendsNothing) {
  struct Case {
    const char* name;
    TransactionType type;
    bool card;
    int reason;
    const char* reason_text;
    const char* amount;
    const char* message;  // nullptr: sent
  };
  const Case cases[] = {
      {"no card", TransactionType::kApproval, false, -1, "", "12,000", "카드번호를 정확히 입력해주세요"},
      {"other reason empty", TransactionType::kApproval, true, 3, "", "12,000", "치료금액 변경사유를 입력해주세요"},
      {"other reason one blank", TransactionType::kApproval, true, 3, " ", "12,000", "치료금액 변경사유를 입력해주세요"},
      {"letters in the amount", TransactionType::kApproval, true, -1, "", "12a00", "금액을 정확히 입력해주세요"},
      {"amount past ten digits", TransactionType::kApproval, true, -1, "", "12345678901", "금액을 정확히 입력해주세요"},
      {"cancellation needs no reason", TransactionType::kCancellation, true, 3, "", "12,000", nullptr},
      {"balance needs no amount", TransactionType::kBalanceInquiry, true, -1, "", "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages_.shown.clear();
    presenter_.OnTypeChosen(c.type);
    if (c.card) presenter_.SetCardRead(kCard);
    presenter_.OnChangeAmountClicked();
    view_.Select(C::kReason, c.reason);
    view_.Type(C::kReasonText, c.reason_text);
    view_.Type(C::kAmount, c.amount);
    int connects = sck_main_.connects;
    presenter_.OnPayClicked();
    if (c.message) {
      ASSERT_EQ(messages_.shown.size(), 1u);
      EXPECT_EQ(messages_.shown[0].text, c.message);
      EXPECT_EQ(sck_main_.connects, connects);
      EXPECT_TRUE(view_.controls[C::kPay].enabled);
    } else {
      EXPECT_TRUE(messages_.shown.empty());
      EXPECT_EQ(sck_main_.connects, connects + 1);
      EXPECT_FALSE(view_.controls[C::kPay].enabled);
      sck_main_.Refuse();  // the server is away: Pay comes back for the next case
    }
  }
}

TEST_F(MainPresenterTest, AcceptedApprovalShowsItsLinesOffersTheReceiptAndResets) {
  ReadCard();
  view_.Select(C::kCare, 1);
  presenter_.OnCareSelected(1);
  presenter_.OnChangeAmountClicked();
  view_.Type(C::kAmount, "12000");
  view_.Select(C::kReason, 0);
  TransactionFields sent = Pay();
  EXPECT_EQ(sent.MsgType, "0500");
  EXPECT_EQ(sent.Amount, "0000012000");
  EXPECT_EQ(sent.CareCode, "C02");
  EXPECT_EQ(sent.TeacherCode, "T000000002");
  EXPECT_EQ(sent.CancelKind, "0");
  EXPECT_EQ(platform::AnsiToUtf8(TrimBlanks(sent.MessageText)), "1 : 이전 회차분 동시결제");
  EXPECT_EQ(LogText().find(kCard), std::string::npos) << "card number in the clear";
  EXPECT_TRUE(time_main_.running);
  EXPECT_EQ(time_main_.interval, std::chrono::milliseconds(10000));

  TransactionFields answer = Answer("0500", "00");
  std::string wire = Wire(Frame(answer));
  // The answer arrives in three pieces; it is handled once, when whole.
  sck_main_.Deliver(wire.substr(0, 3));
  sck_main_.Deliver(wire.substr(3, 300));
  EXPECT_TRUE(view_.receipts.empty());
  sck_main_.Deliver(wire.substr(303));
  EXPECT_FALSE(time_main_.running);
  EXPECT_EQ(view_.results,
            (std::vector<std::string>{"승인요청이 정상처리 되었습니다", "승인번호   : A00000000001",
                                      "학생이름   : 이하늘    ", "학교명     : 한빛특수학교" + std::string(28, ' '),
                                      "월지원금액 : 300,000", "월사용금액 : 32,000", "월잔여금액 : 268,000"}));
  ASSERT_EQ(view_.receipts.size(), 1u);
  // While the receipt question is open, the inputs stay and Pay stays off.
  EXPECT_EQ(view_.Text(C::kCard1), "9410");
  EXPECT_FALSE(view_.controls[C::kPay].enabled);
  presenter_.OnPayClicked();
  EXPECT_EQ(sck_main_.connects, 1) << "a click while the receipt question is open started an exchange";
  presenter_.OnReceiptPromptClosed();
  const ReceiptData& r = view_.receipts[0];
  EXPECT_EQ(platform::AnsiToUtf8(r.kind), "카드 승인");
  EXPECT_EQ(r.card_number, kCard);
  EXPECT_EQ(r.date_time, "20261216  9:30:15");
  EXPECT_EQ(r.approval_no, "A00000000001");
  EXPECT_EQ(r.amount, "12,000");
  EXPECT_EQ(r.remaining, "268,000");
  EXPECT_EQ(platform::AnsiToUtf8(r.therapy_area), "미술치료");
  EXPECT_EQ(platform::AnsiToUtf8(r.teacher), "최선생");
  EXPECT_EQ(view_.Text(C::kCard1), "");
  EXPECT_TRUE(view_.controls[C::kCare].items.empty());
  EXPECT_TRUE(view_.controls[C::kPay].enabled);
  sck_main_.Deliver(wire);  // stray bytes afterwards change nothing
  EXPECT_EQ(view_.receipts.size(), 1u);
}

TEST_F(MainPresenterTest, RejectionsShowTheirCodeAndTheRightText) {
  struct Case {
    TransactionType type;
    const char* code;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {TransactionType::kApproval, "77", {"승인요청이 거절 되었습니다.", "응답코드   : 77", "응답메세지 : 미등록가맹점"}},
      {TransactionType::kApproval, "32", {"승인요청이 거절 되었습니다.", "응답코드   : 32", "응답메세지 : "}},
      {TransactionType::kCancellation, "22",
       {"취소요청이 거절 되었습니다", "거절코드   : 22", "거절메세지 : 원거래 없음" + std::string(21, ' ')}},
      {TransactionType::kBalanceInquiry, "17",
       {"잔액조회가 거절 되었습니다", "거절코드   : 17", "거절메세지 : 원거래 없음" + std::string(21, ' ')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    presenter_.OnTypeChosen(c.type);
    ReadCard();
    Pay();
    sck_main_.Deliver(Wire(Frame(Answer(MessageTypeOf(c.type), c.code))));
    EXPECT_EQ(view_.results, c.lines);
    EXPECT_TRUE(view_.receipts.empty());
    EXPECT_TRUE(view_.controls[C::kPay].enabled);
    sck_main_.sent.clear();
  }
}

TEST_F(MainPresenterTest, BalanceShowsTheBreakdownWithoutAReceipt) {
  presenter_.OnTypeChosen(TransactionType::kBalanceInquiry);
  ReadCard();
  EXPECT_EQ(Pay().MsgType, "0700");
  TransactionFields answer = Answer("0700", "00");
  answer.Extra = FormatBalanceBreakdown({"20000", "280000", "5000", "45000"});
  sck_main_.Deliver(Wire(Frame(answer)));
  EXPECT_EQ(view_.results,
            (std::vector<std::string>{"잔액조회가 정상처리 되었습니다", "학생이름   : 이하늘    ",
                                      "학교명     : 한빛특수학교" + std::string(28, ' '), "월지원금액 : 300,000",
                                      "치료지원 월사용금액 : 20,000", "치료지원 월잔여금액 : 280,000",
                                      "방과후 월사용금액 :  5,000", "방과후 월잔여금액 :  45,000"}));
  EXPECT_TRUE(view_.receipts.empty());
}

// A cancellation or balance inquiry whose answer cannot be read moves no
// money by itself: the cashier is told, and nothing else is sent.
TEST_F(MainPresenterTest, AnUnreadableAnswerToACancellationOrBalanceIsOnlySaid) {
  struct Case {
    TransactionType type;
    const char* header;
  };
  const Case cases[] = {{TransactionType::kCancellation, "취소요청의 결과를 확인할 수 없습니다"},
                        {TransactionType::kBalanceInquiry, "잔액조회의 결과를 확인할 수 없습니다"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    presenter_.OnTypeChosen(c.type);
    ReadCard();
    Pay();
    sck_main_.Deliver("0040" + std::string(40, '!'));
    Timer(1).Fire();  // the quiet gap
    EXPECT_EQ(view_.results,
              (std::vector<std::string>{c.header, "응답메세지 : 수신한 응답전문을 해독할 수 없습니다"}));
    EXPECT_TRUE(view_.receipts.empty());
    EXPECT_TRUE(view_.controls[C::kPay].enabled);
    EXPECT_TRUE(messages_.shown.empty());
    EXPECT_EQ(sck_main2_.connects, 0);
    sck_main_.sent.clear();
  }
}

TEST_F(MainPresenterTest, UnansweredApprovalIsCancelledOnTheSecondSocketAfterTheMessageCloses) {
  ReadCard();
  TransactionFields sent = Pay();
  // The server keeps the connection open and says nothing; the operator
  // switches the type meanwhile, which clears the shown inputs.
  presenter_.OnTypeChosen(TransactionType::kBalanceInquiry);
  bool cancel_started_before_message_closed = false;
  messages_.on_show = [&] { cancel_started_before_message_closed = sck_main2_.connects > 0; };
  time_main_.Fire();
  EXPECT_EQ(sck_main_.state, testing::FakeSocket::State::kClosed);
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(messages_.shown[0].text, "연결할 수 없습니다");
  EXPECT_FALSE(cancel_started_before_message_closed);
  ASSERT_EQ(sck_main2_.connects, 1);
  sck_main2_.Accept();
  ASSERT_EQ(sck_main2_.sent.size(), 1u);
  TransactionFields cancel = ReadTransactionResponse(Plain(sck_main2_.sent[0]));
  EXPECT_EQ(cancel.MsgType, "0600");
  EXPECT_EQ(cancel.CancelKind, "2");
  EXPECT_EQ(cancel.TeacherCode, std::string(10, ' '));
  EXPECT_EQ(cancel.CardData, sent.CardData);
  EXPECT_EQ(cancel.Amount, sent.Amount);
  EXPECT_EQ(cancel.CareCode, sent.CareCode);
  EXPECT_FALSE(view_.controls[C::kPay].enabled) << "Pay before the cancellation's outcome";
  TransactionFields confirmed = Answer("0600", "00");
  confirmed.Amount = "0000100000";
  sck_main2_.Deliver(Wire(Frame(confirmed)));
  EXPECT_EQ(sck_main2_.state, testing::FakeSocket::State::kClosed);
  EXPECT_EQ(view_.results, (std::vector<std::string>{"승인 응답이 없어 자동취소를 보냅니다",
                                                     "자동취소가 정상처리 되었습니다", "취소금액   : 100,000"}));
  EXPECT_TRUE(view_.controls[C::kPay].enabled);
  EXPECT_EQ(view_.pending_notice, "");
  EXPECT_FALSE(drive_.files.FileExists(kPendingCancelFile));
  // A late answer on the closed transaction socket is not read.
  sck_main_.Deliver(Wire(Frame(Answer("0500", "00"))));
  EXPECT_TRUE(view_.receipts.empty());
}

// The cashier cannot retry before the automatic cancellation has an
// outcome, and whatever the window shows meanwhile, the cancellation carries
// the approval that timed out.
TEST_F(MainPresenterTest, ARetryCannotChangeWhatTheAutomaticCancellationCancels) {
  ReadCard();  // first therapy: C01, 100,000
  TransactionFields sent = Pay();
  time_main_.Fire();
  EXPECT_FALSE(view_.controls[C::kPay].enabled) << "Pay usable before the cancellation has an outcome";
  view_.Select(C::kCare, 1);
  presenter_.OnCareSelected(1);  // C02, 120,000
  presenter_.OnPayClicked();
  if (sck_main_.state == testing::FakeSocket::State::kConnecting) sck_main_.Accept();  // the retry connects first
  ASSERT_EQ(sck_main2_.state, testing::FakeSocket::State::kConnecting);
  sck_main2_.Accept();
  ASSERT_EQ(sck_main2_.sent.size(), 1u);
  TransactionFields cancel = ReadTransactionResponse(Plain(sck_main2_.sent[0]));
  EXPECT_EQ(cancel.Amount, sent.Amount);
  EXPECT_EQ(cancel.Amount, "0000100000");
  EXPECT_EQ(cancel.CareCode, "C01");
}

// The cancellation's answer is read: a refusal is shown with its code and
// the cancellation stays pending, in the file beside the settings, as it went
// on the wire.
TEST_F(MainPresenterTest, ARefusedAutomaticCancellationIsShownAndKeptPendingAsSent) {
  ReadCard();
  Pay();
  time_main_.Fire();
  sck_main2_.Accept();
  ASSERT_EQ(sck_main2_.sent.size(), 1u);
  sck_main2_.Deliver(Wire(Frame(Answer("0600", "91"))));
  EXPECT_NE(std::find(view_.results.begin(), view_.results.end(), "자동취소가 거절 되었습니다"), view_.results.end());
  EXPECT_NE(std::find(view_.results.begin(), view_.results.end(), "거절코드   : 91"), view_.results.end());
  EXPECT_EQ(drive_.files.ReadFile("C:\\Morvalen\\Vardo_pending_cancel.txt").value_or("<none>"),
            sck_main2_.sent[0] + " tries=1\r\n");
  EXPECT_TRUE(view_.controls[C::kPay].enabled);
}

// A cancellation still pending from an earlier run is sent again, byte for
// byte, when the main window opens.
TEST_F(MainPresenterTest, APendingCancellationIsSentAgainWhenTheWindowOpens) {
  const std::string pending = CancellationWire(kCard, "100000");
  ASSERT_TRUE(drive_.files.WriteFile("C:\\Morvalen\\Vardo_pending_cancel.txt", pending + "\r\n"));
  testing::RecordingMainView view;
  MainPresenter next_start{services_, view};
  next_start.Open(true);
  testing::FakeSocket& cancel = *sockets_.sockets.back();
  ASSERT_EQ(cancel.connects, 1);
  cancel.Accept();
  ASSERT_EQ(cancel.sent.size(), 1u);
  EXPECT_EQ(cancel.sent[0], pending);
}

// An approval answer that arrives but cannot be read may still have charged
// the card: it is cancelled like an unanswered one, and the cashier is told.
TEST_F(MainPresenterTest, AnUnreadableApprovalAnswerIsCancelledAutomatically) {
  struct Case {
    const char* name;
    std::string answer;
  };
  const Case cases[] = {
      {"not a cipher text", "0040" + std::string(40, '!')},
      {"cut short", Wire("0040" + std::string(40, '0'))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages_.shown.clear();
    sck_main2_.sent.clear();
    ReadCard();
    TransactionFields sent = Pay();
    sck_main_.Deliver(c.answer);
    Timer(1).Fire();  // the transaction socket's quiet gap, if it waits for one
    ASSERT_EQ(messages_.shown.size(), 1u);
    EXPECT_NE(messages_.shown[0].text.find("자동취소"), std::string::npos) << messages_.shown[0].text;
    ASSERT_EQ(sck_main2_.state, testing::FakeSocket::State::kConnecting);
    sck_main2_.Accept();
    ASSERT_EQ(sck_main2_.sent.size(), 1u);
    TransactionFields cancel = ReadTransactionResponse(Plain(sck_main2_.sent[0]));
    EXPECT_EQ(cancel.MsgType, "0600");
    EXPECT_EQ(cancel.CancelKind, "2");
    EXPECT_EQ(cancel.Amount, sent.Amount);
    EXPECT_TRUE(view_.receipts.empty());
    sck_main2_.Deliver(Wire(Frame(Answer("0600", "00"))));
    sck_main_.sent.clear();
  }
}

// The receipt shows the therapy and teacher of the approval that was sent,
// even when the cashier has read the next card meanwhile.
TEST_F(MainPresenterTest, TheReceiptShowsWhatWasApprovedNotWhatTheWindowShowsNow) {
  ReadCard();  // 언어치료, 박선생
  Pay();
  CareEntitlements next{};
  next[0] = {"C04", "050000", Ansi("놀이치료"), "T000000004", Ansi("한선생")};
  presenter_.SetCardRead("9410987654321098");
  presenter_.ApplyInquiry(ReadTransactionResponse(Frame(Answer("0200", "00"))), next);
  sck_main_.Deliver(Wire(Frame(Answer("0500", "00"))));
  ASSERT_EQ(view_.receipts.size(), 1u);
  EXPECT_EQ(platform::AnsiToUtf8(TrimBlanks(view_.receipts[0].therapy_area)), "언어치료");
  EXPECT_EQ(platform::AnsiToUtf8(TrimBlanks(view_.receipts[0].teacher)), "박선생");
}

// Only the server's word that the approval no longer stands lets go of a
// cancellation; every other outcome is shown and keeps it pending, as sent.
TEST_F(MainPresenterTest, TheCancellationsOutcomeIsShownAndOnlyAConfirmationLetsGoOfIt) {
  using Step = std::function<void(MainPresenterTest&)>;
  auto answered = [](const char* code) -> Step {
    return [code](MainPresenterTest& t) {
      t.sck_main2_.Accept();
      t.sck_main2_.Deliver(Wire(Frame(Answer("0600", code))));
    };
  };
  struct Case {
    const char* name;
    Step step;
    std::vector<std::string> lines;  // after the first line
    bool kept;
  };
  const Case cases[] = {
      {"cancelled", answered("00"), {"자동취소가 정상처리 되었습니다", "취소금액   : 12,000"}, false},
      {"already cancelled", answered("23"),
       {"자동취소 확인: 남아 있는 승인이 없습니다", "응답코드   : 23", "응답메세지 : 기취소건"}, false},
      {"no such approval", answered("22"),
       {"자동취소 확인: 남아 있는 승인이 없습니다", "응답코드   : 22", "응답메세지 : 원거래없음"}, false},
      {"refused", answered("91"),
       {"자동취소가 거절 되었습니다", "거절코드   : 91", "거절메세지 : 원거래 없음" + std::string(21, ' '), kKept}, true},
      {"not a cipher text",
       [](MainPresenterTest& t) {
         t.sck_main2_.Accept();
         t.sck_main2_.Deliver("0040" + std::string(40, '!'));
         t.cancel_quiet_.Fire();
       },
       {"자동취소 결과를 확인할 수 없습니다", "사유       : 응답전문 해독 불가", kKept}, true},
      {"cut short",
       [](MainPresenterTest& t) {
         t.sck_main2_.Accept();
         t.sck_main2_.Deliver(Wire(Frame(Answer("0600", "00")).substr(0, 300)));
       },
       {"자동취소 결과를 확인할 수 없습니다", "사유       : 응답전문 해독 불가", kKept}, true},
      {"closed without a word",
       [](MainPresenterTest& t) {
         t.sck_main2_.Accept();
         t.sck_main2_.PeerClose();
       },
       {"자동취소 결과를 확인할 수 없습니다", "사유       : 응답 없음", kKept}, true},
      {"no answer in time",
       [](MainPresenterTest& t) {
         t.sck_main2_.Accept();
         t.cancel_timer_.Fire();
       },
       {"자동취소 결과를 확인할 수 없습니다", "사유       : 응답 없음", kKept}, true},
      {"server unreachable", [](MainPresenterTest& t) { t.sck_main2_.Refuse(); },
       {"자동취소 결과를 확인할 수 없습니다", "사유       : 서버에 연결할 수 없음", kKept}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    drive_.files.RemoveFile(kPendingCancelFile);
    sck_main_.sent.clear();
    sck_main2_.sent.clear();
    ReadCard();
    Pay();
    time_main_.Fire();
    EXPECT_EQ(view_.pending_notice, kOnePending) << "pending from the moment it is built";
    c.step(*this);
    std::vector<std::string> expected{"승인 응답이 없어 자동취소를 보냅니다"};
    expected.insert(expected.end(), c.lines.begin(), c.lines.end());
    EXPECT_EQ(view_.results, expected);
    std::vector<std::string> kept = PendingCancellations(drive_.files, locks_).Load();
    ASSERT_EQ(kept.size(), c.kept ? 1u : 0u);
    if (c.kept && !sck_main2_.sent.empty()) {
      EXPECT_EQ(kept[0], sck_main2_.sent[0]) << "kept as it went on the wire";
    }
    EXPECT_EQ(view_.pending_notice, c.kept ? kOnePending : "");
    EXPECT_TRUE(view_.controls[C::kPay].enabled);
    EXPECT_EQ(sck_main2_.state, testing::FakeSocket::State::kClosed);
  }
  EXPECT_NE(LogText().find("[ Canc 14:03:05 ] automatic cancellation refused (91), kept pending"), std::string::npos);
}

// A second time-out while the first cancellation is still pending: both are
// kept, the older one goes first, and each leaves only when confirmed.
TEST_F(MainPresenterTest, TwoPendingCancellationsAreBothKeptAndEachLeavesWhenConfirmed) {
  ReadCard();
  Pay();
  time_main_.Fire();
  sck_main2_.Accept();
  const std::string first = sck_main2_.sent.at(0);
  sck_main2_.Deliver(Wire(Frame(Answer("0600", "91"))));  // refused: pending

  // The next approval: the pending cancellation goes first, and is refused again.
  ReadCard();
  view_.Select(C::kCare, 1);
  presenter_.OnCareSelected(1);
  presenter_.OnPayClicked();
  EXPECT_EQ(sck_main_.state, testing::FakeSocket::State::kClosed) << "the approval went before the cancellation";
  sck_main2_.Accept();
  EXPECT_EQ(sck_main2_.sent.at(1), first);
  sck_main2_.Deliver(Wire(Frame(Answer("0600", "91"))));
  ASSERT_EQ(sck_main_.state, testing::FakeSocket::State::kConnecting);
  sck_main_.Accept();
  time_main_.Fire();  // and this approval gets no answer either
  EXPECT_EQ(view_.pending_notice, "확인되지 않은 자동취소 2건: 다음 승인 전에 다시 보냅니다");

  sck_main2_.Accept();
  EXPECT_EQ(sck_main2_.sent.at(2), first) << "the older one first";
  sck_main2_.Deliver(Wire(Frame(Answer("0600", "00"))));
  sck_main2_.Accept();
  const std::string second = sck_main2_.sent.at(3);
  EXPECT_NE(second, first);
  EXPECT_EQ(ReadTransactionResponse(Plain(second)).CareCode, "C02");
  cancel_timer_.Fire();  // no answer to the second
  EXPECT_EQ(drive_.files.ReadFile(kPendingCancelFile).value_or(""), second + " tries=1\r\n");
  EXPECT_EQ(view_.pending_notice, kOnePending);
  EXPECT_TRUE(view_.controls[C::kPay].enabled);
}

// Closing or logging out while a cancellation is under way loses nothing.
TEST_F(MainPresenterTest, LoggingOutDuringTheCancellationKeepsItPending) {
  ReadCard();
  Pay();
  time_main_.Fire();
  sck_main2_.Accept();
  presenter_.OnLogoutClicked();
  EXPECT_EQ(sck_main2_.state, testing::FakeSocket::State::kClosed);
  EXPECT_EQ(drive_.files.ReadFile(kPendingCancelFile).value_or(""), sck_main2_.sent.at(0) + "\r\n");
}

TEST_F(MainPresenterTest, ACancellationThatCannotBeBuiltIsSaidAndPayComesBack) {
  ReadCard();
  Pay();
  cipher_.failing = true;
  time_main_.Fire();
  EXPECT_EQ(view_.results, std::vector<std::string>{"자동취소 전문을 만들지 못했습니다. 승인 여부를 확인해주세요"});
  EXPECT_EQ(sck_main2_.connects, 0);
  EXPECT_TRUE(view_.controls[C::kPay].enabled);
  EXPECT_NE(LogText().find("automatic cancellation not built"), std::string::npos);
}

TEST_F(MainPresenterTest, UnansweredBalanceInquirySendsNoCancellation) {
  presenter_.OnTypeChosen(TransactionType::kBalanceInquiry);
  ReadCard();
  Pay();
  time_main_.Fire();
  EXPECT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(sck_main2_.connects, 0);
}

TEST_F(MainPresenterTest, UnreachableServerIsSaidAndPayComesBack) {
  ReadCard();
  presenter_.OnPayClicked();
  sck_main_.Refuse();
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(messages_.shown[0].text, "연결할 수 없습니다");
  EXPECT_TRUE(view_.controls[C::kPay].enabled);
  EXPECT_FALSE(time_main_.running);
  EXPECT_EQ(sck_main2_.connects, 0);
}

TEST_F(MainPresenterTest, PortalOpensTheConfiguredAddressThroughTheShell) {
  presenter_.OnPortalClicked();
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_TRUE(shell_.starts().empty());
  Setting("TessarinInfo", "vardo_Portal", "https://portal.example/");
  presenter_.OnPortalClicked();
  ASSERT_EQ(shell_.starts().size(), 1u);
  EXPECT_EQ(shell_.starts()[0].file, "explorer.exe");
  EXPECT_EQ(shell_.starts()[0].arguments,
            std::vector<std::string>{"https://portal.example/reverez/login/mng/main.han"});
}

TEST_F(MainPresenterTest, MinimiseHidesToTheTrayAndLogoutRemovesTheIcon) {
  presenter_.OnMinimized(0x1234, 0x99);
  presenter_.OnTrayDoubleClick();
  presenter_.OnMinimized(0x1234, 0x99);
  ASSERT_TRUE(tray_.record);
  EXPECT_EQ(tray_.record->window, 0x1234u);
  EXPECT_EQ(platform::AnsiToUtf8(tray_.record->tip), "바르도");
  EXPECT_TRUE(view_.hidden);
  presenter_.OnTrayDoubleClick();
  EXPECT_FALSE(view_.hidden);
  presenter_.OnLogoutClicked();
  EXPECT_FALSE(tray_.shown);
  EXPECT_TRUE(view_.logged_out);
}

TEST_F(MainPresenterTest, CalendarPickWritesEightDigits) {
  presenter_.OnTypeChosen(TransactionType::kCancellation);
  presenter_.OnOrgDateFocus();
  EXPECT_TRUE(view_.calendar);
  presenter_.OnCalendarPicked(2026, 3, 7);
  EXPECT_EQ(view_.Text(C::kOrgAuthDate), "20260307");
  EXPECT_FALSE(view_.calendar);
}

// The telegram names the approval a cancellation cancels only by card and
// amount. While a pending cancellation's outcome is unknown it may yet go out
// again, so no approval follows it: the cashier is told, the inputs stay and
// Pay comes back; the next round that gets an answer lets the approval go.
TEST_F(MainPresenterTest, NoApprovalGoesOutWhileACancellationsOutcomeIsUnknown) {
  using Step = std::function<void(MainPresenterTest&)>;
  struct Case {
    const char* name;
    Step lose;
  };
  const Case cases[] = {
      {"no answer in time",
       [](MainPresenterTest& t) {
         t.sck_main2_.Accept();
         t.cancel_timer_.Fire();
       }},
      {"server unreachable", [](MainPresenterTest& t) { t.sck_main2_.Refuse(); }},
      {"connect never completes", [](MainPresenterTest& t) { t.cancel_timer_.Fire(); }},
      {"answer undecryptable",
       [](MainPresenterTest& t) {
         t.sck_main2_.Accept();
         t.sck_main2_.Deliver("0040" + std::string(40, '!'));
         t.cancel_quiet_.Fire();
       }},
      {"response code blank",
       [](MainPresenterTest& t) {
         t.sck_main2_.Accept();
         t.sck_main2_.Deliver(Wire(Frame(Answer("0600", "  "))));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WritePending({CancellationWire(kCard, "100000")});
    sck_main_.sent.clear();
    sck_main_.connects = 0;
    messages_.shown.clear();
    ReadCard();  // the same card and amount as the pending cancellation
    PayIntoRound();
    EXPECT_EQ(cancel_timer_.interval, kResponseTimeout) << "connecting included";
    c.lose(*this);
    EXPECT_EQ(sck_main_.connects, 0) << "the approval went out";
    EXPECT_TRUE(Shown(text::kApprovalHeld));
    EXPECT_TRUE(view_.controls[C::kPay].enabled);
    EXPECT_FALSE(view_.inputs_held);
    EXPECT_EQ(view_.Text(C::kAmount), "100,000") << "the inputs stay";
    EXPECT_EQ(view_.Text(C::kCard1) + view_.Text(C::kCard2) + view_.Text(C::kCard3) + view_.Text(C::kCard4), kCard);

    PayIntoRound();  // the answer comes this time: the approval follows
    sck_main2_.Accept();
    sck_main2_.Deliver(Wire(Frame(Answer("0600", "22"))));
    ASSERT_EQ(sck_main_.state, testing::FakeSocket::State::kConnecting);
    sck_main_.Accept();
    ASSERT_EQ(sck_main_.sent.size(), 1u);
    EXPECT_EQ(ReadTransactionResponse(Plain(sck_main_.sent[0])).MsgType, "0500");
    EXPECT_TRUE(PendingCancellations(drive_.files, locks_).Lines().empty());
    sck_main_.Deliver(Wire(Frame(Answer("0500", "51"))));
  }
}

// Once an approval of a card and amount is accepted, a cancellation of the
// same card and amount made before it would cancel that sale: it is set
// aside, never sent again, and a person is told. Others stay pending.
TEST_F(MainPresenterTest, ACancellationIsNeverSentAfterItsCardAndAmountWereApproved) {
  const std::string same = CancellationWire(kCard, "100000");
  const std::string other_amount = CancellationWire(kCard, "120000");
  WritePending({same, other_amount});
  ReadCard();
  PayIntoRound();
  for (int i = 0; i < 2; ++i) {  // both refused: readable, so the approval may go
    sck_main2_.Accept();
    sck_main2_.Deliver(Wire(Frame(Answer("0600", "91"))));
  }
  ASSERT_EQ(sck_main2_.sent.size(), 2u);
  sck_main_.Accept();
  sck_main_.Deliver(Wire(Frame(Answer("0500", "00"))));
  presenter_.OnReceiptPromptClosed();

  EXPECT_EQ(FileLines(), (std::vector<std::string>{same + " tries=1 aside=approved", other_amount + " tries=1"}));
  EXPECT_EQ(view_.pending_notice, "확인되지 않은 자동취소 1건 / 보류 1건: 관리자 확인 필요");
  EXPECT_NE(LogText().find("[ E    14:03:05 ] automatic cancellation set aside (approved): card 94101234****1234, "
                           "amount 0000100000"),
            std::string::npos)
      << LogText();

  ReadCard();
  PayIntoRound();
  sck_main2_.Accept();
  ASSERT_EQ(sck_main2_.sent.size(), 3u);
  EXPECT_EQ(sck_main2_.sent[2], other_amount) << "only the other one goes out";
  sck_main2_.Deliver(Wire(Frame(Answer("0600", "00"))));
  EXPECT_EQ(sck_main_.state, testing::FakeSocket::State::kConnecting);
}

// Each line of a round is tried on its own: a damaged line or one encrypted
// under another key is set aside at once and never sent; an unanswered one
// holds neither the others nor, after its third try, the approvals.
TEST_F(MainPresenterTest, OneLinesTroubleNeverHoldsTheOthersAndNothingIsTriedForEver) {
  const std::string unanswered = CancellationWire(kCard, "120000");
  const std::string real = CancellationWire(kCard, "080000");
  const std::string other_key = BuildWireFrame("c29tZXRoaW5nIGVsc2U=*00000000");
  WritePending({"\x01garbage", other_key, unanswered, real});
  testing::RecordingMainView view;
  MainPresenter next_start{services_, view};
  next_start.Open(true);
  testing::FakeSocket& cancel = *sockets_.sockets.back();
  platform::testing::ManualTimer& timer = *loop_.timers[loop_.timers.size() - 2];
  cancel.Accept();
  timer.Fire();  // no answer to the first
  ASSERT_EQ(cancel.state, testing::FakeSocket::State::kConnecting) << "the round stopped at it";
  cancel.Accept();
  cancel.Deliver(Wire(Frame(Answer("0600", "00"))));
  EXPECT_EQ(cancel.sent, (std::vector<std::string>{unanswered, real}));
  EXPECT_EQ(FileLines(), (std::vector<std::string>{"\x01garbage aside=damaged", other_key + " aside=undecodable",
                                                   unanswered + " tries=1"}));
  EXPECT_EQ(view.pending_notice, "확인되지 않은 자동취소 1건 / 보류 2건: 관리자 확인 필요");

  // Two more rounds without an answer: the third try sets it aside.
  view.Type(C::kCard1, "9410");
  for (C card : {C::kCard2, C::kCard3, C::kCard4}) view.Type(card, "1234");
  view.Type(C::kAmount, "1000");
  for (int round = 2; round <= 3; ++round) {
    next_start.OnPayClicked();
    cancel.Accept();
    timer.Fire();
  }
  EXPECT_EQ(cancel.sent.size(), 4u);
  EXPECT_EQ(FileLines().back(), unanswered + " tries=3 aside=unsettled");
  EXPECT_EQ(view.results.back(), "세 번 보내도 확인되지 않아 보류합니다: 관리자 확인 필요");
  EXPECT_NE(LogText().find("[ E    14:03:05 ] automatic cancellation set aside (unsettled): card 94101234****1234, "
                           "amount 0000120000, made 20261216 140305, tries 3"),
            std::string::npos);
  EXPECT_NE(LogText().find("[ E    14:03:05 ] automatic cancellation set aside (undecodable)"), std::string::npos);
  EXPECT_EQ(view.pending_notice, "보류된 자동취소 3건: 관리자 확인 필요");
  next_start.OnPayClicked();  // nothing left to send: the approval goes at once
  EXPECT_EQ(cancel.sent.size(), 4u);
  EXPECT_EQ(sockets_.sockets[sockets_.sockets.size() - 2]->state, testing::FakeSocket::State::kConnecting);
}

// The approval held behind a round is the one the cashier clicked: a card
// read, a type or a therapy chosen during the round changes nothing, and the
// inputs are held until the exchange is over.
TEST_F(MainPresenterTest, TheApprovalSentAfterARoundIsWhatWasClicked) {
  WritePending({CancellationWire("9410555566667777", "030000")});
  ReadCard();  // C01, 100,000
  PayIntoRound();
  EXPECT_TRUE(view_.inputs_held);
  CareEntitlements next{};
  next[0] = {"C04", "050000", Ansi("놀이치료"), "T000000004", Ansi("한선생")};
  presenter_.OnCardReaderClicked();
  presenter_.SetCardRead("9410987654321098");
  presenter_.ApplyInquiry(ReadTransactionResponse(Frame(Answer("0200", "00"))), next);
  presenter_.OnCareSelected(0);
  presenter_.OnChangeAmountClicked();
  presenter_.OnTypeChosen(TransactionType::kBalanceInquiry);
  view_.Type(C::kAmount, "50,000");  // a control the view failed to hold
  EXPECT_EQ(view_.card_readers, 0);
  sck_main2_.Accept();
  sck_main2_.Deliver(Wire(Frame(Answer("0600", "00"))));
  sck_main_.Accept();
  ASSERT_EQ(sck_main_.sent.size(), 1u);
  TransactionFields sent = ReadTransactionResponse(Plain(sck_main_.sent[0]));
  EXPECT_EQ(sent.MsgType, "0500");
  EXPECT_EQ(sent.CardData.substr(0, 16), kCard);
  EXPECT_EQ(sent.Amount, "0000100000");
  EXPECT_EQ(sent.CareCode, "C01");
  EXPECT_TRUE(view_.inputs_held);
  sck_main_.Deliver(Wire(Frame(Answer("0500", "51"))));
  EXPECT_FALSE(view_.inputs_held);
}

// Cipher libraries differ in how a decrypted text ends; an answer that ends
// in blank fields is whole all the same. A response code that is not two
// printable characters leaves the outcome unknown: an approval is cancelled,
// a balance inquiry only says so.
TEST_F(MainPresenterTest, ReadabilityIsJudgedByWhatDecryptedAndByAPrintableCode) {
  TransactionFields blank_tail = Answer("0500", "00");
  blank_tail.MessageText = "";
  struct Case {
    const char* name;
    testing::FakeCipher::Ending ending;
    TransactionType type;
    std::string code;
    bool receipt, cancelled;
  };
  const Case cases[] = {
      {"no NUL behind the text", testing::FakeCipher::Ending::kNone, TransactionType::kApproval, "00", true, false},
      {"blanks, then a NUL", testing::FakeCipher::Ending::kBlanksThenNul, TransactionType::kApproval, "00", true, false},
      {"blank code", testing::FakeCipher::Ending::kNone, TransactionType::kApproval, "  ", false, true},
      {"control code", testing::FakeCipher::Ending::kNul, TransactionType::kApproval, "\x01\x02", false, true},
      {"blank code, balance", testing::FakeCipher::Ending::kNul, TransactionType::kBalanceInquiry, "  ", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    drive_.files.RemoveFile(kPendingCancelFile);
    view_.receipts.clear();
    sck_main_.sent.clear();
    sck_main2_.connects = 0;
    cipher_.ending = c.ending;
    presenter_.OnTypeChosen(c.type);
    ReadCard();
    Pay();
    TransactionFields answer = blank_tail;
    answer.RespCode = c.code;
    sck_main_.Deliver(Wire(Frame(answer)));
    Timer(1).Fire();
    EXPECT_EQ(view_.receipts.size(), c.receipt ? 1u : 0u);
    if (c.receipt) presenter_.OnReceiptPromptClosed();
    EXPECT_EQ(sck_main2_.connects, c.cancelled ? 1 : 0);
    if (c.cancelled) {
      sck_main2_.Accept();
      sck_main2_.Deliver(Wire(Frame(Answer("0600", "00"))));
    }
    if (c.type == TransactionType::kBalanceInquiry) {
      EXPECT_EQ(view_.results.at(0), "잔액조회의 결과를 확인할 수 없습니다");
    }
    EXPECT_TRUE(view_.controls[C::kPay].enabled);
  }
}

// A pending cancellation sent again, maybe on another day, is in that day's
// log like every request: a "[ Send " line with its frame, card masked.
TEST_F(MainPresenterTest, ACancellationSentAgainIsLoggedAsARequest) {
  const std::string pending = CancellationWire(kCard, "100000");
  WritePending({pending});
  testing::RecordingMainView view;
  MainPresenter next_start{services_, view};
  next_start.Open(true);
  sockets_.sockets.back()->Accept();
  std::string masked = MaskTelegramForLog(Plain(pending), Exchange::kTransaction, Direction::kRequest);
  EXPECT_NE(masked.find("94101234****1234"), std::string::npos);
  EXPECT_NE(LogText().find("[ Send 14:03:05 ] " + masked + "\r\n"), std::string::npos) << LogText();
  EXPECT_EQ(LogText().find(kCard), std::string::npos) << "the card in the clear";
}

// A cancellation the file cannot take is kept in memory and sent; the cashier
// is told, the file is written as soon as it can be, and closing the window
// meanwhile warns that it would be lost.
TEST_F(MainPresenterTest, ACancellationTheFileCannotTakeIsSaidRetriedAndWarnedOnClose) {
  ASSERT_TRUE(drive_.files.CreateDirectories(kPendingCancelFile));  // the file cannot be written
  ReadCard();
  Pay();
  time_main_.Fire();
  EXPECT_TRUE(Shown(text::kCancellationUnstored));
  sck_main2_.Accept();
  ASSERT_EQ(sck_main2_.sent.size(), 1u);
  sck_main2_.Deliver(Wire(Frame(Answer("0600", "91"))));
  EXPECT_EQ(view_.pending_notice, kOnePending);
  messages_.shown.clear();
  presenter_.OnClosed();
  EXPECT_TRUE(Shown(text::kUnstoredOnClose));

  ASSERT_TRUE(std::filesystem::remove(drive_.files.HostPath(kPendingCancelFile)));
  messages_.shown.clear();
  ReadCard();
  PayIntoRound();  // the round writes it first
  EXPECT_EQ(FileLines(), std::vector<std::string>{sck_main2_.sent[0] + " tries=1"});
  presenter_.OnClosed();
  EXPECT_FALSE(Shown(text::kUnstoredOnClose));
}

// Two terminals on one PC share the file: while one sends its lines, the
// other sends none and holds its approval.
TEST_F(MainPresenterTest, WhileAnotherTerminalSendsTheLinesNoneIsSentAndTheApprovalWaits) {
  WritePending({CancellationWire(kCard, "100000")});
  platform::MemoryMachineLocks other_terminal(locks_.held());
  std::unique_ptr<platform::FileLock> round = other_terminal.Take(kPendingCancelLock, std::chrono::milliseconds(0));
  ASSERT_TRUE(round);
  ReadCard();
  presenter_.OnPayClicked();
  EXPECT_EQ(sck_main2_.connects, 0);
  EXPECT_EQ(sck_main_.connects, 0);
  EXPECT_TRUE(Shown(text::kApprovalHeldBusy));
  EXPECT_TRUE(view_.controls[C::kPay].enabled);
  round.reset();
  PayIntoRound();
}

}  // namespace
}  // namespace morvalen::approval
